// Writes the Video CD template "Vcd.dta" to the path given.

#include <cstdio>
#include <vector>

#include "VcdTemplate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  // The image is complete in memory before the file is opened, because opening it for writing
  // empties an existing one.
  const std::vector<std::uint8_t> image = velto::qzsub::vcd::BuildVcdTemplate();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  // The close is tested first so that it happens even after a short write; buffered data may also
  // fail only at this point.
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
