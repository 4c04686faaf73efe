/*
 * Finds the outside label programs and prints label files through them. DetectLabelPrograms fills
 * the current labeller slots and the module's flags, and PrintStdFile and LabelFileNeedsVersion5
 * then work from those, so detection has to come first. Discus takes another path: its program
 * path is read afresh from the registry store for each run, and the program is started as a child
 * process that is watched by polling. One lock guards the labeller slots; the flags are set under
 * the module's own lock.
 */
#include "LabelPrograms.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "Commands.h"
#include "DebugLog.h"
#include "Module.h"
#include "Waits.h"
#include "platform/win/Registry.h"

extern char** environ;

namespace velto::robo {
namespace {

constexpr const char* kDiscusKey = "Software\\MagicMouse\\Discus\\AppPath";
constexpr std::size_t kLongestPath = 260;
constexpr double kDiscusWaitMs = 90000;
constexpr double kDiscusStartMs = 500;
constexpr double kProcessPollMs = 100;

// The printing code uses five and three; nextFive and nextThree wait until a Create call copies
// them over. All four are read and written under the lock.
struct Labellers {
  std::mutex lock;
  std::shared_ptr<LabellerVersion5> five;
  std::shared_ptr<LabellerVersion3> three;
  // What the next Init makes (tests' own; none on this system).
  std::shared_ptr<LabellerVersion5> nextFive;
  std::shared_ptr<LabellerVersion3> nextThree;
};

Labellers& L() {
  static Labellers labellers;
  return labellers;
}

// Hands out a counted copy made under the lock, so a labeller in use stays alive even if
// CreateLabelerVersion5 replaces the slot meanwhile.
std::shared_ptr<LabellerVersion5> Five() {
  std::lock_guard guard(L().lock);
  return L().five;
}

std::shared_ptr<LabellerVersion3> Three() {
  std::lock_guard guard(L().lock);
  return L().three;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

enum class ProcessEnd { Ended, TimedOut, Abandoned, NotStarted };

// Starts a program with its arguments and waits for it; one still running
// when the wait ends is left to run.
ProcessEnd RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      double limitMs, int& error) {
  // The pointers borrow the strings' own storage, so program and arguments must stay unchanged
  // until posix_spawn returns. The closing null ends the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself rather than setting errno, and takes program as a
  // path without searching PATH.
  error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return ProcessEnd::NotStarted;
  // With WNOHANG, waitpid answers 0 while the child runs and its pid once it has ended, which also
  // reaps it. The exit status is dropped: a child that ended with a failure code still counts as
  // Ended.
  const bool ended = PauseUntil(
      [pid] {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == pid;
      },
      kProcessPollMs, limitMs);
  if (ended) return ProcessEnd::Ended;
  return M().stop ? ProcessEnd::Abandoned : ProcessEnd::TimedOut;
}

}  // namespace

void SetLabellersForTesting(std::shared_ptr<LabellerVersion5> five,
                            std::shared_ptr<LabellerVersion3> three) {
  std::lock_guard guard(L().lock);
  L().nextFive = std::move(five);
  L().nextThree = std::move(three);
}

bool CreateLabelerVersion5() {
  std::lock_guard guard(L().lock);
  L().five = L().nextFive;
  return L().five && L().five->Installed();
}

bool CreateLabelerVersion3() {
  std::lock_guard guard(L().lock);
  L().three = L().nextThree;
  return L().three && L().three->Installed();
}

bool DetectLabelPrograms() {
  const bool five = CreateLabelerVersion5();
  const bool three = CreateLabelerVersion3();
  std::string discusPath;
  const bool discus = ReadDiscusAppPath(discusPath);
  Log(five ? "Surething 5.0 is installed" : "Surething 5.0 is NOT installed");
  Log(three ? "Surething 3.0 is installed" : "Surething 3.0 is NOT installed");
  Module& m = M();
  std::lock_guard guard(m.lock);
  m.sureThing5 = five;
  m.sureThing3 = three;
  m.discus = discus;
  return five || three || discus;
}

bool LabelFileNeedsVersion5(const std::string& path) {
  const auto five = Five();
  if (!five || !M().sureThing5) return false;
  if (!five->OpenFile(path)) return false;
  // A file without the value reads as "3". So "3.12" or an empty value gives false, while "5.0"
  // gives true.
  const std::string version = five->FileValue("SureThing\\Program\\Version", "3").substr(0, 20);
  return !version.empty() && version[0] != '3';
}

bool PrintStdFile(const std::string& path, const std::string& printer, int discNumber) {
  std::string port, driver;
  if (!GetPrinterPortAndDriver(printer, port, driver)) return false;
  if (M().sureThing5) {
    const auto five = Five();
    if (!five) return false;
    // The settings have to be in place before Print, which takes no arguments of its own.
    five->SetSetting("Print\\HidePrintingDialog", "1");
    five->SetSetting("Print\\Copies", "1");
    five->SetSetting("Print\\Merge\\Record", std::to_string(discNumber));
    five->SetSetting("Filename", path);
    five->SetSetting("Print\\ToPrinter", printer + "," + driver + "," + port);
    return five->Print();
  }
  const auto three = Three();
  if (!three || LabelFileNeedsVersion5(path)) return false;
  three->SetHidePrintingDialog(1);
  three->SetSecondSwitch(0);
  three->SetMergeRecord(discNumber);
  return three->Print(Wide(path), Wide(printer), Wide(driver), Wide(port));
}

bool ReadDiscusAppPath(std::string& path) {
  path = win::RegReadString(win::HKEY_LOCAL_MACHINE, kDiscusKey, "");
  if (path.size() > kLongestPath) path.resize(kLongestPath);
  return !path.empty();
}

bool PrintDiscusFile(const std::string& path, const std::string& printer) {
  std::string program;
  ReadDiscusAppPath(program);
  int error = 0;
  switch (RunAndWait(program, {"/IF", path, "/DN", printer}, kDiscusWaitMs, error)) {
    case ProcessEnd::Ended:
      return true;
    case ProcessEnd::TimedOut:
      Log("ERROR: WAIT_TIMEOUT returned from WaitForSingleObject()");
      return false;
    case ProcessEnd::Abandoned:
      Log("ERROR: WAIT_ABANDONED returned from WaitForSingleObject()");
      return false;
    case ProcessEnd::NotStarted:
      break;
  }
  Log("Error %lu in trying to launch Discus!", static_cast<unsigned long>(error));
  return false;
}

bool StartDiscus() {
  std::string program;
  if (!ReadDiscusAppPath(program)) return false;
  int error = 0;
  // A Discus that has ended and one still running after the wait both count as started; only a
  // launch error gives false.
  RunAndWait(program, {}, kDiscusStartMs, error);
  return error == 0;
}

}  // namespace velto::robo
