// A second process that asks the robots what the support report asks them:
// whether any unit answers, then the report's Robotic Information section,
// through the same printer channel as Diagpack. Tests run it beside a
// program whose robot is at work.
//   robotic_section [--rounds N] [--until FILE] [--pause MS]
// Asks N rounds (default 1), or round after round until FILE exists, with
// a pause of MS nominal milliseconds between rounds; prints the section of
// each round after a line "round N: connected" (or "... no unit answered").
// Exit code 0 when a unit answered in every round, 1 otherwise.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/Clock.h"
#include "report/PrinterChannel.h"
#include "report/RoboticInformation.h"

int main(int argc, char** argv) {
  int rounds = 1;
  int pauseMs = 0;
  std::string until;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--pause") pauseMs = std::max(0, std::atoi(argv[i + 1]));
    else if (option == "--until") until = argv[i + 1];
  }
  bool answered = true;
  for (int round = 1;; ++round) {
    velto::report::RoboticQueries queries(velto::report::SystemPrinters());
    const bool connected = queries.IsUnitConnected();
    std::string section;
    queries.WriteRoboticInformation(false, section);
    std::printf("round %d: %s\n%s", round, connected ? "connected" : "no unit answered", section.c_str());
    std::fflush(stdout);
    answered = answered && connected;
    const bool more = until.empty() ? round < rounds : !std::filesystem::exists(until);
    if (!more) break;
    velto::SleepNominalMs(pauseMs);
  }
  return answered ? 0 : 1;
}
