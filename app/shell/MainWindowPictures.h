#pragma once
// The main window's pictures: the toolbar buttons (keyed like the buttons,
// from the icon theme), the status bar's LED and the drive list's drive
// pictures (drawn).
// A QGuiApplication must exist.

#include "ImageList.h"

namespace velto {

// Keys of the LED pictures of status panel 1.
inline constexpr char kLedRunning[] = "btbRunning";
inline constexpr char kLedIdle[] = "btbIdle";
inline constexpr char kLedBusy[] = "btbBusy";

// imlMainToolBar: one picture per toolbar button, keyed by the button's key.
ImageList MainToolbarPictures();
// imlLed: the running, idle and busy LED.
ImageList LedPictures();

// The drive lists' pictures as designed, before the window adds the
// combined ones: pictures 1-6 mark a drive's part in a job (reader,
// recorder, both; of the active job, then of another job), the rest are
// the drive kinds (reader, CD-R, CD-RW, DVD-R, DVD-RW). The small list has
// each kind twice, the second for a drive on the same bus as the drive
// listed before it.
constexpr int kJobMarkPictures = 6;
ImageList SmallDrivePictures();  // 16 pictures of 16 x 16
ImageList BigDrivePictures();    // 11 pictures of 32 x 32

// Appends, for each job mark i (outer) and each drive picture j from 7 to
// the list's last, the drive over the mark: 60 pictures for the small list,
// 30 for the big one.
void AddDriveJobPictures(ImageList& list);

}  // namespace velto
