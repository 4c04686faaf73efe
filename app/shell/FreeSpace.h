#pragma once
// The free-space text of a folder's file system, as shown beside folder
// boxes: "650,39MB vrij op /home".

#include <cstdint>
#include <functional>
#include <string>

namespace velto {

// Measures the free kilobytes of the file system that holds a path (the
// utility library's VolumeFreeKB).
using VolumeFreeKBFunction = std::function<std::int32_t(const std::string& path)>;

// What the measure answers for a network volume it cannot measure, and for a
// path that is no valid folder or file name.
constexpr std::int32_t kUnmeasurableNetworkVolumeKB = 1000000000;
constexpr std::int32_t kInvalidPathKB = -69;

// The name of the volume that holds the path: the mount point of its file
// system. A relative or empty path is taken from the current folder; a path
// that does not exist yet, from its nearest existing folder.
std::string VolumeName(const std::string& path);

std::string FreeSpaceText(const std::string& path, const VolumeFreeKBFunction& volumeFreeKB);
// The same, measured by the program's utility library.
std::string FreeSpaceText(const std::string& path);

}  // namespace velto
