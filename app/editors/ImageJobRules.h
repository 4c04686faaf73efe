#pragma once
// The rules of an image job that need no window: which file names are track
// images and what the status line says of them, and how the record options
// of a track image map to the entries of the options dialog.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto {

struct JobRecord;

inline constexpr char kTrackImageWord[] = "Trackbeeld";

// ".ISO Trackbeeld" for a name ending in ".iso" (any case), likewise ".ima",
// ".img", ".udi" and ".image", with the file's size (when it has one) on a
// second line; nothing for a whole-disc image.
std::optional<std::string> TrackImageStatus(const std::string& name,
                                            std::optional<std::int64_t> bytes = std::nullopt);
// The status describes a track image: the options apply.
bool StatusShowsTrackImage(const std::string& status);
// The size of a file; nothing when the path names no readable file.
std::optional<std::int64_t> FileSizeOf(const std::string& path);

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
