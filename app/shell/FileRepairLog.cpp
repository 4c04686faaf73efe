/*
 * Sends repair notes to a log function, or queues them in one shared RepairLog until
 * SetFileRepairLog supplies one.
 */
#include "FileRepairLog.h"

#include <utility>
#include <vector>

#include "TextTemplates.h"
#include "common/RecordCodec.h"

namespace velto {
namespace {

struct RepairLog {
  std::function<void(const std::string&)> log;
  std::vector<std::string> waiting;
};

RepairLog& Repairs() {
  static RepairLog repairs;
  return repairs;
}

}  // namespace

std::string TextsCutLogText(const std::string& path, int textsCut) {
  // The arguments follow the placeholder numbers, not the reading order: the sentence names %3,
  // the path, before %2, the limit.
  return FormatText3(
      "%1 tekst(en) van het bestand '%3' waren na omzetting uit Windows-1252 langer dan %2 "
      "bytes en zijn ingekort, zodat het bestand weer kan worden opgeslagen.",
      textsCut, static_cast<int>(kMaxRecordTextBytes), path);
}

void LogFileRepair(const std::string& text) {
  RepairLog& repairs = Repairs();
  if (repairs.log)
    repairs.log(text);
  else
    repairs.waiting.push_back(text);
}

void SetFileRepairLog(std::function<void(const std::string& text)> log) {
  RepairLog& repairs = Repairs();
  repairs.log = std::move(log);
  if (!repairs.log) return;
  // The exchange empties the queue before the first call, so no note is delivered twice.
  for (const std::string& text : std::exchange(repairs.waiting, {})) repairs.log(text);
}

}  // namespace velto
