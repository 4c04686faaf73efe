/*
 * Picks one of six print images linked into the module by unit kind and cartridge colour, and
 * returns its bytes as a string.
 */
#include "RejectLabels.h"

#include <cstddef>

namespace velto::robo {
namespace reject {
// Made when the modules are built (generator/MakeRejectLabels.cpp).
extern const unsigned char kPlusBlack[], kPlusColour[], kDuoBlack[], kDuoColour[], kPlainBlack[],
    kPlainColour[];
extern const std::size_t kPlusBlackSize, kPlusColourSize, kDuoBlackSize, kDuoColourSize,
    kPlainBlackSize, kPlainColourSize;
}  // namespace reject

namespace {

// The size is passed along because the bytes are binary: a zero byte inside them must not end the
// string.
std::string Job(const unsigned char* bytes, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

std::string RejectLabel(int kind, bool colour) {
  using namespace reject;
  if (kind == 5 || kind == 7)
    return colour ? Job(kPlusColour, kPlusColourSize) : Job(kPlusBlack, kPlusBlackSize);
  if (kind == 4) return colour ? Job(kDuoColour, kDuoColourSize) : Job(kDuoBlack, kDuoBlackSize);
  // A kind other than 4, 5 or 7 ends up here, so an unlisted kind gets a plain label, not an
  // error.
  return colour ? Job(kPlainColour, kPlainColourSize) : Job(kPlainBlack, kPlainBlackSize);
}

}  // namespace velto::robo
