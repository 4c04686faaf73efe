#pragma once
// Turning a data job into an image file instead of recording it: a track
// image (ISO or UDF) or a whole-disc image (Disc-Capsule, ".dcp"), and
// writing a finished image to a DLT tape unit as a DDP master, straight
// from an image file or from a data job through a temporary image. The
// steps are those the image builder window (frmBuildImage) runs on its
// timer: build (make the engine's image, fill it through the scanner, start
// the save), progress (one engine poll a second until the save ends) and
// tape. Messages go through the program's message box; the window gives the
// progress bar and the file label.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "app/shell/FreeSpace.h"

namespace velto {

// What the builder is asked to do.
enum BuildImageMode : int {
  BuildTrackImage = 1,
  BuildDiscImage = 2,
  BuildServerImage = 3,  // a whole-disc image for a server folder
  TapeFromImageFile = 11,
  TapeFromDataJob = 12,  // built through a temporary track image
};

// The medium an image is built for (frmBuildImageType's choice).
enum ImageMediaKind : int { MediaCd = 1, MediaDvd = 2, MediaBd = 3 };

// Writes the image file to the tape unit as a DDP master, over the window
// whose progress bar it may use; true when written.
using DdpTapeWriter =
    std::function<bool(QWidget* window, std::int32_t tapeUnit, const std::string& file)>;

struct BuildImageArguments {
  int mode = BuildTrackImage;
  int mediaKind = MediaCd;
  int slot = 0;  // the data job (not used for an image file to tape)
  std::string file;
  std::string caption;
  std::int32_t tapeUnit = -1;
  DdpTapeWriter writeDdpTape;  // modes 11 and 12
};

// The disc type whose write-mode rules an image follows: CD-R for CD, BD-R
// for BD, DVD-R for anything else.
std::int32_t ImageMediaTypeCode(int mediaKind);
// The write-mode bit that names that medium to the engine, so that a saved
// whole-disc image is described on the medium chosen, not on the smallest
// that holds it.
std::int32_t ImageMediaMode(int mediaKind);
bool IsWholeDiscImageMode(int mode);
bool IsTapeMode(int mode);
// "Disc-Capsule" for whole-disc images, else "Trackbeeld".
std::string ImageKindText(int mode);
// "Trackbeeld: 1,00MB van 2,00MB".
std::string ImageProgressText(int mode, std::int32_t done, std::int32_t total);
// The free space an image needs: twice its estimate, in kilobytes.
std::int64_t ImageSpaceNeededKB(std::int32_t estimateSectors);
// The temporary image of a data job written to tape: "~QzJ<slot>Cp.dcp" in
// the temporary folder.
std::string TapeImagePath(int slot);

// What the steps need of the window around them.
struct ImageBuildView {
  // DrawProgress on the window's bar.
  std::function<void(int value, std::int32_t total, const std::string& caption)> drawProgress;
  // The file label, when the file changes (a new temporary folder).
  std::function<void(const std::string& file)> showFile;
  // Free kilobytes on the file system that holds a path. Unset: the
  // utility library's measure.
  VolumeFreeKBFunction volumeFreeKB;
};

class ImageBuild {
public:
  enum class Next { Close, Progress, Tape };

  ImageBuild(BuildImageArguments arguments, ImageBuildView view);
  ~ImageBuild();
  ImageBuild(const ImageBuild&) = delete;
  ImageBuild& operator=(const ImageBuild&) = delete;

  // An image file goes to tape at once; every other mode builds first.
  bool StartsWithTape() const { return arguments_.mode == TapeFromImageFile; }
  // The build phase: the job's entries checked, the space tested, the
  // engine's image made and filled, its save started.
  Next Build();
  // One progress tick; cancel passes the user's request to the engine.
  Next Progress(bool cancel);
  // The tape phase.
  void WriteTape(QWidget* window);
  // The end, however it came: an image still open is stopped and closed,
  // the temporary image of a data job written to tape is deleted.
  void Finish();

  // 0 failed or cancelled; otherwise the mode, or 1 after tape writing.
  int Result() const { return result_; }
  const std::string& File() const { return arguments_.file; }
  const BuildImageArguments& Arguments() const { return arguments_; }

private:
  bool EntriesPresent();
  bool HasSpace();
  bool MakeImage();
  bool FillImage();
  bool StartSave();
  Next Ended(std::int32_t running, std::int32_t total);
  Next Fail();
  void CloseImage();
  void Draw(int value, std::int32_t total, const std::string& caption) const;
  std::int32_t WriteMode() const;

  BuildImageArguments arguments_;
  ImageBuildView view_;
  std::int32_t engineHandle_ = 0;
  std::int32_t image_ = -1;  // the image made by this build, -1 none
  int result_ = 0;
};

}  // namespace velto
