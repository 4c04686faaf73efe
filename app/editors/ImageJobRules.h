#pragma once
// The rules of an image job that need no window: which file names are track
// images and what the status line says of them, and how the record options
// of a track image map to the entries of the options dialog.

#include <optional>
#include <string>
#include <vector>

namespace velto {

struct JobRecord;

inline constexpr char kTrackImageWord[] = "Trackbeeld";

// ".ISO Trackbeeld" for a name ending in ".iso" (any case), likewise ".ima",
// ".img", ".udi" and ".image"; nothing for a whole-disc image.
std::optional<std::string> TrackImageStatus(const std::string& name);
// The status line describes a track image: the options apply.
bool StatusShowsTrackImage(const std::string& status);

// The entries of the options dialog.
const std::vector<std::string>& RecordTypeTexts();  // cmbRecType
const std::vector<std::string>& ImageTypeTexts();   // cmbImageType

struct ImageOptionsChoice {
  int recordType = 0;  // 0 disc at once closed, 1 not closed
  int imageType = 0;   // 0 Mode 1 / 2048, 1 Mode 2 XA / 2336, 2 Mode 2 XA / 2352
  bool postGapCheck = false;
};

// What the dialog shows for the record.
ImageOptionsChoice ImageOptionsOfRecord(const JobRecord& record);
// What OK stores: the record type for CD and DDCD alike, disc at once
// closed for DVD, mode and block size, the post-gap check.
void StoreImageOptions(const ImageOptionsChoice& choice, JobRecord& record);

}  // namespace velto
