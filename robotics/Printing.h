#pragma once
// The label print step of the worker: a PRN label file (printer-ready data)
// is copied into a RAW document while the robot holds the disc in its
// printer; the step completes when the unit has taken the disc out again.
// The outside label programs (STD, DISCUS files) do not exist on this
// system, so such files never reach the printer.

#include <string>

#include "PrintingDialog.h"
#include "UnitStatus.h"

namespace velto::robo {

bool HasExtension(const std::string& path, const char* kind);
// The label file suits the connected unit (its first 32 bytes).
bool IsPrintFileForUnit(const std::string& path);
bool FileExists(const std::string& path);

// "PRINT:" (reject false) and "PRINTRJ" (reject true) in the queue.
void RunPrintStep(bool reject, const UnitStatus& status);
// True once the printed disc has left the printer.
bool CheckEndOfPrinting(const UnitStatus& status);
bool SendPrnFile(const std::string& printer, const std::string& path);
// The print thread's work: a reject label ("RejectColor", "RejectBlack"),
// an STD file through SureThing, a DISCUS file through Discus, or a PRN
// file spooled with its ink estimate. True when printed.
bool PrintLabelFile(const std::string& path, const UnitStatus& status, int discNumber);
bool SendRejectPrint(bool colour);
// Joins the print thread, waiting for it until the deadline (a NowMs
// value; negative: no wait); one still running then is left to end alone.
void JoinPrintThread(std::int64_t deadlineMs);

}  // namespace velto::robo
