/*
 * Turns a failed command's bytes into one line of text for a drive. LastErrorText fetches the
 * bytes through the handle and passes them on; EngineErrorText asks the engine for their class,
 * puts its text in front and appends the bytes in hexadecimal.
 */
#include "EngineErrorText.h"

#include <cstdio>

#include "JobHooks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Both ends are included and must lie within the array's 17 bytes. Bytes 2A and 00 give "2A00";
// the buffer holds two digits and the closing zero.
std::string Hex(const ErrorBytes& bytes, int first, int last) {
  std::string text;
  char digits[3];
  for (int i = first; i <= last; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[static_cast<std::size_t>(i)]);
    text += digits;
  }
  return text;
}

int UnitOf(int drive) { return IsDrive(drive) ? Drives()[drive].UnitId : -1; }

}  // namespace

std::string ErrorClassText(std::int32_t errorClass) {
  switch (errorClass) {
    case -29:
      return "Servofout in hardware";
    case -28:
      return "Functie niet ondersteund";
    case -27:
      return "Fout tijdens schrijven van schijf";
    case -26:
      return "Fout tijdens lezen van schijf";
    case -25:
      return "Buffer-underrun";
    default:
      return "";
  }
}

// Without an engine the class stays 0, which has no text, so the line starts directly at
// "Opdracht:".
std::string EngineErrorText(int drive, const ErrorBytes& command, const ErrorBytes& sense) {
  std::int32_t errorClass = 0;
  if (qz::QzEngineClient* engine = RecordingEngine())
    errorClass = engine->QzErrorClass(UnitOf(drive), command.data(), sense.data());
  std::string text = ErrorClassText(errorClass);
  if (!text.empty()) text += " - ";
  if (Settings().FullErrorReport != 0) {
    text += FormatText3("Opdracht:%1 Waarde:%2", Hex(command, 0, 11), Hex(sense, 0, 13), "");
  } else {
    // Sense bytes 2, 12 and 13 of 03, 11 and 00 read "Waarde:03 ASC:11 ASCQ:00".
    text += FormatText6("Opdracht:%1 Waarde:%2 ASC:%3 ASCQ:%4", Hex(command, 0, 0),
                        Hex(sense, 2, 2), Hex(sense, 12, 12), Hex(sense, 13, 13), "", "");
  }
  return text;
}

// Without an engine both arrays keep their zeros.
LastDriveError ReadLastDriveError(std::int32_t handle, int drive) {
  LastDriveError error;
  if (qz::QzEngineClient* engine = RecordingEngine())
    engine->QzLastError(handle, UnitOf(drive), error.command.data(), error.sense.data());
  return error;
}

std::string LastErrorText(std::int32_t handle, int drive) {
  const LastDriveError error = ReadLastDriveError(handle, drive);
  return EngineErrorText(drive, error.command, error.sense);
}

}  // namespace velto
