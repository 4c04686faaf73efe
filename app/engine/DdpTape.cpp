/*
 * Finds a tape unit and writes a disc image to it as a sequence of labelled files. WriteDdpTape
 * hands over to a TapeWriter, whose Run opens the image, waits for the drive, prepares the tape
 * and then writes the head, the image data and the tail, in that order because a tape is written
 * front to back. The label and map routines only build blocks; Send is the one way a command
 * reaches the drive. Each stage from the preparation on returns a Step, and the first that is not
 * Done ends the run.
 */
#include "DdpTape.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "JobHooks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr int kTapeDeviceClass = 87;
constexpr int kUnitsLooked = 100;
constexpr std::int32_t kNoMoreUnits = -4;
constexpr int kProgressEvery = 64;  // blocks
// Travels in the total argument of the first drawProgress call, next to the value -1.
constexpr std::int32_t kBarColour = 0xFF8080;  // RGB(128, 128, 255) as 0x00BBGGRR
constexpr std::int32_t kFirstDataSector = 196608;
constexpr std::int32_t kControlStart = 193924;

constexpr char kRewindingText[] = "Bezig met terugspoelen van tape";
constexpr char kWritingText[] = "Bezig met schrijven van tape";
constexpr char kBadFileMessage[] = "Het bestand '%1' is ongeldig of beschadigd.";
constexpr char kNotReadyMessage[] = "Het station %1 is niet gereed.";
constexpr char kWrongTapeMessage[] = "Ongeldig type tape.";
constexpr char kWriteFailedMessage[] = "Fout tijdens schrijven naar tape.";

const char* const kFileNames[] = {"", "DDPID", "CONTROL.DAT", "MAIN.DAT"};

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// Cuts a long text as well as filling a short one, so the field keeps its width: "CONTROL.DAT" at
// width 17 gets 6 blanks.
std::string Padded(const std::string& text, std::size_t width) {
  return text.substr(0, width) + Blanks(width - std::min(width, text.size()));
}

// The width is a minimum: 7 at width 4 gives "0007", but a value with more digits is not cut and
// would lengthen its block, so values must fit their fields.
std::string Digits(long long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, value);
  return text;
}

// --- The commands ---

using Command = std::array<std::uint8_t, 6>;

enum class Direction : std::int32_t { None = 0, In = 1, Out = 2 };

// Every command here is 6 bytes long, hence the fixed 6. The data stays the caller's and must hold
// at least length bytes. Without a loaded engine the result is an error code, as for a failed
// command.
std::int32_t Send(std::int32_t unit, const Command& command, std::int32_t timeoutMs,
                  Direction direction = Direction::None, std::uint8_t* data = nullptr,
                  std::int32_t length = 0) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return QZ_ERR_FAILED;
  return engine->QzSendCommand(Drives().ProgramHandle, unit, 6, command.data(), length, data,
                               static_cast<std::int32_t>(direction), timeoutMs);
}

const Command kTestUnitReady = {0x00, 0, 0, 0, 0, 0};
const Command kAllowRemoval = {0x1E, 0, 0, 0, 0, 0};
const Command kRewind = {0x01, 0, 0, 0, 0, 0};
const Command kOneFilemark = {0x10, 0, 0, 0, 1, 0};
const Command kTwoFilemarks = {0x10, 0, 0, 0, 2, 0};
// Asks for the data compression page in 28 bytes: a 4-byte header, an 8-byte block descriptor and
// the 16-byte page. The byte offsets in PrepareTape rest on this layout.
const Command kModeSense = {0x1A, 0, 0x0F, 0, 0x1C, 0};
const Command kModeSelect = {0x15, 0x10, 0, 0, 0x1C, 0};
constexpr int kModeBytes = 28;

// The length goes in as three bytes, highest first: 32768 becomes 0x00, 0x80, 0x00. Byte 1 stays
// 0, which asks for variable-length writing, so each command makes one tape block of exactly this
// length.
Command WriteCommand(int length) {
  return {0x0A, 0, static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length), 0};
}

bool AcceptedDensity(int density) {
  return density == 24 || density == 25 || density == 128 || density == 129;
}

// One run of WriteDdpTape: the image open, the tape unit, the window.
class TapeWriter {
public:
  TapeWriter(const DdpTapeHost& host, std::int32_t unit, std::string path)
      : host_(host), unit_(unit), path_(std::move(path)) {}
  ~TapeWriter() {
    if (file_ >= 0) UtilityLibrary::Instance().CloseFileInSectors(file_);
  }

  bool Run();

private:
  // Stopped means that the user cancelled or has already been told the reason, so Run adds no
  // message. Failed makes Run show the general write error.
  enum class Step { Done, Failed, Stopped };

  bool OpenImage();
  bool WaitUntilReady();
  Step PrepareTape();
  Step WriteHead(const std::string& date);
  Step WriteImage();
  Step WriteTail(const std::string& date);
  // A command from the rewind on: false (reported) when it failed.
  bool Check(std::int32_t result) { return CheckEngineResult(result); }
  bool Block(const std::string& bytes);
  bool Filemarks(const Command& command) { return Check(Send(unit_, command, 100000)); }
  void Show(const std::string& text, int value = -1, std::int32_t total = 0) {
    if (host_.drawProgress) host_.drawProgress(value, total, text);
  }
  void BadFile() { ShowMessage(FormatText(kBadFileMessage, path_), MbIconExclamation); }
  // Returns false in every case so that Run can end with it. The command's own result is ignored,
  // as the run has already failed.
  bool CleanUp() {
    Send(unit_, kAllowRemoval, 100000);
    return false;
  }

  // Held by reference, so the host must outlive the writer.
  const DdpTapeHost& host_;
  std::int32_t unit_;
  std::string path_;
  std::int32_t file_ = -1;
  std::int32_t sectors_ = 0;
  int blocks_ = 0;
};

bool TapeWriter::OpenImage() {
  file_ = UtilityLibrary::Instance().OpenFileInSectors(path_, &sectors_);
  if (file_ >= 0) {
    blocks_ = DdpImageBlocks(sectors_);
    return true;
  }
  BadFile();
  return false;
}

bool TapeWriter::WaitUntilReady() {
  // Two failures in a row are needed before the user is asked, because a SCSI drive reports a
  // one-off condition, such as a changed tape, by failing a single command. Retry starts a new
  // pair; any other answer gives up.
  while (Send(unit_, kTestUnitReady, 200000) < 0 && Send(unit_, kTestUnitReady, 200000) < 0) {
    if (ShowMessage(FormatText(kNotReadyMessage, "DLT"), MbRetryCancel | MbIconExclamation) !=
        IdRetry)
      return false;
  }
  return true;
}

// Rewinds and checks the tape's type before anything is written on it: a
// tape of the wrong type is refused with its contents as they were. Then
// the tape is erased at its beginning and set to variable-length blocks
// without compression.
TapeWriter::Step TapeWriter::PrepareTape() {
  Show(std::string(kRewindingText) + "...");
  if (!Check(Send(unit_, kRewind, 200000))) return Step::Failed;
  std::uint8_t mode[kModeBytes] = {};
  if (!Check(Send(unit_, kModeSense, 10000, Direction::In, mode, kModeBytes))) return Step::Failed;
  if (!AcceptedDensity(mode[4])) {
    ShowMessage(kWrongTapeMessage, MbIconExclamation);
    return Step::Stopped;
  }
  if (!Filemarks(kOneFilemark) || !Check(Send(unit_, kRewind, 100000))) return Step::Failed;
  // Bytes 9 to 11, the block length, are left at 0 by the initialiser. That selects
  // variable-length blocks, which the tape needs because it mixes blocks of 80, 128 and 32768
  // bytes.
  std::uint8_t select[kModeBytes] = {0x00, 0x00, 0x10, mode[3]};
  std::memcpy(select + 4, mode + 4, 5);  // density, number of blocks, reserved
  select[12] = mode[12];
  select[13] = mode[13];
  select[14] = 0x40;  // compression off, compression capable
  std::memcpy(select + 15, mode + 15, kModeBytes - 15);
  if (!Check(Send(unit_, kModeSelect, 10000, Direction::Out, select, kModeBytes)) ||
      !Check(Send(unit_, kRewind, 100000)))
    return Step::Failed;
  return Step::Done;
}

bool TapeWriter::Block(const std::string& bytes) {
  GoEventsHook(0);
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return Check(Send(unit_, WriteCommand(static_cast<int>(data.size())), 100000, Direction::Out,
                    data.data(), static_cast<std::int32_t>(data.size())));
}

// A file is framed as header labels, filemark, contents, filemark, trailer labels, filemark. The
// && chain sends these in order and stops at the first failure. DDPID's trailer counts 3 blocks,
// the id block and two map entries, and CONTROL.DAT's counts 1. MAIN.DAT gets only its header
// here; WriteImage and WriteTail finish it.
TapeWriter::Step TapeWriter::WriteHead(const std::string& date) {
  const std::vector<std::uint8_t> control = DdpControlBlock(sectors_);
  const bool written =
      Block(Vol1Label()) && Block(Label1(false, DdpIdFile, date, 0)) &&
      Block(Label2(false, DdpIdFile)) && Filemarks(kOneFilemark) && Block(DdpIdBlock()) &&
      Block(DdpMapEntry(1, blocks_)) && Block(DdpMapEntry(2, blocks_)) &&
      Filemarks(kOneFilemark) && Block(Label1(true, DdpIdFile, date, 3)) &&
      Block(Label2(true, DdpIdFile)) && Filemarks(kOneFilemark) &&
      Block(Label1(false, ControlFile, date, 0)) && Block(Label2(false, ControlFile)) &&
      Filemarks(kOneFilemark) && Block(std::string(control.begin(), control.end())) &&
      Filemarks(kOneFilemark) && Block(Label1(true, ControlFile, date, 1)) &&
      Block(Label2(true, ControlFile)) && Filemarks(kOneFilemark) &&
      Block(Label1(false, MainFile, date, 0)) && Block(Label2(false, MainFile)) &&
      Filemarks(kOneFilemark);
  return written ? Step::Done : Step::Failed;
}

TapeWriter::Step TapeWriter::WriteImage() {
  // Shows sectors in whole blocks, so an image of 100 sectors, which takes 7 blocks, ends at 112.
  const auto progress = [this](int block) {
    Show(std::string(kWritingText) + " " + std::to_string(16LL * block) + " van " +
             std::to_string(16LL * blocks_),
         block, blocks_);
  };
  std::vector<std::uint8_t> data(kDdpDataBlockBytes);
  // The reads take no position and depend on following one another through the open file.
  // Cancelling is looked at between blocks and leaves MAIN.DAT without its trailer.
  for (int block = 0; block < blocks_; ++block) {
    GoEventsHook(0);
    if (host_.cancelled && host_.cancelled()) return Step::Stopped;
    // The buffer comes back zero-filled beyond the sectors read.
    if (UtilityLibrary::Instance().ReadFileInSectors(file_, data.data(), kDdpSectorsPerBlock) < 0) {
      BadFile();
      return Step::Stopped;
    }
    if (!Check(Send(unit_, WriteCommand(kDdpDataBlockBytes), 100000, Direction::Out, data.data(),
                    kDdpDataBlockBytes)))
      return Step::Failed;
    if (block % kProgressEvery == 0) progress(block);
  }
  progress(blocks_);
  return Step::Done;
}

TapeWriter::Step TapeWriter::WriteTail(const std::string& date) {
  // The trailer repeats the number of data blocks just written, and the double filemark ends the
  // recorded data.
  const bool written = Filemarks(kOneFilemark) && Block(Label1(true, MainFile, date, blocks_)) &&
                       Block(Label2(true, MainFile)) && Filemarks(kTwoFilemarks);
  return written ? Step::Done : Step::Failed;
}

bool TapeWriter::Run() {
  if (!OpenImage()) return false;
  if (!WaitUntilReady()) return false;
  Send(unit_, kAllowRemoval, 100000);
  Show("", -1, kBarColour);
  // Taken once, so that all labels carry the same date even when the writing passes midnight.
  const std::string date = DdpLabelDate(host_.today ? host_.today() : QDate::currentDate());
  Step step = PrepareTape();
  if (step == Step::Done) {
    Show(std::string(kWritingText) + "...");
    step = WriteHead(date);
  }
  if (step == Step::Done) step = WriteImage();
  if (step == Step::Done) step = WriteTail(date);
  if (step == Step::Failed) ShowMessage(kWriteFailedMessage, MbIconExclamation);
  if (step != Step::Done) return CleanUp();
  Show(std::string(kRewindingText) + "...");
  // The result is ignored: everything is on the tape by now, so a failed rewind does not undo the
  // success.
  Send(unit_, kRewind, 200000);
  Show("");
  return true;
}

}  // namespace

bool FindTapeUnit(std::int32_t& unit, std::string& description) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return false;
  for (int index = 0; index < kUnitsLooked; ++index) {
    const std::int32_t id = engine->QzUnitByIndex(index);
    // Only this code ends the search; any other negative id just skips its index. The outputs are
    // set only when a tape unit is found.
    if (id == kNoMoreUnits) return false;
    if (id < 0 || engine->QzUnitDeviceClass(id) != kTapeDeviceClass) continue;
    std::array<char, 64> name{};
    engine->QzUnitName(id, name.data());
    // Unsigned, so the shifts bring in no sign bits. An address of 0x01050000 gives "Host:1 ID:5".
    const auto address = static_cast<std::uint32_t>(engine->QzUnitAddress(id));
    unit = id;
    description = std::string(name.data(), strnlen(name.data(), name.size())) + " - " +
                  FormatText3("Host:%1 ID:%2", static_cast<int>((address >> 24) & 255),
                              static_cast<int>((address >> 16) & 255), "");
    return true;
  }
  return false;
}

// 5 February 2024, the 36th day, gives "024036".
std::string DdpLabelDate(const QDate& date) {
  return "0" + Digits(date.year() % 100, 2) + Digits(date.dayOfYear(), 3);
}

// 33 sectors give (33 + 15) / 16 = 3 blocks, the last one holding a single sector.
int DdpImageBlocks(std::int32_t sectors) {
  return (sectors + kDdpSectorsPerBlock - 1) / kDdpSectorsPerBlock;
}

std::string Vol1Label() {
  return "VOL1" + std::string("NOTSET") + " " + Blanks(13) + Blanks(13) + Blanks(14) + Blanks(28) +
         "4";
}

// The field widths add up to kDdpLabelBytes, so a field that changes width must be made up for in
// another. The same holds for the other labels, and with kDdpIdBytes for the id block and the map
// entries.
std::string Label1(bool trailer, DdpTapeFile file, const std::string& date, int blockCount) {
  return std::string(trailer ? "EOF1" : "HDR1") + Padded(kFileNames[file], 17) + "DVD   " +
         "0001" + Digits(file, 4) + "0001" + "01" + date + date + " " +
         Digits(trailer ? blockCount : 0, 6) + Blanks(13) + Blanks(7);
}

std::string Label2(bool trailer, DdpTapeFile file) {
  const bool ddpId = file == DdpIdFile;
  return std::string(trailer ? "EOF2" : "HDR2") + "F" + (ddpId ? "00128" : "32768") +
         (ddpId ? "00128" : "02048") + Blanks(35) + "00" + Blanks(28);
}

std::string DdpIdBlock() {
  return "DDP 2.00" + Blanks(13) + Blanks(8) + Blanks(8) + " " + Padded("UNKNOWN", 48) + " " +
         "DV" + "1010IB00" + Blanks(2) + Blanks(29);
}

std::string DdpMapEntry(int entry, int imageBlocks) {
  const bool control = entry == 1;
  // Lengths are in sectors: 16 for the one control block, and 7 image blocks give "00000112".
  const long long length = control ? 16 : 16LL * imageBlocks;
  return std::string("VVVM") + (control ? "D2" : "D0") + Blanks(8) + Digits(length, 8) +
         Digits(control ? kControlStart : kFirstDataSector, 8) + Blanks(8) + "DV" + "0" + "0" +
         Blanks(12) + " " + Blanks(2) + Blanks(2) + Blanks(12) + "017" +
         Padded(kFileNames[control ? ControlFile : MainFile], 17) + Blanks(37);
}

// Bytes 4 to 7 hold the first data sector, 0x00030000, and bytes 8 to 11 the last one, highest
// byte first. An image of 1600 sectors ends at 196607 + 1600 = 198207, stored as 00 03 06 3F.
std::vector<std::uint8_t> DdpControlBlock(std::int32_t imageSectors) {
  std::vector<std::uint8_t> block(kDdpDataBlockBytes, 0);
  const std::uint8_t head[8] = {0x01, 0x02, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00};
  std::memcpy(block.data(), head, sizeof head);
  const auto last = static_cast<std::uint32_t>(kFirstDataSector - 1 + imageSectors);
  for (int i = 0; i < 4; ++i) block[8 + i] = static_cast<std::uint8_t>(last >> (24 - 8 * i));
  return block;
}

bool WriteDdpTape(const DdpTapeHost& host, std::int32_t unit, const std::string& path) {
  return TapeWriter(host, unit, path).Run();
}

}  // namespace velto
