#pragma once
// The settings under which a job runs with nobody at the screen: no
// confirmation, no result box, no pause between rounds, trays handled at
// once and every disc counted, with the temporary files in the given folder.

#include <filesystem>
#include <string>

#include "app/shell/AppSettings.h"

namespace velto::testing {

inline void UseQuietRunSettings(const std::string& tempFolder) {
  std::filesystem::create_directories(tempFolder);
  AppSettings& settings = Settings();
  settings.TempFolder = tempFolder;
  settings.ShowConfirmation = 0;
  settings.ShowResultBox = 0;
  settings.PauseAfterRound = 0;
  settings.RoundEndTrays = 1;
  settings.TrayCloseSeconds = 0;
  settings.CheckReadSpeed = 0;
  settings.CountOnlyGoodDiscs = 0;
}

}  // namespace velto::testing
