#pragma once
// The event codes of the activity log. The first digit gives the entry's
// icon: 1 information, 2 warning, 3 error, 4 and above a user note or an
// engine error. Codes above 400 go in below the selected entry instead of at
// the end, so a note lands where the user was looking.

namespace velto {

enum LogEventCode : int {
  LogProgramStarted = 101,
  LogRoboticsConnected = 102,
  LogJobStarted = 105,
  LogRoundStarted = 106,
  LogRoundEnded = 107,        // all discs good
  LogStreamRoundEnded = 108,  // all discs good
  LogJobCompleted = 109,
  LogDiscFacePrinting = 110,
  LogStreamMasterFound = 112,
  LogJobDetails = 115,
  LogStreamNoTempSpace = 121,  // checked before reading the master
  LogJobProcessing = 124,
  LogProgramEnded = 199,
  LogFileRepaired = 220,  // a text of a file read was cut so that it can be saved again
  LogJobAbortedByUser = 201,
  LogJobCompletedWithErrors = 202,
  LogRoundDamagedDiscs = 207,
  LogStreamRoundDamagedDiscs = 208,
  LogStreamNoMasterFirst = 212,  // the first disc of the input bin is no master
  LogServerTicketRefused = 214,  // a server folder's ticket, or the job it asked for
  LogStreamAbortedWithErrors = 301,
  LogRecorderError = 305,
  LogJobAbortedWithErrors = 311,
  LogJobAbortedEngineStopped = 312,
  LogStreamMasterImageError = 313,
  LogSourceReadError = 315,  // reading the source or loading a track
  LogRecorderStoppedByUser = 318,
  LogRecorderStoppedJobError = 319,
  LogRecorderStoppedReadError = 320,
  LogSourceImageDriveError = 329,
  LogCopyNoTempSpace = 330,
  LogDvdLayoutError = 331,
  LogJobKindDoesNotSuitDisc = 349,
  LogJobKindDoesNotSuitOtherDisc = 350,
  LogRecordingLargerThanDisc = 357,
  LogStreamReadNoTempSpace = 359,
  LogFileWriteError = 374,
  LogUserNote = 401,
  LogEngineError = 888,
};

// Codes up to this one are appended at the end of the log.
constexpr int kLastAppendedLogCode = 400;

}  // namespace velto
