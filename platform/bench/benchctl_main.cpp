/*
 * Passes the arguments after the program name to RunBenchCtl, whose result becomes the exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "BenchCtl.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velto::bench::RunBenchCtl(args, std::cout, std::cerr);
}
