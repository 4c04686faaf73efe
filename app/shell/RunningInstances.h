#pragma once
// Which other processes of the program run right now, and since when. Each
// process marks itself with a file "<process id>.run" in a shared folder and
// holds an exclusive lock on it while it lives; the file's modification time
// is the moment it started. The kernel drops the lock when a process ends,
// however it ends, so a mark without a lock is a leftover and is removed.
//
// The temporary-file clean-up at start uses this to spare the files of a
// program that is still running: every file such a program made was written
// after it started.

#include <filesystem>
#include <optional>
#include <string>

namespace velto {

// The folder of the marks: "instances" in the data folder.
std::string RunningInstancesFolder();

class InstanceMark {
public:
  // Marks this process as running in the folder (created when missing).
  // Held() tells whether it worked; without a mark the process is not seen
  // by the others, nothing else changes.
  explicit InstanceMark(std::string folder = RunningInstancesFolder());
  ~InstanceMark();
  InstanceMark(const InstanceMark&) = delete;
  InstanceMark& operator=(const InstanceMark&) = delete;

  bool Held() const { return fd_ >= 0; }

  // The start of the earliest other process that is still running (a
  // modification time), or nothing when no other one runs. Leftover marks
  // of ended processes are removed on the way.
  std::optional<std::filesystem::file_time_type> EarliestOtherStart() const;

private:
  std::string folder_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace velto
