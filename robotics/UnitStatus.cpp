#include "UnitStatus.h"

#include <cstring>

namespace velto::robo {
namespace {

// Where the fields of a block stand, by its size.
struct Layout {
  int firmwareSub;
  int firmware;
  int configuration;  // last opcode, error, state, tray and picker follow it
  int copy55;         // four bytes to RoboStatus 55-58
  int copy59;         // four bytes to RoboStatus 59-62 (-1: none)
  int copy53;         // two bytes to RoboStatus 53, 54 (-1: none)
  int copy52;         // one byte to RoboStatus 52 (-1: none)
  int engineFirmware; // -1: none
  int alignment;      // ten bytes to RoboStatus 63-72 (-1: none)
  int rMark;          // -1: none
  int kind;
};

constexpr Layout kLayout77 = {45, 46, 61, 37, -1, -1, -1, -1, -1, -1, 1};
constexpr Layout kLayout90 = {51, 52, 67, 37, 41, 45, 73, -1, -1, 87, 4};
constexpr Layout kLayout100 = {46, 47, 62, 33, 37, 41, 68, 45, 80, 97, 5};

const Layout& LayoutOf(std::size_t size) {
  if (size == 77) return kLayout77;
  if (size == 90) return kLayout90;
  return kLayout100;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool IsStatusCharacter(std::uint8_t c) { return c == 'I' || c == 'B' || c == 'C'; }

void FillRoboStatus(UnitStatus& s, const std::uint8_t* b, const Layout& l) {
  auto& r = s.robo;
  r.fill(0);
  r[0] = static_cast<std::uint8_t>(s.kind);
  r[1] = b[3];
  r[2] = b[4];
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t v = s.counters[i];
    for (int k = 0; k < 4; ++k) r[3 + 4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  if (l.engineFirmware >= 0) r[27] = b[l.engineFirmware];
  r[28] = b[l.firmwareSub];
  std::memcpy(&r[29], &b[l.firmware], 15);
  r[44] = 0;
  for (int i = 0; i < 6; ++i) r[46 + i] = b[l.configuration + i];
  if (l.copy52 >= 0) r[52] = b[l.copy52];
  if (l.copy53 >= 0) {
    r[53] = b[l.copy53];
    r[54] = b[l.copy53 + 1];
  }
  std::memcpy(&r[55], &b[l.copy55], 4);
  if (l.copy59 >= 0) std::memcpy(&r[59], &b[l.copy59], 4);
  if (l.alignment >= 0) std::memcpy(&r[63], &b[l.alignment], 10);
}

}  // namespace

std::uint8_t StatusBlockSum(const std::uint8_t* block, std::size_t size) {
  unsigned sum = 0;
  for (std::size_t i = 1; i + 2 < size; ++i) sum += block[i];
  return static_cast<std::uint8_t>(sum);
}

BlockCheck CheckStatusBlock(const std::uint8_t* block, std::size_t size, std::size_t largest) {
  if (size > largest || (size != 77 && size != 90 && size != 100)) return BlockCheck::WrongSize;
  const Layout& l = LayoutOf(size);
  if (block[0] != 0x01 || block[size - 1] != 0x04 || !IsStatusCharacter(block[l.configuration + 3]))
    return BlockCheck::BadFrame;
  if (StatusBlockSum(block, size) != block[size - 2]) return BlockCheck::BadSum;
  return BlockCheck::Good;
}

std::array<std::uint8_t, kWideBlockSize> WidenBlock(const std::uint8_t* b) {
  std::array<std::uint8_t, kWideBlockSize> w{};
  std::memcpy(&w[0], b, 41);
  std::memcpy(&w[47], b + 41, 26);
  std::memcpy(&w[74], b + 67, 8);
  w[88] = b[75];
  w[89] = b[76];
  return w;
}

UnitStatus DecodeStatusBlock(const std::uint8_t* b, std::size_t size) {
  UnitStatus s;
  const Layout& l = LayoutOf(size);
  s.blockSize = size;
  s.kind = l.kind;
  if (size == 100 && b[97] == 'R') s.kind = 7;
  s.cartridgeCode = b[3];
  s.inkLow = b[4];
  for (int i = 0; i < 6; ++i) s.counters[i] = BigEndian32(b + 5 + 4 * i);
  if (l.engineFirmware >= 0) s.engineFirmware = b[l.engineFirmware];
  s.firmwareSub = b[l.firmwareSub];
  s.firmware.assign(reinterpret_cast<const char*>(b + l.firmware), 15);
  s.firmware.resize(std::strlen(s.firmware.c_str()));
  s.configuration = static_cast<char>(b[l.configuration]);
  s.lastOpcode = b[l.configuration + 1];
  s.error = b[l.configuration + 2];
  s.state = static_cast<char>(b[l.configuration + 3]);
  s.tray = static_cast<char>(b[l.configuration + 4]);
  s.picker = static_cast<char>(b[l.configuration + 5]);
  s.rMark = l.rMark >= 0 && b[l.rMark] == 'R';
  if (size == 90) s.duo = b[2] == 'B';
  FillRoboStatus(s, b, l);
  if (size == 77) {
    s.wide = WidenBlock(b);
  } else if (size == 90) {
    std::memcpy(s.wide.data(), b, 90);
  }
  return s;
}

bool ExtendedBlockValid(const std::uint8_t* b, std::size_t size) {
  if (size != kExtendedBlockSize || b[0] != 0x01 || b[270] != 0x04) return false;
  const unsigned length = (unsigned{b[1]} << 8) | b[2];
  if (length > 270 || length < 2) return false;
  const unsigned last = length - 1 < 268 ? length - 1 : 268;
  unsigned sum = 0;
  for (unsigned i = 1; i <= last; ++i) sum += b[i];
  return static_cast<std::uint8_t>(sum) == b[269];
}

std::optional<ManufacturingData> ReadManufacturingData(const std::uint8_t* b) {
  unsigned sum = 0;
  for (int i = 5; i <= 38; ++i) sum += b[i];
  if (static_cast<std::uint8_t>(sum) != b[39]) return std::nullopt;
  auto field = [&](int at) {
    std::string text(reinterpret_cast<const char*>(b + at), 10);
    text.resize(std::strlen(text.c_str()));
    return text;
  };
  return ManufacturingData{field(6), field(17), field(28)};
}

}  // namespace velto::robo
