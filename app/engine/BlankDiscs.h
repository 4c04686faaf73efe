#pragma once
// Waiting for blank discs: the round step that makes every recorder of the
// round hold a disc that suits the job. Robot-served recorders have a disc
// left in them rejected and a new one loaded; manually loaded recorders get
// their trays opened and closed by the settings and wait for the operator.
// Each disc is analysed as soon as its drive is ready and accepted or
// refused by the job's kind and record type, the accepted media codes and,
// for an appendable disc, the space already used. A refused disc is replaced
// (robot: at most three discs per recorder and round) or handed back
// through the opened tray (manual).
//
// The job engine calls the wait at the start of every round and then once a
// second while the job waits (run state 22); the stream job uses the
// load-only form. Every wait inside (trays, robot moves) also ends when the
// job is asked to stop or its slot closes.

#include <cstdint>
#include <optional>
#include <string>

#include "DiscInfo.h"
#include "app/shell/JobRecord.h"

namespace velto {

// Results of WaitForBlankDiscs.
constexpr int kDiscWaitDone = 0;
// Call again after this many milliseconds; RunState is WaitingForDiscs.
constexpr int kDiscWaitAgainMs = 1000;
// The job was stopped or closed, no engine handle could be had, or the
// operator cancelled a disc prompt.
constexpr int kDiscWaitStopped = -1;
// A robot move was refused or failed, or a recorder's third disc was given up.
constexpr int kDiscWaitRobotFailure = -2;

// DriveInfo::WaitMs of a recorder of the round: from 0 the milliseconds
// waited for the drive to become ready (one step of 1000 per call), or:
constexpr std::int32_t kDiscToAnalyse = -1;
constexpr std::int32_t kDiscAccepted = -2;
// From this value on the disc is refused or the wait ran out; the next call
// gives it up.
constexpr std::int32_t kDiscGivenUp = 60000;
// The give-up of a robot recorder's disc that ends the wait.
constexpr std::int32_t kRobotGiveUpLimit = 3;

// The round's recorders of the slot hold accepted discs (kDiscWaitDone),
// or the wait goes on (kDiscWaitAgainMs), or it ended (kDiscWaitStopped,
// kDiscWaitRobotFailure). loadOnly: reject what is left in the robot
// recorders, load one disc into each in turn and analyse nothing.
int WaitForBlankDiscs(int slot, bool loadOnly);

// --- The rules that judge a disc ---

// What becomes of a disc read from a recorder of the round.
struct DiscVerdict {
  std::int32_t waitMs = kDiscGivenUp;  // kDiscAccepted or kDiscGivenUp
  std::string status;                  // the drive's status text
  // The run's AtipCode, when the verdict sets it.
  std::optional<std::int32_t> atipCode;
  // Refused by the list of accepted media codes: the run's disc type stays
  // and the other recorders are looked at in the next call.
  bool mediaCodeRefused = false;
};

// The verdict on the disc for the job; writableStart is the used-sector
// count every disc of an appendable data run must have.
DiscVerdict JudgeDisc(const DiscInfo& disc, const JobRecord& job, std::int32_t writableStart);
// The record type of the job for the disc type: CdRecordType, DdcdRecordType
// or DvdRecordType; a DVD+RW with MultiSession 0 or 1 counts as type 2. None
// for pressed discs and unknown types.
std::optional<std::int32_t> RecordTypeFor(const JobRecord& job, std::int32_t discType);
// A blank, or a disc the engine can add a session or border to.
bool IsBlankOrAppendable(const DiscInfo& disc);

}  // namespace velto
