#include "DriveRoots.h"

#include <cctype>
#include <cstdlib>

#include "common/DataFolder.h"

namespace velto {

std::string DriveRootFolder(char letter) {
  const auto character = static_cast<unsigned char>(letter);
  if (!std::isalpha(character)) return std::string();
  // The same folder the bench names; this library does not link the bench.
  const char* bench = std::getenv("VELTODVD_BENCH");
  std::string folder = bench && *bench ? std::string(bench) : DataPath("bench");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/mount/" + static_cast<char>(std::toupper(character)) + "/";
}

}  // namespace velto
