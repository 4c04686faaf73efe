/*
 * Reads and writes job records through the shared record layout, and words the messages for files
 * that fail. Reading decodes, checks the shape, notes cut texts and only then hands the record
 * over.
 */
#include "JobFile.h"

#include "FileRepairLog.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

// The counts are held to their maximum here, so later code can rely on them as bounds.
bool HasValidShape(const JobRecord& record) {
  return record.Magic == JobRecordMagic && record.EndMagic == JobRecordMagic &&
         record.Kind >= JobKindCopy && record.Kind <= JobKindLegacyData &&
         record.RecorderCount >= 0 && record.RecorderCount <= MaxJobRecorders &&
         record.TrackCount >= 0 && record.TrackCount <= MaxJobTracks;
}

std::string WithPath(std::string text, const std::string& path) {
  // The text must contain %1, otherwise replace throws.
  return text.replace(text.find("%1"), 2, path);
}

}  // namespace

bool ReadJobFile(const std::string& path, JobRecord& record) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  // Decoding into a scratch record leaves the caller's record untouched when the file is refused.
  JobRecord scratch;
  int textsCut = 0;
  if (!GetRecord(bytes, JobRecordLayout(), scratch, nullptr, &textsCut) || !HasValidShape(scratch))
    return false;
  if (textsCut > 0) LogFileRepair(TextsCutLogText(path, textsCut));
  if (scratch.Kind == JobKindLegacyData) scratch.Kind = JobKindData;
  record = std::move(scratch);
  return true;
}

bool WriteJobFile(const std::string& path, const JobRecord& record, std::string* error) {
  std::string bytes;
  // Encoding comes first, so a text that is too long fails before the file is touched.
  if (!PutRecord(bytes, JobRecordLayout(), record)) {
    if (error) *error = "a text of the job is too long to be stored";
    return false;
  }
  return WriteFileAtomically(path, bytes, error);
}

std::string InvalidJobFileMessage(const std::string& path) {
  return WithPath("Het bestand '%1' is ongeldig of beschadigd.", path);
}

std::string JobFileWriteFailedMessage(const std::string& path) {
  return WithPath("Fout tijdens schrijven naar bestand '%1'.", path);
}

}  // namespace velto
