/*
 * Derives the status text of a track image from its file name and size, and converts between a job
 * record's recording fields and the row numbers of the options dialog. The status text is also
 * read back to tell whether it describes a track image, so the writer and the reader of that text
 * must change together.
 */
#include "ImageJobRules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/shell/JobRecord.h"
#include "app/shell/SizeFormat.h"

namespace velto {
namespace {

constexpr std::int32_t kDiscAtOnceClosed = 3;
constexpr std::int32_t kModeOne = 1;
constexpr std::int32_t kModeTwoXa = 2;

struct ImageType {
  std::int32_t mode;
  std::uint32_t blockSize;
  const char* medium;  // "" when the entry serves CD alone
};

// The position in this table is the dialog's row number. ImageOptionsOfRecord returns these
// positions as fixed numbers, so reordering the rows means changing it too.
constexpr ImageType kImageTypes[] = {
    {kModeOne, 2048, "DVD"},
    {kModeTwoXa, 2336, "DDCD"},
    {kModeTwoXa, 2352, ""},
};

std::string ImageTypeText(const ImageType& type) {
  std::string text = "CD ";
  text += type.mode == kModeOne ? "Mode1" : "Mode2 XA";
  text += " (Blocking " + std::to_string(type.blockSize) + ")";
  if (*type.medium) text += std::string(" - ") + type.medium;
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

std::optional<std::string> TrackImageStatus(const std::string& name,
                                            std::optional<std::int64_t> bytes) {
  if (!IsTrackImageName(name)) return std::nullopt;
  // The ending includes its dot: "data.image" keeps six characters and gives ".IMAGE Trackbeeld";
  // the other endings have four.
  const std::size_t ending = EndsWith(Upper(name), ".IMAGE") ? 6 : 4;
  std::string status = Upper(name.substr(name.size() - ending)) + " " + kTrackImageWord;
  // Rounded up to whole kilobytes: 1 byte shows as 1 KB, and 2049 bytes as 3 KB.
  if (bytes) status += "\n" + FormatKB((*bytes + 1023) / 1024);
  return status;
}

bool StatusShowsTrackImage(const std::string& status) {
  // The size may follow on a second line, so just the first is tested. Without a line break the
  // whole text is.
  return EndsWith(status.substr(0, status.find('\n')), kTrackImageWord);
}

std::optional<std::int64_t> FileSizeOf(const std::string& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<std::int64_t>(bytes);
}

const std::vector<std::string>& RecordTypeTexts() {
  static const std::vector<std::string> texts = {
      "Disc at Once (DAO), Closed",
      "Disc at Once (DAO), Not Closed (Session at Once)",
  };
  return texts;
}

const std::vector<std::string>& ImageTypeTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> built;
    for (const ImageType& type : kImageTypes) built.push_back(ImageTypeText(type));
    return built;
  }();
  return texts;
}

ImageOptionsChoice ImageOptionsOfRecord(const JobRecord& record) {
  ImageOptionsChoice choice;
  // A record type other than 3 shows as not closed.
  choice.recordType = record.CdRecordType == kDiscAtOnceClosed ? 0 : 1;
  // Outside Mode 1, a block size other than 2336 shows as the 2352 row.
  if (record.CdMode == kModeOne)
    choice.imageType = 0;
  else
    choice.imageType = record.BlockSize == 2336 ? 1 : 2;
  choice.postGapCheck = record.PostGapCheck != 0;
  return choice;
}

void StoreImageOptions(const ImageOptionsChoice& choice, JobRecord& record) {
  // A combo box without a selection reports -1; clamping turns that into row 0 and keeps the table
  // index in range.
  const int imageType = std::clamp(choice.imageType, 0, 2);
  // Row 0 is stored as 3 and row 1 as 4, the reverse of the reading above.
  record.CdRecordType = std::clamp(choice.recordType, 0, 1) + kDiscAtOnceClosed;
  record.DdcdRecordType = record.CdRecordType;
  record.DvdRecordType = kDiscAtOnceClosed;
  record.PostGapCheck = choice.postGapCheck ? -1 : 0;
  record.CdMode = kImageTypes[imageType].mode;
  record.BlockSize = kImageTypes[imageType].blockSize;
}

}  // namespace velto
