#pragma once
// The ZIP archive that carries the report and the system's logs to support.

#include <cstdint>
#include <string>
#include <vector>

#include "ReportWriter.h"

namespace velto::report {

struct ArchiveEntry {
  std::string source;  // the file on disk
  std::string name;    // its name inside the archive
};

// "CalvoraRpt_MMddyy_HHmmss.zip" for the local time of nowMs.
std::string MakeArchiveName(std::int64_t nowMs);

// Names that are compressed already go in stored; everything else deflated.
bool IsStoredUncompressed(const std::string& name);

// The report and the logs that exist, with their names in the archive.
std::vector<ArchiveEntry> ReportArchiveEntries(const std::string& reportPath,
                                               const ReportOutcome& outcome,
                                               const ProductFolders& folders,
                                               const std::string& temporaryFolder);

// Packs the entries whose file can be read (others are passed over); false
// when the archive itself cannot be written, which then does not remain.
bool PackReportArchive(const std::string& archivePath, const std::vector<ArchiveEntry>& entries);

}  // namespace velto::report
