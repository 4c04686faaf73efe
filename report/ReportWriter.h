#pragma once
// The support report: one plain text file telling support staff who the
// customer is, what is installed, what the robots say about themselves and
// what the machine looks like, in fixed sections and line forms that support
// staff read and parse.

#include <functional>
#include <string>
#include <vector>

#include "PrinterChannel.h"
#include "SoftwareVersions.h"
#include "SourceFiles.h"

namespace velto::report {

// What the customer typed into the dialog.
struct ContactData {
  std::string firstName;
  std::string lastName;
  std::string company;
  std::string email;
  std::string address;
  std::string city;
  std::string state;  // the state list's text, empty when none is chosen
  std::string postalCode;
  std::string country;
  std::string phone;
  std::string serialNumber;
  std::string representative;
  std::string problem;
};

// Where the report's facts come from; the machine's own by default.
struct ReportSources {
  SystemRoot root;
  ProductFolders folders;
  FileVersionReader version;
  PrinterChannel* printers = nullptr;
  std::vector<std::string> applicationFolders;
  std::string diskFolder = ".";
  std::function<bool()> isAdministrator;
};

// What the archive step and the mail need to know after a report.
struct ReportOutcome {
  bool mainApplicationFound = false;
  bool sdkEdition = false;
  bool networkEdition = false;
  bool backupPluginFound = false;
  std::string product;  // the model of the last robot unit that answered
};

// The report's text, with "\n" line ends.
std::string ComposeReport(const ContactData& contact, bool arranger, const ReportSources& sources,
                          ReportOutcome& outcome);

// Writes the report to path with CR LF line ends, as support's tools expect;
// false when the file cannot be written.
bool WriteReport(const std::string& path, const ContactData& contact, bool arranger,
                 const ReportSources& sources, ReportOutcome& outcome);

// The machine's sources, the program's folder beside.
ReportSources MachineSources(const std::string& programFolder);

}  // namespace velto::report
