#pragma once
// Reading and writing job files (".qzj"): exactly one JobRecord, nothing before it.

#include <string>

#include "JobRecord.h"

namespace velto {

// Reads a job file into record. Refuses (returns false, record untouched) a
// file that cannot be read, is cut short, carries a wrong first or last
// magic, or holds values no job can have: a kind outside 1..8, more than 64
// recorders or more than 99 tracks. A kind of 8 is read as a data job.
bool ReadJobFile(const std::string& path, JobRecord& record);

// Writes the record to path through a temporary file, so the previous file
// survives a failed write. On failure returns false and describes it in *error.
bool WriteJobFile(const std::string& path, const JobRecord& record, std::string* error = nullptr);

// The messages of a refused file and of a failed write, for the path.
std::string InvalidJobFileMessage(const std::string& path);
std::string JobFileWriteFailedMessage(const std::string& path);

}  // namespace velto
