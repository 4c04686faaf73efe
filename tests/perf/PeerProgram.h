#pragma once
// A benchmark's peer: an outside program (ffmpeg, lame) run on the same
// data, and timed, so that the engine's time can be printed beside it.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace velto::perf {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the program (found on the PATH) with its arguments and waits for it:
// its seconds, or -1 when it could not run or failed.
inline double RunPeerSeconds(std::vector<std::string> arguments) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? SecondsSince(begin) : -1;
}

}  // namespace velto::perf
