#pragma once
// The folder a benchmark that runs the program's own parts works in: the
// one given, else a new one under /tmp; the data folder and the bench lie in
// it, the clock runs at time scale 0 and windows stay offscreen.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/Clock.h"

namespace velto::perf {

// Empty when no folder could be made (the reason is printed).
inline std::string PrepareProgramFolder(const std::string& given, const char* name) {
  std::string folder = given;
  if (folder.empty()) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      return std::string();
    }
    folder = pattern;
  }
  std::filesystem::create_directories(folder + "/home");
  ::setenv("VELTODVD_HOME", (folder + "/home").c_str(), 1);
  ::setenv("VELTODVD_BENCH", (folder + "/bench").c_str(), 1);
  ::setenv("VELTODVD_TIME_SCALE", "0", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  SetTimeScaleForTesting(0);
  return folder;
}

// Waits until what was written on the folder's file system is on the disk
// (nothing to do on tmpfs): called outside a timed window, so that the
// kernel does not write one side's files back on the other side's time.
inline void FlushFileSystem(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

}  // namespace velto::perf
