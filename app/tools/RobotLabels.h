#pragma once
// Disc faces printed by a robot's own printer. The robot prints print
// images, never disc faces: a face is drawn with its merge values for the
// disc (copy, round) into the picture of a print image in the format of the
// connected unit, with the ink that picture takes, and that file is what
// the robot is handed. The same image can be saved as a ".prn" file
// ("Afdrukbeeld").

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DiscFaceData.h"
#include "common/RobotPrintImage.h"

class QImage;

namespace velto {

class RoboticsInterface;

// Dots per inch of a robot's label picture.
constexpr int kRobotLabelDpi = 150;
// The ink one ink takes to cover a whole disc, in the units of the robot's
// ink counters.
constexpr std::uint32_t kFullCoverageInk = 1000000;

// How the connected robot's printer takes its images.
struct RobotPrinterKind {
  robot::PrnFormat format = robot::PrnFormat::kTwoRecorder;
  int cartridge = 3;  // the cartridges installed: 1 colour, 2 black, 3 both
};
// From the robot's status; the two-recorder format with both cartridges
// when the robot does not answer.
RobotPrinterKind RobotPrinterKindOf(RoboticsInterface* robotics);

// The ink a picture takes per ink (yellow, magenta, cyan, black) with the
// cartridges installed: colour alone mixes black, black alone prints grey.
std::array<std::uint32_t, 4> PictureInk(const QImage& picture, int cartridge);

// The print image of a face for a disc: csvFolder is where a relative CSV
// path of a merge field is taken from; the layers that could not be drawn
// are added to skipped.
std::string DrawRobotPrintImage(const DiscFaceData& face, const std::string& csvFolder, int copy,
                                int round, const RobotPrinterKind& kind,
                                std::vector<std::string>* skipped = nullptr);

// Whether a label file is a disc face a robot cannot print as it is: not a
// print image or a label program's file, and readable as a disc face.
bool IsRobotDiscFace(const std::string& path);

// The file a robot prints for a label file: a disc face drawn into a new
// print image in the temporary folder; any other file as it is. Empty when
// the image cannot be written. Each call makes a file of its own, so a print
// the robot has queued keeps its picture; the oldest are removed.
std::string RobotPrintFile(const std::string& path, int copy, int round,
                           RoboticsInterface* robotics);

// Robo_CheckValidPrint for a label file: a disc face is checked as the
// print image the robot would be handed; the path stays the face's.
int CheckRobotLabelFile(RoboticsInterface* robotics, int unit, int mode, int robotSet,
                        std::string& path, const std::string& extra, int counter);

// Saves a disc face as a print image ("Afdrukbeeld"), the text as typed;
// false when it cannot be written.
bool SavePrintImage(const std::string& discFacePath, const DiscFaceData& face,
                    const std::string& target, RoboticsInterface* robotics);

}  // namespace velto
