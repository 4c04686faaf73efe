/*
 * Answers raw SCSI commands from the bench's model of a unit instead of from hardware.
 * RunScsiCommand checks the arguments and picks a handler by the first command byte. Handlers that
 * return data build a reply of fixed layout and pass it through Answer, which fits it to the
 * caller's buffer. Failures are stored in the unit as its last error, mostly through
 * RefuseCommand, and the return code says just that the drive refused. A later success doesn't
 * clear that error here.
 */
#include "ScsiCommands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/Faults.h"
#include "platform/bench/Trays.h"

namespace velto::qz {
namespace {

constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kInquiry = 0x12;
constexpr std::uint8_t kStartStopUnit = 0x1B;
constexpr std::uint8_t kGetConfiguration = 0x46;
constexpr std::uint8_t kReadDvdStructure = 0xAD;
constexpr int kSerialFeature = 0x0108;

int Refuse(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, int key, int asc, int ascq) {
  return RefuseCommand(unit, cdb, cdbLength, key, asc, ascq);
}

// SCSI text fields have a fixed width, are filled with spaces and carry no ending zero; longer
// text is cut.
void PutText(std::uint8_t* at, std::size_t width, const std::string& text) {
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), std::min(width, text.size()));
}

// Clears the caller's buffer before copying, so bytes past a short reply are 0. A small buffer
// gets the start of the reply, and having no buffer is still a success.
int Answer(std::uint8_t* data, int dataLength, const std::uint8_t* reply, std::size_t size) {
  if (!data || dataLength <= 0) return QZ_OK;
  std::memset(data, 0, static_cast<std::size_t>(dataLength));
  std::memcpy(data, reply, std::min(size, static_cast<std::size_t>(dataLength)));
  return QZ_OK;
}

int Inquiry(const bench::Unit& unit, std::uint8_t* data, int dataLength) {
  std::uint8_t reply[36] = {};
  // SCSI device types: 1 is a tape drive, 5 a CD or DVD drive.
  reply[0] = unit.deviceClass == QZ_DEVICE_TAPE ? 1 : 5;
  reply[1] = 0x80;  // removable medium
  // Counts the bytes that follow this one: 36 - 5 = 31.
  reply[4] = 31;
  PutText(reply + 8, 8, unit.vendor);
  PutText(reply + 16, 16, unit.product);
  PutText(reply + 32, 4, unit.firmware);
  return Answer(data, dataLength, reply, sizeof reply);
}

int SerialNumber(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, std::uint8_t* data,
                 int dataLength) {
  // The requested feature number, high byte first; 0x0108 is the one feature answered.
  const int feature = (cdb[2] << 8) | cdb[3];
  if (feature != kSerialFeature || unit.serialNumber.empty())
    return Refuse(unit, cdb, cdbLength, 0x05, 0x24, 0x00);
  std::uint8_t reply[100] = {};
  // At most 84 characters keep the reply within its array: 12 + 84 = 96 of 100 bytes.
  const std::size_t length = std::min<std::size_t>(unit.serialNumber.size(), 84);
  // Feature data comes in multiples of four. A serial number of 10 characters takes 12 bytes, the
  // last two spaces, and makes a total of 24.
  const std::size_t padded = (length + 3) / 4 * 4;
  const std::size_t total = 12 + padded;
  // The length field doesn't count its own four bytes, so a total of 24 is stored as 20.
  reply[3] = static_cast<std::uint8_t>(total - 4);
  reply[8] = kSerialFeature >> 8;
  reply[9] = kSerialFeature & 255;
  reply[10] = 0x03;  // persistent, current
  reply[11] = static_cast<std::uint8_t>(padded);
  std::memset(reply + 12, ' ', padded);
  std::memcpy(reply + 12, unit.serialNumber.data(), length);
  return Answer(data, dataLength, reply, total);
}

int DvdManufacturer(bench::BenchState& state, bench::Unit& unit, const std::uint8_t* cdb,
                    int cdbLength, std::uint8_t* data, int dataLength) {
  const bench::Disc* disc = bench::FindDisc(state, unit.tray.disc);
  if (!disc || unit.tray.open) return Refuse(unit, cdb, cdbLength, 0x02, 0x3A, 0x00);
  const bench::MediaInfo* media = bench::FindMedia(disc->mediaType);
  if (cdb[7] != 0x0E || !media || media->family != bench::MediaFamily::kDvd ||
      disc->dvdMediaId.size() < 12)
    return Refuse(unit, cdb, cdbLength, 0x05, 0x30, 0x02);
  std::uint8_t reply[64] = {};
  // The length field leaves out its own two bytes: 64 - 2 = 62.
  reply[1] = 62;
  // The 12-character id is stored as two halves of 6 bytes with a gap between them, at 21 and 29.
  // The size test above covers both copies.
  std::memcpy(reply + 21, disc->dvdMediaId.data(), 6);
  std::memcpy(reply + 29, disc->dvdMediaId.data() + 6, 6);
  return Answer(data, dataLength, reply, sizeof reply);
}

int StartStop(bench::BenchState& state, bench::Unit& unit, const std::uint8_t* cdb, int cdbLength) {
  if (bench::HasStateFault(unit, "tray")) {
    unit.hasLastError = true;
    unit.lastError = bench::MakeSense(kStartStopUnit, 0, 0x04, 0x53, 0x00);
    return QZ_ERR_DRIVE;
  }
  const std::int64_t now = Clock::Instance().NowMs();
  // Bit 0 is start and bit 1 is load/eject: 2 opens the tray and 3 closes it. 0 and 1 concern the
  // spindle and succeed without any effect.
  const int loadEject = cdb[4] & 3;
  if (loadEject == 2) bench::OpenTray(state, unit, now);
  if (loadEject == 3) bench::CloseTray(state, unit, now);
  (void)cdbLength;
  return QZ_OK;
}

}  // namespace

int RefuseCommand(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, int key, int asc,
                  int ascq) {
  bench::SenseData data = bench::MakeSense(cdb[0], 0, key, asc, ascq);
  // Zeros go in first, so that a 6-byte command isn't followed by bytes of something else.
  data.command.fill(0);
  std::memcpy(data.command.data(), cdb, static_cast<std::size_t>(std::min(cdbLength, 17)));
  unit.hasLastError = true;
  unit.lastError = data;
  return QZ_ERR_DRIVE;
}

int RunScsiCommand(bench::BenchState& state, bench::Unit& unit, const std::uint8_t* cdb,
                   int cdbLength, std::uint8_t* data, int dataLength, int direction) {
  // A null data pointer is accepted as long as the length is 0, for commands that move no data.
  if (!cdb || cdbLength < 6 || cdbLength > 16 || dataLength < 0 || (dataLength > 0 && !data))
    return QZ_ERR_ARGUMENT;
  (void)direction;
  const std::int64_t now = Clock::Instance().NowMs();
  switch (cdb[0]) {
    case kTestUnitReady: {
      const int readiness = bench::ReadinessAt(unit, now);
      if (readiness == bench::kReady) return QZ_OK;
      // Sense 02/04/01 means "becoming ready", so a caller can wait and ask again; 02/3A/00 below
      // means that no medium is present.
      if (readiness == bench::kBecomingReady) return Refuse(unit, cdb, cdbLength, 0x02, 0x04, 0x01);
      return Refuse(unit, cdb, cdbLength, 0x02, 0x3A, 0x00);
    }
    case kInquiry:
      return Inquiry(unit, data, dataLength);
    case kStartStopUnit:
      return StartStop(state, unit, cdb, cdbLength);
    case kGetConfiguration:
      return SerialNumber(unit, cdb, cdbLength, data, dataLength);
    case kReadDvdStructure:
      return DvdManufacturer(state, unit, cdb, cdbLength, data, dataLength);
    default:
      return Refuse(unit, cdb, cdbLength, 0x05, 0x20, 0x00);
  }
}

}  // namespace velto::qz
