#pragma once
// The Tools menu's rescan ("&Bussen opnieuw scannen"): ends the engine,
// starts it again and rebuilds the drive table. Job records and disc
// explorers hold drive indices, so it runs only when no job window and no
// disc explorer is open; the robotics interface is ended first and started
// again on the new table.

#include <functional>

#include "EngineStart.h"

namespace velto {

class DriveTable;
class RoboticsSession;
class frmMain;

inline constexpr char kCloseJobsQuestion[] =
    "U moet alle taken sluiten voordat u deze actie kunt uitvoeren. Wilt u ze nu sluiten?";
inline constexpr char kCloseExplorersMessage[] =
    "U moet alle vensters Eigenschappen van Schijfverkenner en stations sluiten voordat u deze "
    "actie kunt uitvoeren.";

// What the rescan needs of the program around it. An empty member is skipped
// (no job windows, nothing to present, nothing to unload).
struct RescanHost {
  // The job windows open now.
  std::function<int()> openJobCount;
  // Closes every job window; each may ask to save and stay open.
  std::function<void()> closeAllJobs;
  // Empties the drive list before its drives go.
  std::function<void()> clearDriveList;
  // Presents the rebuilt table (ShowScannedDrives).
  std::function<void()> showScannedDrives;
  // Unloads the main window, which ends the program by its normal shut-down.
  std::function<void()> unloadMainWindow;
  // The robotics interface, when the program has one; it outlives the host.
  RoboticsSession* robotics = nullptr;
  EngineStartHost engineStart;
};

enum class RescanResult {
  Refused,       // a job window or disc explorer stayed open, or a rescan runs; nothing changed
  EngineFailed,  // the engine did not start again; the main window was unloaded
  Rescanned,
};

RescanResult RescanBuses(qz::QzEngineClient& engine, DriveTable& table, const RescanHost& host);

// Connects the main window's mnuToolsReScan to RescanBuses on the program's
// engine and drive table. Members the host leaves empty for the drive list,
// the presentation and the unload are filled in from the window.
void ConnectRescanCommand(frmMain& main, RescanHost host);

}  // namespace velto
