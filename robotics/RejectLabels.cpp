#include "RejectLabels.h"

#include <cstdint>

namespace velto::robo {
namespace {

struct LabelShape {
  std::size_t black;
  std::size_t colour;
  std::uint8_t format;  // byte 1 of the header and the trailer
  std::uint8_t mode;    // byte 2 of the header
};

LabelShape ShapeOf(int kind) {
  if (kind == 5 || kind == 7) return {9086, 29734, 0x08, 0x0E};
  if (kind == 4) return {72101, 76009, 0x07, 0x0E};
  return {78692, 120292, 0x05, 0x1E};
}

void Put24(std::string& job, std::size_t at, std::uint32_t value) {
  job[at] = static_cast<char>(value >> 16);
  job[at + 1] = static_cast<char>(value >> 8);
  job[at + 2] = static_cast<char>(value);
}

}  // namespace

std::string RejectLabel(int kind, bool colour) {
  const LabelShape shape = ShapeOf(kind);
  std::string job(colour ? shape.colour : shape.black, '\0');
  job[0] = 0x1B;
  job[1] = static_cast<char>(shape.format);
  job[2] = static_cast<char>(shape.mode);
  job[4] = colour ? 1 : 2;
  if (shape.format == 0x05) return job;
  // A reject label is a small mark: little ink of the cartridge it prints with.
  const std::size_t trailer = job.size() - 24;
  job[trailer] = 0x1B;
  job[trailer + 1] = static_cast<char>(shape.format);
  if (colour) {
    Put24(job, trailer + 4, 2000);
    Put24(job, trailer + 7, 2000);
    Put24(job, trailer + 10, 2000);
  } else {
    Put24(job, trailer + 13, 3000);
  }
  return job;
}

}  // namespace velto::robo
