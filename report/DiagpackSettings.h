#pragma once
// The report program's settings: DiagpkConfig.ini beside the program (read
// only: quiet mode, the support addresses, the links), and the customer's
// contact data, kept between runs in a file of his own.

#include <string>
#include <vector>

#include "ReportWriter.h"

namespace velto::report {

struct DiagpackConfig {
  std::string path;
  int quietMode = 0;
  std::vector<std::string> emailTitles;  // the Email To list, in order
  std::string defaultSupportAddress;
  std::string webSiteLink;
  std::string supportLink;
  std::string manualsLink;

  // "Email" + position: the address for that list position (empty when none).
  std::string AddressAt(int position) const;
};

DiagpackConfig ReadDiagpackConfig(const std::string& path);

// The contact data and choices the dialog remembers.
struct UserInfo {
  ContactData contact;  // state stays empty; stateIndex tells it
  int stateIndex = 0;
  bool arranger = false;
  int emailPosition = 0;
};

// The customer's own file, in his configuration folder; the folder is made
// (private to him) when missing.
std::string UserInfoPath();
UserInfo ReadUserInfo(const std::string& path);
// Writes the contact fields and the state position; the Arranger choice is
// written by SaveArrangerChoice, as it depends on the step.
void SaveUserInfo(const std::string& path, const UserInfo& info);
void SaveArrangerChoice(const std::string& path, bool arranger);

// The state list, in its order; position 0 is blank.
const std::vector<std::string>& StateList();

}  // namespace velto::report
