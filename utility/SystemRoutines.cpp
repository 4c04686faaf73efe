// The system's version, a restart and the packet-writing software. The
// system is of the NT family from version 5.1 on, as far as the program is
// concerned; its name is the running Linux system's.

#include <sys/utsname.h>

#include <QMessageBox>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "common/OsRelease.h"
#include "common/Questions.h"

namespace {

constexpr std::int32_t kNtMajorVersion = 5;
constexpr std::int32_t kNotPresent = -1;
constexpr long kLargestPart = 1000000000;

std::string OsReleaseName() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
      if (line.rfind("PRETTY_NAME=", 0) == 0) return velto::OsReleaseValue(line.substr(12));
  }
  return {};
}

// The first three numbers of a release text such as "6.1.0-18-amd64".
std::string KernelVersion(const std::string& release) {
  long parts[3] = {0, 0, 0};
  std::size_t at = 0;
  for (long& part : parts) {
    std::size_t used = 0;
    while (at + used < release.size() && release[at + used] >= '0' && release[at + used] <= '9')
      part = std::min(part * 10 + (release[at + used++] - '0'), kLargestPart);
    at += used;
    if (used == 0 || at >= release.size() || release[at] != '.') break;
    ++at;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
         std::to_string(parts[2] & 0xFFFF);
}

std::string SystemText() {
  struct utsname system {};
  ::uname(&system);
  std::string name = OsReleaseName();
  if (name.empty()) name = system.sysname;
  return name + " Ver. " + KernelVersion(system.release);
}

velto::Answer ShowRestartMessage(const velto::Question& question) {
  if (!velto::qzsub::CanShowWindows()) return velto::Answer::Cancel();
  QMessageBox::information(nullptr, velto::qzsub::ToQString(question.title),
                           velto::qzsub::ToQString(question.text));
  velto::Answer answer;
  answer.button = 0;
  return answer;
}

}  // namespace

int32_t OSType(char* text) {
  if (text) velto::qzsub::WriteText(text, QZSUB_OS_TEXT_SIZE, SystemText());
  return QZSUB_OS_NT_LATER;
}

int32_t ItsNT() { return kNtMajorVersion; }

// The program restarts nothing on its own: the user is asked to do it, and
// the result is that of a restart that was not carried out.
int32_t NTRestart() {
  velto::Question question;
  question.kind = velto::QuestionKind::Message;
  question.title = "Opnieuw opstarten";
  question.text = "Start de computer opnieuw op om de gewijzigde instellingen actief te maken.";
  question.buttons = {"OK"};
  velto::Ask(question, [&] { return ShowRestartMessage(question); });
  return 0;
}

int32_t EnableezPW(int32_t code) { return kNotPresent; }

int32_t EnableZPW(int32_t operation, int32_t drive, char* text) { return kNotPresent; }
