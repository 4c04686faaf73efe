// The report program built and run as a process, as the main window starts
// it: no arguments, its settings beside it.

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gtest/gtest.h>

#include "ArchiveReader.h"
#include "EventWait.h"
#include "ReportApplication.h"
#include "TempFolder.h"
#include "platform/bench/Bench.h"
#include "report/SourceFiles.h"
#include "report/SystemCollectors.h"

namespace velto::report {
namespace {

namespace fs = std::filesystem;

// The program and the deliverables beside it, copied into a folder of the
// test's own, where its settings file can lie.
class InstalledProgram {
public:
  // Lays out a private installation: bin for the program, home for its user, tmp and runtime for
  // its scratch files. Run points the environment at these same names, so a folder renamed here
  // must be renamed there too.
  InstalledProgram() {
    fs::create_directories(folder.File("bin"));
    fs::copy_file(DIAGPACK_PATH, folder.File("bin/Diagpack"));
    for (const auto& entry : fs::directory_iterator(PROGRAM_FOLDER)) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 is a prefix test. "libfoo.so" is linked, while "libfoo.so.1" is not,
      // because its extension is ".1".
      const bool deliverable = name == "VeltoDVD" || (name.rfind("lib", 0) == 0 &&
                                                      entry.path().extension() == ".so");
      if (deliverable) fs::create_symlink(entry.path(), folder.File("bin/" + name));
    }
    fs::create_directories(folder.File("home/Desktop"));
    fs::create_directories(folder.File("tmp"));
    fs::create_directories(folder.File("runtime"));
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(folder.File("runtime"), fs::perms::owner_all);
  }

  // Runs the program to its end; its exit code.
  int Run() {
    testing::EnsureReportApplication();
    // Starts from the system environment so that things like the library path survive, then
    // overrides whatever would lead the program to the real user's files.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(folder.File("home")));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.File("home/.config")));
    // An inherited value could name a desktop outside the test's folder, while DesktopArchives
    // looks only in home/Desktop.
    environment.remove("XDG_DESKTOP_DIR");
    environment.insert("VELTODVD_HOME", QString::fromStdString(folder.File("data")));
    environment.insert("VELTODVD_BENCH", QString::fromStdString(folder.File("bench")));
    environment.insert("TMPDIR", QString::fromStdString(folder.File("tmp")));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder.File("runtime")));
    environment.insert("VELTODVD_TIME_SCALE", "0");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder.Path()));
    process.start(QString::fromStdString(folder.File("bin/Diagpack")), {});
    // A false result covers a process that never started as well as one that hangs. The second
    // wait lets the killed child end before the QProcess is destroyed.
    if (!process.waitForFinished(static_cast<int>(testing::kHangLimitMs))) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    // exitCode means something only after a normal exit, so a crash gives -2. With -1 for a hang,
    // both stay apart from the program's own exit codes.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  }

  std::vector<std::string> DesktopArchives() const {
    return ListFolder(folder.File("home/Desktop")).value_or(std::vector<std::string>{});
  }

  // Public so that a test can write settings and data into it before Run. It is the root of every
  // path used here and has to outlive the run.
  testing::TempFolder folder;
};

TEST(DiagpackProgramTest, QuietRunLeavesTheArchiveOnTheDesktopAndEnds) {
  InstalledProgram program;
  // The settings must be in place before Run, since the program gets no arguments and this file is
  // what asks for the quiet run.
  program.folder.Write("bin/DiagpkConfig.ini", "[APP]\r\nQuietMode=1\r\n");
  program.folder.Write("data/LogEvnts.dta", "activity log");
  // The default bench, with its robot on USB001.
  ASSERT_TRUE(bench::Bench(program.folder.File("bench")).Update([](bench::BenchState&) {}));
  // This path lies under the XDG_CONFIG_HOME that Run sets. The two names reappear in the report
  // joined by a space, and the serial on its own line.
  program.folder.Write("home/.config/Diagpack/CalvoraDiagpk.ini",
                       "[USER]\nUserFirstName=Ada\nUserLastName=Jansen\nUserSerial=0123456789\n");
  ASSERT_EQ(program.Run(), 0);

  const auto archives = program.DesktopArchives();
  // Stops the test unless there is exactly one archive, as archives[0] is used from here on.
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(archives[0].rfind("CalvoraRpt_", 0), 0u);
  const auto stored = testing::ReadArchive(program.folder.File("home/Desktop/" + archives[0]));
  ASSERT_EQ(stored.count("CalvoraDiagpkReport.txt"), 1u);
  EXPECT_EQ(stored.at("LogEvnts.dta").content, "activity log");

  std::string report = stored.at("CalvoraDiagpkReport.txt").content;
  // Dropping the carriage returns lets the expected sections below be written with plain "\n",
  // even where they span several lines.
  report.erase(std::remove(report.begin(), report.end(), '\r'), report.end());
  // Processor and memory texts differ from machine to machine, so the expected values come from
  // the collectors themselves, called in the test process.
  std::string speed, type, total, available;
  GetProcessorTexts({}, speed, type);
  GetMemoryTexts({}, total, available);
  const std::string sections[] = {
      "File Created on ",
      "User Name: Ada Jansen\n",
      "Serial #: 0123456789\n",
      "----------     Software Information     ----------\nVeltoDVD Version: ",
      "QzEngine Version: 1.0.0.0\n",
      "----------     Robotic Information     ----------\nMedia Courier PLUS on USB001\n",
      "   Firmware Version: ",
      "   Model Type: DVD Unit\n   Unit Serial Number ",
      "   Align Skew: ",
      "----------     Other Printers     ----------\n",
      "OS Descripton: ",
      "CPU Type: " + type + "\nCPU Speed: " + speed + "\nPhysical Memory Total: " + total + "\n",
      "---------------- DRIVE INFO -------------------------\n",
      "---------------- Upper/Lower Filters -------------------------\n",
      "----------     USB Devices     ----------\n",
      "----------     FIREWIRE Devices     ----------\n",
      "---------------- Other Installed Applications -------------------------\n",
  };
  // Each search begins just past the start of the previous match, so the sections must appear in
  // the listed order. One that occurs only earlier in the report counts as missing, and the
  // failure prints the whole report.
  std::size_t at = 0;
  for (const std::string& section : sections) {
    const std::size_t found = report.find(section, at);
    ASSERT_NE(found, std::string::npos) << section << "\nin:\n" << report;
    at = found + 1;
  }
  EXPECT_EQ(report.find("??????????"), std::string::npos);
  // Nothing of the report stays behind outside the archive.
  EXPECT_EQ(ListFolder(program.folder.File("tmp")).value_or(std::vector<std::string>{}),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace velto::report
