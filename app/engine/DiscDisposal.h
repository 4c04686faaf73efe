#pragma once
// Emptying the recorders at the end of a round, and reloading discs between
// the passes of a round.
//
// On robot-served recorders good discs go to the output bin, through the
// robot's printer first when the job prints a disc face, and damaged discs
// are rejected; on manually loaded recorders the trays open as the settings
// ask. Whether a round is handled by robot or by hand is decided by its
// first recorder. A separate printer takes seconds per disc, so the
// disposal can return a wait and be called again by the job engine until
// the print window has printed the job's discs; where it stands is kept in
// the slot's run state (DisposalIndex, DisposalPrinterCount), so two jobs
// disposing at once do not disturb each other.

#include <cstdint>

namespace velto {

// Results of DisposeRecordedDiscs.
constexpr int kDisposalDone = 0;
// Call again after this many milliseconds; RunState is Unloading (the
// printer still prints the previous round) or PrinterBusy (a disc of this
// round is being printed).
constexpr int kDisposalAgainMs = 5000;
// A robot move was refused or failed, or the job was stopped during a move;
// the statuses of the robot recorders are cleared.
constexpr int kDisposalFailed = -1;

// Empties the round's recorders of the slot. waitEach: wait for every move
// before turning to the next recorder (the stream job).
int DisposeRecordedDiscs(int slot, bool waitEach);

// At the end of a run: the blanks its rounds only tested and no later round
// used (TestedBlanks) leave their recorders the way discs that are not good
// copies do: a robot rejects them, a manual recorder opens its tray when the
// settings open every tray at a round's end (else the blank stays in it for
// the next job). They never go to the output of good discs.
void HandBackTestedBlanks(int slot);

// The job whose discs the print window prints (0: none). Set here when a
// good disc goes to the separate printer; cleared by the print window when
// it has printed them, or when their job is stopped.
int PrintingJob();
void SetPrintingJob(int slot);

// Between two passes of a round, when the engine says the round's first
// recorder needs it: opens and closes the trays of the round's recorders and
// waits until all of them are ready again. before: 1 before the record pass
// that follows a test pass, 2 before the verify pass that follows a record
// pass. The wait ends early when the job is stopped, and gives up on drives
// that are not ready after two minutes per recorder.
void CloseTraysAndWait(int slot, int before);

}  // namespace velto
