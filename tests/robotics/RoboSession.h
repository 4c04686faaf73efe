#pragma once
// A module started through its exports against the fake robot: the
// publisher chosen, its INI filled with the recorders' serials (so no
// dialog asks), and the driver's INI files in place.

#include <string>

#include "RoboTestSupport.h"
#include "robotics/Family.h"
#include "robotics/QzRobo.h"

namespace velto::testing {

constexpr const char* kTwoRecorders = "1004,1,121,0,G,VENDOR PUBLISHER\r\n1005,1,121,1,H,VENDOR PUBLISHER\r\n";

class RoboSession : public RoboTest {
protected:
  RoboSession();
  ~RoboSession() override;

  // The module INI of the data folder: the printer, the recorders' serials, no label-program question.
  void FillIni();
  // Fills the INI and chooses the publisher; false when the chooser did not take it.
  bool Choose();
  // Init with the recorder list; the number of recorders reported.
  int Start(const char* recorders = kTwoRecorders);
  std::string Ini(const char* key);
  void SetIni(const char* key, const char* value);
  // Runs events until the unit's moves are done (or aborted); the last answer.
  int WaitForMove(int unit);
  std::string Log();

  std::string printer;
  char map[1024] = {};
  char model[256] = {};
  char sets[16] = {};
};

}  // namespace velto::testing
