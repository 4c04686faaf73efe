#pragma once
// benchctl: lists and changes the bench from a shell. The same state file
// the engine uses, so what benchctl shows is what the engine sees.

#include <iosfwd>
#include <string>
#include <vector>

namespace velto::bench {

// Runs one benchctl command line (without the program name); returns the
// exit code: 0 done, 1 refused or failed, 2 bad command line.
int RunBenchCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velto::bench
