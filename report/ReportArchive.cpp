/*
 * Decides which files travel to support and packs them into one ZIP. ReportArchiveEntries turns
 * the findings of the report step (ReportOutcome) into pairs of disk path and archive name, so it
 * has to run after the report has been written. PackReportArchive then copies those pairs through
 * minizip one at a time. A file missing at either step is passed over, while a failed read or
 * write fails the whole archive.
 */
#include "ReportArchive.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>

#include "SourceFiles.h"
#include "platform/win/Registry.h"

namespace velto::report {
namespace {

// Looked for in two places: the main application's data folder and the CTBurn folder.
constexpr const char* kRobotLogs[] = {
    "Media Courier_DEBUG.dbg",
    "Media Courier DUO_DEBUG.dbg",
    "Media Courier PLUS_DEBUG.dbg",
    "Media Courier WIDE_DEBUG.dbg",
};

bool IsReadable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

void AddWhenPresent(std::vector<ArchiveEntry>& entries, const std::string& source,
                    const std::string& name) {
  if (IsReadable(source)) entries.push_back({source, name});
}

zip_fileinfo EntryInfo(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  zip_fileinfo info{};
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // The tm structure counts years from 1900 and the ZIP entry gets the full year, so 124 becomes
  // 2024. The month stays zero-based on both sides.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// One entry; a file that cannot be opened adds nothing and is no failure.
bool AddEntry(zipFile archive, const ArchiveEntry& entry) {
  const int fd = ::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  // The entry carries the time of packing, not the file's own modification time.
  const zip_fileinfo info = EntryInfo(std::time(nullptr));
  const bool stored = IsStoredUncompressed(entry.name);
  // The final 1 asks for ZIP64 sizes, so a log of 4 GB or more can still be stored.
  bool ok = zipOpenNewFileInZip64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                  nullptr, stored ? 0 : Z_DEFLATED,
                                  stored ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION,
                                  1) == ZIP_OK;
  char block[64 * 1024];
  ssize_t got = 0;
  while (ok && (got = ::read(fd, block, sizeof block)) > 0)
    ok = zipWriteInFileInZip(archive, block, static_cast<unsigned>(got)) == ZIP_OK;
  // The loop also ends on a read error, where got is -1; only a 0 means the file was read to its
  // end.
  ok = ok && got == 0;
  ::close(fd);
  // The close stands before ok so that the entry is closed even after a failed read or write.
  return zipCloseFileInZip(archive) == ZIP_OK && ok;
}

}  // namespace

// 5 March 2024, 14:07:09 local time, gives CalvoraRpt_030524_140709.zip. Two calls within the same
// second give the same name.
std::string MakeArchiveName(std::int64_t nowMs) {
  return Format("CalvoraRpt_%s_%s.zip", LocalTimeText(nowMs, "%m%d%y").c_str(),
                LocalTimeText(nowMs, "%H%M%S").c_str());
}

bool IsStoredUncompressed(const std::string& name) {
  static constexpr const char* kPacked[] = {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
  for (const char* ending : kPacked) {
    const std::string end = ending;
    // Without this check the index below would wrap around for a name shorter than the ending.
    if (name.size() < end.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < end.size() && same; ++i) {
      const char c = name[name.size() - end.size() + i];
      // Only the name is lowered, and only A to Z, so the endings in kPacked must be written in
      // lower case. "LOGS.ZIP" matches ".zip"; "CTLog.txt" matches nothing and is deflated.
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == end[i];
    }
    if (same) return true;
  }
  return false;
}

std::vector<ArchiveEntry> ReportArchiveEntries(const std::string& reportPath,
                                               const ReportOutcome& outcome,
                                               const ProductFolders& folders,
                                               const std::string& temporaryFolder) {
  std::vector<ArchiveEntry> entries;
  AddWhenPresent(entries, reportPath, "CalvoraDiagpkReport.txt");

  if (outcome.mainApplicationFound) {
    // The activity log and the robotics modules' debug logs are writable
    // files, so they lie in the main application's data folder.
    const std::string data = MainApplicationDataFolder(folders);
    AddWhenPresent(entries, data + "LogEvnts.dta", "LogEvnts.dta");
    for (const char* name : {"QzRoboC.dbg", "QzRobo_TOP.dbg"}) AddWhenPresent(entries, data + name, name);
    for (const char* name : kRobotLogs) AddWhenPresent(entries, data + name, name);
  }

  if (outcome.sdkEdition || outcome.networkEdition) {
    if (const auto server = GetProductDataPath("CTBurn")) {
      const std::string jobs = outcome.sdkEdition ? "CTBurnJobs" : "CTBurnJobsNW";
      AddWhenPresent(entries, *server + jobs + "/Log/CTLog.txt", "CTLog.txt");
      // The CT_ prefix keeps this log apart from the file of the same name in the main
      // application's folder, since both can be in one archive.
      AddWhenPresent(entries, *server + "QzRobo_TOP.dbg", "CT_QzRobo_TOP.dbg");
      for (const char* name : kRobotLogs)
        AddWhenPresent(entries, *server + name, std::string("CT_") + name);
      for (const char* name : {"CTSETUP.ini", "CtburnClient.ini"})
        AddWhenPresent(entries, *server + name, name);
    }
  }

  if (outcome.backupPluginFound) {
    AddWhenPresent(entries, temporaryFolder + "/CTRobotLog.txt", "CTRobotLog.txt");
    const std::string common = win::RegReadString(
        win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
        "Common AppData");
    // An empty registry value would turn the path into one at the file system's root, so the log
    // is left out then, as it is for a value over 260 bytes.
    if (!common.empty() && common.size() <= 260)
      AddWhenPresent(entries, common + "/Retrospect/operations_log.utx", "operations_log.utx");
  }
  return entries;
}

bool PackReportArchive(const std::string& archivePath, const std::vector<ArchiveEntry>& entries) {
  zipFile archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
  if (!archive) return false;
  bool ok = true;
  // AddEntry stands first so that the remaining entries are still tried after one has failed.
  for (const ArchiveEntry& entry : entries) ok = AddEntry(archive, entry) && ok;
  // zipClose writes the ZIP's directory and frees the handle, so it runs whatever ok says.
  ok = zipClose(archive, nullptr) == ZIP_OK && ok;
  if (!ok) std::remove(archivePath.c_str());
  return ok;
}

}  // namespace velto::report
