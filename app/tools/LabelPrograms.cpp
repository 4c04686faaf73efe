/*
 * Runs an outside label program for a job and brings its result back into the job window.
 * LaunchLabeler drives the flow: registry values name the program, StartCommand runs it, and the
 * design saved last is read from SureThing's own recent-file records through PathInRecentFile.
 * That path passes a user question and a robot check before the window's print file changes.
 * Messages run during the wait, so the window is fetched by slot again afterwards.
 */
#include "LabelPrograms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ComboLists.h"
#include "app/shell/DriveTable.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextTemplates.h"
#include "common/AtomicFile.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

namespace velto {
namespace {

constexpr const char* kSureThingKey = "SOFTWARE\\MicroVision\\MVApplication1\\STCD";
constexpr std::size_t kRecentPathBytes = 256;

// A string value of a key; empty when the key, the value or its string type is missing.
std::string StringValue(win::HKEY root, const std::string& key, const std::string& name) {
  win::HKEY handle = 0;
  if (win::RegOpenKeyEx(root, key, &handle) != win::ERROR_SUCCESS) return {};
  std::uint32_t type = 0, size = 0;
  std::string value;
  // The first query passes no buffer and yields just the type and size; the second fills the
  // buffer of that size.
  if (win::RegQueryValueEx(handle, name, &type, nullptr, &size) == win::ERROR_SUCCESS &&
      type == win::REG_SZ) {
    value.resize(size);
    if (win::RegQueryValueEx(handle, name, &type, value.data(), &size) != win::ERROR_SUCCESS)
      value.clear();
    // The second query may report fewer bytes than the first, so the string is cut to them but
    // never grown. Stored terminators are then stripped, as they would otherwise end up inside
    // paths and commands.
    value.resize(std::min<std::size_t>(size, value.size()));
    while (!value.empty() && value.back() == '\0') value.pop_back();
  }
  win::RegCloseKey(handle);
  return value;
}

// The error_code overload makes a missing or unreachable path count as false instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string InstallDir() {
  return StringValue(win::HKEY_LOCAL_MACHINE, kSureThingKey, "InstallDir");
}

// Replaces each "%1" with the file: stcd %1 becomes stcd "/a b.std" when the caller passes the
// name in quotes. The search resumes behind the inserted name, so a "%1" within the name itself is
// not expanded.
std::string ReplaceFileMarker(std::string command, const std::string& file) {
  for (std::size_t at = 0; (at = command.find('%', at)) != std::string::npos;) {
    if (at + 1 < command.size() && command[at + 1] == '1') {
      command.replace(at, 2, file);
      at += file.size();
    } else {
      ++at;
    }
  }
  return command;
}

}  // namespace

std::string GetDiscusAppPath() {
  return StringValue(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\MagicMouse\\Discus\\AppPath", "");
}

bool IsLabelerInstalled() { return false; }

// The key's existence is the whole test; no value in it is read.
bool IsLabelerRegistered() {
  win::HKEY handle = 0;
  if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, kSureThingKey, &handle) != win::ERROR_SUCCESS)
    return false;
  win::RegCloseKey(handle);
  return true;
}

std::string PathInRecentFile(const std::string& bytes, bool wholeBlock) {
  std::size_t start = std::string::npos;
  const std::size_t colon = bytes.find(":\\");
  // The drive letter stands one byte before the colon, so a match at offset 5 starts the path at
  // 4, and a match at offset 0 has no letter and is ignored. As npos is the largest value, the min
  // below picks the earlier candidate even when there was no drive path.
  if (colon != std::string::npos && colon > 0) start = colon - 1;
  // A "/"-rooted path starts the file or follows a byte that is no part of a name.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '/' && (i == 0 || static_cast<unsigned char>(bytes[i - 1]) < 0x20)) {
      start = std::min(start, i);
      break;
    }
  }
  if (start == std::string::npos) return {};
  // With wholeBlock, a path starting at byte 100 needs a file of at least 356 bytes.
  if (wholeBlock && start + kRecentPathBytes > bytes.size()) return {};
  std::string path = bytes.substr(start, kRecentPathBytes);
  path = path.substr(0, path.find('\0'));
  return FileExists(path) ? path : std::string();
}

std::string GetLabelerRecentFile() {
  std::string bytes;
  const std::string dir = InstallDir();
  if (dir.empty() || !ReadWholeFile(dir + "/STCD/stcd.app", bytes)) return {};
  return PathInRecentFile(bytes, true);
}

// The UID in SureThing's map file names the per-user folder whose stcd.app is read. Here the path
// may stand less than 256 bytes before the end of the file.
std::string GetLabelerUserFile() {
  const std::string dir = InstallDir();
  const std::string map = dir + "/STCD/mvdmap.ini";
  if (dir.empty() || !FileExists(map)) return {};
  const std::string uid = win::ReadProfileString(map, "App1", "UID");
  const std::string data =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
  if (uid.empty() || data.empty()) return {};
  const std::string file = data + "/MicroVision Applications/" + uid + "/stcd.app";
  std::string bytes;
  if (!FileExists(file) || !ReadWholeFile(file, bytes)) return {};
  return PathInRecentFile(bytes, false);
}

// True means that the program started; its exit code is not looked at.
bool StartCommand(const std::string& command, bool wait) {
  QStringList words = QProcess::splitCommand(QString::fromStdString(command));
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  if (!wait) return QProcess::startDetached(program, words);
  QProcess process;
  process.start(program, words);
  if (!process.waitForStarted()) return false;
  // The program is waited for as a process, with window messages running.
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // A program that has already ended sends no further finished signal, and the loop would then
  // never quit, so it is entered only while the process still runs.
  if (process.state() != QProcess::NotRunning) loop.exec();
  return true;
}

bool LaunchLabeler(int slot) {
  JobWindow* window = Jobs().Window(slot);
  if (!window || !window->cmbDiscFace()) return false;
  const std::string file = window->cmbDiscFace()->currentText().toStdString();
  const std::string discus = GetDiscusAppPath();
  // Discus takes precedence when both are present. It is not waited for, so there is no design to
  // take over and the result is false.
  if (!discus.empty()) {
    StartCommand(discus, false);
    return false;
  }
  std::string newFile;
  if (IsLabelerRegistered()) {
    std::string command = StringValue(win::HKEY_CLASSES_ROOT,
                                      "Applications\\stcd.exe\\shell\\open\\command", "");
    if (!command.empty()) {
      if (FileExists(file)) command = ReplaceFileMarker(command, "\"" + file + "\"");
    } else {
      const std::string dir = InstallDir();
      if (dir.empty()) return false;
      command = "\"" + dir + "/STCD/stcd\"";
      // Without a registered open command the job's file is passed only if it is an existing .std
      // file; the suffix test ignores case, so Cover.STD qualifies.
      if (QFileInfo(QString::fromStdString(file)).suffix().toLower() == "std" && FileExists(file))
        command += " \"" + file + "\"";
    }
    if (!StartCommand(command, true)) return false;
    newFile = GetLabelerRecentFile();
    if (newFile.empty()) newFile = GetLabelerUserFile();
  } else {
    ShowMessage(
        "Geen Disc-Labeling programma aangetroffen. Gelieve SureThing of Discus te installeren en "
        "opnieuw te proberen.",
        MbIconInformation);
    return false;
  }
  // The same path as before means there is no other design to offer.
  if (newFile.empty() || newFile == file) return false;
  if (ShowMessage(FormatText("Wenst u het geselecteerde printbestand te vervangen door het nieuw "
                             "vervaardigde SureThing ontwerp (%1)?",
                             newFile),
                  MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return false;
  RoboticsInterface* robotics = Robotics();
  const int unit = Drives().DriveCount() > 0 ? Drives()[0].UnitId : 0;
  // Without a robotics interface the result is 0, which counts as refused below.
  const int valid =
      robotics ? robotics->Robo_CheckValidPrint(unit, kRobotPrintOnly, 0, newFile, std::string(), 0)
               : 0;
  // The job window may have closed while the label program or the question was open, so the
  // earlier pointer must not be used here.
  window = Jobs().Window(slot);
  if (!window) return false;
  auto* print = window->Widget()->findChild<QCheckBox*>("chkDiscFace");
  if (valid != 1) {
    // A refused design leaves the old file name in place but turns printing off. Using click()
    // rather than setChecked() also sends the clicked signal, as a user's click would.
    if (print && print->isChecked()) print->click();
    return false;
  }
  window->cmbDiscFace()->setEditText(QString::fromStdString(newFile));
  if (print && !print->isChecked()) print->click();
  PushRecentName(Settings().RecentDiscFaces, newFile);
  FillComboFromList(Settings().RecentDiscFaces, window->cmbDiscFace());
  // The path is set again so that it stands in the box whatever refilling the list did to the edit
  // text.
  window->cmbDiscFace()->setEditText(QString::fromStdString(newFile));
  return true;
}

}  // namespace velto
