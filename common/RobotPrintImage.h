#pragma once
// The print images of the simulated disc printers: what a robot's printer
// takes as a RAW document and puts on the disc. An image is a 32-byte header
// of one of four kinds, the label as a PNG picture, and (for the kinds that
// count their ink per print) a 24-byte ink trailer:
//
//   1B 08 0E  two-recorder units (100-byte status); 1B 08 again at bytes 8-9;
//             cartridge code at byte 4; trailer 1B 08 with the ink use
//   1B 07 0E  90-byte-status units; cartridge code at byte 4, capacities at
//             6-9 and 10-13; trailer 1B 07 with the ink use
//   1B 05 1E  77-byte-status units; everything in the header, no trailer
//   1B 06 0E  a plain image without ink data, no trailer
//
// The robotics modules read only header and trailer (ReadPrintInk); the
// bench keeps the picture as the printed disc's label. Pure routines.

#include <optional>
#include <string>
#include <string_view>

#include "RobotProtocol.h"

namespace velto::robot {

// A whole print image: header, picture, trailer.
std::string WritePrintImage(PrnFormat format, const PrintInk& ink, std::string_view picture);

// The kind of header an image begins with; nothing for other bytes.
std::optional<PrnFormat> PrintImageFormat(std::string_view image);

// The PNG picture between header and trailer; nothing when the image holds none.
std::optional<std::string_view> PrintImagePicture(std::string_view image);

// The format in which a unit takes its print images, by its RoboStatus kind
// (1 77-byte status, 4 90-byte, 5 and 7 100-byte).
PrnFormat PrintImageFormatForKind(int kind);

// What a listing tells of a label picture: its size in pixels and the text
// that was printed (the PNG text chunk kLabelTextKey).
constexpr const char* kLabelTextKey = "Label";
struct PictureFacts {
  int width = 0;
  int height = 0;
  std::string text;
};
std::optional<PictureFacts> ReadPictureFacts(std::string_view png);
// The picture with the text put in as an uncompressed UTF-8 text chunk
// right after its header chunk; a picture that is no PNG comes back as it is.
std::string WithPictureText(std::string_view png, const std::string& text);

}  // namespace velto::robot
