/*
 * Turns disc faces into print images for a robot's own printer and hands them on as files. For a
 * face, RobotPrintFile, CheckRobotLabelFile and SavePrintImage all reach DrawRobotPrintImage,
 * which paints it, counts the ink from the finished pixels and packs picture, ink and text
 * together. The format and cartridges come from RobotPrinterKindOf, which remembers the last
 * usable answer between calls. RobotPrintFile numbers its temporary files from one running
 * counter, so checks and prints use up the same series.
 */
#include "RobotLabels.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DiscFaceRender.h"
#include "app/engine/JobHooks.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/PathText.h"
#include "app/shell/TextTemplates.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

// The capacities a 90- or 77-byte-status unit's print image carries.
constexpr std::uint32_t kImageColourCapacity = 400000000;
constexpr std::uint32_t kImageBlackCapacity = 310000000;
constexpr std::uint32_t kLargestInkUse = 0xFFFFFF;  // 24 bits in the image
// Print images made for the robot that are kept: a print the robot has
// queued but not yet sent still finds its file.
constexpr int kKeptRobotPrintFiles = 16;

// Compares what follows the last dot, ignoring case: "face.v2.PRN" has the suffix "prn".
bool HasSuffix(const std::string& path, const char* suffix) {
  return QFileInfo(QString::fromStdString(path)).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

std::string PngBytes(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string RobotPrintFileName(int sequence) {
  return AddBackslash(Settings().TempFolder) + FormatText("~QzRobot%1.prn", sequence);
}

void LogSkippedLayers(const std::vector<std::string>& skipped) {
  // A picture that would not load leaves its layer out; the rest prints.
  for (const std::string& picture : skipped)
    LogJobEvent(0, LogDiscFacePrinting,
                FormatText("Het beeldbestand '%1' is niet gevonden of is ongeldig.", picture));
}

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

RobotPrinterKind RobotPrinterKindOf(RoboticsInterface* robotics) {
  // A robot that is printing gives no status: the last answer holds.
  static RobotPrinterKind last;
  unsigned char status[128] = {};
  int length = 0;
  int kind = 0;
  // The cartridge byte may sit at offset 3, so an answer of three bytes or fewer is not used.
  // Without a robot or a usable answer the remembered kind is returned unchanged.
  if (!robotics || robotics->Robo_GetRoboStatus(status, sizeof status, &length, &kind) != 1 ||
      length <= 3)
    return last;
  const bool plus = kind == robot::kStatusKindPlus || kind == robot::kStatusKindPlusR;
  // The one-recorder family tells a 90-byte unit with its R mark as kind 6.
  last.format = robot::PrintImageFormatForKind(kind == 6 ? robot::kStatusKindDuo : kind);
  const int cartridge = status[plus ? robot::kRsCartridge : 3];
  // Only 1 to 3 replace the remembered cartridge. A byte still zero from the buffer's
  // initialisation keeps the earlier value, even though the format has just been renewed.
  if (cartridge >= 1 && cartridge <= 3) last.cartridge = cartridge;
  return last;
}

// Adds up, pixel by pixel, how much of each ink is needed (0 to 1), then scales the sums to the
// robot's counter units. White adds nothing, so unprinted areas cost no ink.
std::array<std::uint32_t, 4> PictureInk(const QImage& picture, int cartridge) {
  std::array<double, 4> sum{};  // yellow, magenta, cyan, black
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const double r = qRed(line[x]) / 255.0, g = qGreen(line[x]) / 255.0, b = qBlue(line[x]) / 255.0;
      if (cartridge == 2) {
        sum[3] += 1 - (0.299 * r + 0.587 * g + 0.114 * b);
        continue;
      }
      // The grey part shared by the three colours goes to black, and the rest is rescaled to what
      // black leaves. Dark red (128, 0, 0) gives k = 0.498, full yellow and magenta, no cyan. With
      // the colour cartridge alone k stays 0 and cyan takes that 0.498 instead.
      const double k = cartridge == 1 ? 0 : 1 - std::max({r, g, b});
      // Pure black would divide by zero in the lines below, so it is counted here as black only.
      if (k >= 1) {
        sum[3] += 1;
        continue;
      }
      sum[0] += (1 - b - k) / (1 - k);
      sum[1] += (1 - g - k) / (1 - k);
      sum[2] += (1 - r - k) / (1 - k);
      sum[3] += k;
    }
  }
  // A whole disc covered by one ink takes kFullCoverageInk of it.
  const double disc = M_PI / 4 * image.width() * image.height();
  std::array<std::uint32_t, 4> use{};
  for (int i = 0; i < 4; ++i)
    use[i] = static_cast<std::uint32_t>(
        std::min<double>(kLargestInkUse, std::llround(sum[i] / std::max(1.0, disc) * kFullCoverageInk)));
  return use;
}

std::string DrawRobotPrintImage(const DiscFaceData& face, const std::string& csvFolder, int copy,
                                int round, const RobotPrinterKind& kind,
                                std::vector<std::string>* skipped) {
  const PrintPosition disc = ParsePrintPosition(Settings().PrintPosCrop);
  // The picture is the printable circle's box, the disc centre in its middle.
  const PrintPosition position{disc.inner, disc.outer, disc.outer / 2, disc.outer / 2};
  const DeviceScale scale{kRobotLabelDpi, kRobotLabelDpi};
  // At least one pixel, because a QImage with no width or height is null and cannot be painted on.
  const int side = std::max(1, scale.X(disc.outer));
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the picture before the ink
    // is counted and the PNG is made.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DiscFaceRenderOptions options;
    options.copy = copy;
    options.round = round;
    options.csvFolder = csvFolder;
    DrawDiscFace(painter, face, position, scale, options, skipped);
  }
  robot::PrintInk ink;
  ink.cartridge = kind.cartridge;
  ink.use = PictureInk(picture, kind.cartridge);
  // For the two-recorder format the capacities keep the defaults of PrintInk.
  if (kind.format != robot::PrnFormat::kTwoRecorder) {
    ink.colourCapacity = kImageColourCapacity;
    ink.blackCapacity = kImageBlackCapacity;
  }
  const std::string text = JoinLines(DiscFaceTextLines(face, copy, round, csvFolder));
  return robot::WritePrintImage(kind.format, ink, robot::WithPictureText(PngBytes(picture), text));
}

bool IsRobotDiscFace(const std::string& path) {
  if (path.empty() || HasSuffix(path, "prn") || HasSuffix(path, "std") || HasSuffix(path, "discus"))
    return false;
  // The face is read only to see whether it can be; callers that need its contents read the file
  // again.
  DiscFaceData face;
  return ReadDiscFaceFile(path, face, false) == DiscFaceRead::Ok;
}

std::string RobotPrintFile(const std::string& path, int copy, int round, RoboticsInterface* robotics) {
  DiscFaceData face;
  if (!IsRobotDiscFace(path) || ReadDiscFaceFile(path, face, false) != DiscFaceRead::Ok) return path;
  static int sequence = 0;
  ++sequence;
  std::error_code ignored;
  // Removes the file made sixteen calls ago: call 17 deletes number 1, leaving 2 to 17 once its
  // own is written. During the first sixteen calls the number is zero or below, normally no such
  // file exists, and the error is ignored.
  std::filesystem::remove(RobotPrintFileName(sequence - kKeptRobotPrintFiles), ignored);
  std::vector<std::string> skipped;
  const std::string image =
      DrawRobotPrintImage(face, FolderOf(path), copy, round, RobotPrinterKindOf(robotics), &skipped);
  LogSkippedLayers(skipped);
  const std::string file = RobotPrintFileName(sequence);
  return WriteFileAtomically(file, image, nullptr) ? file : std::string();
}

// Returns 0 without a robot or when the image cannot be written; otherwise the robot's own answer.
// Checking a face writes a new numbered file, so repeated checks also push out older print images.
int CheckRobotLabelFile(RoboticsInterface* robotics, int unit, int mode, int robotSet,
                        std::string& path, const std::string& extra, int counter) {
  if (!robotics) return 0;
  if (!IsRobotDiscFace(path)) return robotics->Robo_CheckValidPrint(unit, mode, robotSet, path, extra, counter);
  // A counter below 1 is drawn as copy 1. The image has its own variable so that the caller's path
  // goes on naming the face.
  std::string image = RobotPrintFile(path, std::max(1, counter), 1, robotics);
  if (image.empty()) return 0;
  return robotics->Robo_CheckValidPrint(unit, mode, robotSet, image, extra, counter);
}

// Draws the face as passed in; discFacePath only supplies the folder for relative CSV paths. With
// no robot answering, the format is the last one remembered, or the default.
bool SavePrintImage(const std::string& discFacePath, const DiscFaceData& face,
                    const std::string& target, RoboticsInterface* robotics) {
  std::vector<std::string> skipped;
  const std::string image =
      DrawRobotPrintImage(face, FolderOf(discFacePath), 0, 0, RobotPrinterKindOf(robotics), &skipped);
  LogSkippedLayers(skipped);
  return WriteFileAtomically(target, image, nullptr);
}

}  // namespace velto
