#pragma once
// Starting the recording engine and building the drive table from its bus
// scan. The program reaches the engine only through QzEngineClient; start-up
// runs the scan once, the Tools menu's rescan runs it again after ending the
// engine. Progress goes to the splash window's running line at start-up and
// to the main window's busy status on a rescan.

#include <cstdint>
#include <functional>
#include <string>

#include "DriveTable.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {

// What the engine start needs of the program around it. Every member may be
// left empty.
struct EngineStartHost {
  // Debug mode: no pauses, no message when no recorder is found.
  bool debugMode = false;
  // The splash window's running line (start-up only).
  std::function<void(const std::string& text)> showSplashLine;
  // Lets the user interface run for a nominal time. Unset: the event loop
  // runs for the time scaled by the clock.
  std::function<void(int nominalMs)> letEventsRun;
  // Whether Caps Lock is held, which asks for a direct drive-access layer.
  // Unset: the key state as the program can read it.
  std::function<bool()> capsLockHeld;
  // The utility library's OSType. Unset: the library's answer.
  std::function<int()> osType;
  // The folder of the engine libraries; empty: the program's own.
  std::string engineFolder;
};

// Texts of the start.
inline constexpr char kEngineLoadingText[] = "Bezig met laden Qz Engine...";
inline constexpr char kBusScanText[] = "Bussen worden gescand...";
inline constexpr char kEngineNotLoadedMessage[] =
    "De Qz-engine is niet correct geladen. Dit komt waarschijnlijk doordat een aantal vereiste "
    "DLL's ontbreekt of beschadigd is. Probeer de toepassing opnieuw te installeren.";
inline constexpr char kAccessLayerMessage[] =
    "De QzHelper-service en WinASPI zijn niet correct geladen. Eén van beide is nodig voor "
    "communicatie met de stations. Probeer de toepassing opnieuw te installeren.";
inline constexpr char kNoRecordersMessage[] =
    "Er zijn geen compatibele recorders gevonden op deze computer.";

// The drive-access layer to ask for: QzHelper (2), or with Caps Lock held
// WinASPI (3) on the old Windows families (OSType 1000 or less) and SPTI
// through the engine (86) otherwise.
std::int32_t ChooseAccessMode(bool capsLockHeld, int osType);

// Starts the engine and rebuilds the table from the bus scan. True when the
// engine runs and the table is built, also when it is empty; false when the
// engine could not be started (it is then ended again, or never started).
// A failing question about one unit is reported and ends the scan there,
// keeping the drives found before it.
bool InitEngineAndScanBuses(qz::QzEngineClient& engine, DriveTable& table, bool rescan,
                            const EngineStartHost& host);

// Closes the program's engine handle and ends the engine.
void EndEngine(qz::QzEngineClient& engine, DriveTable& table);

// The program's engine client.
qz::QzEngineClient& ProgramEngine();

}  // namespace velto
