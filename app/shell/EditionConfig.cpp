/*
 * Answers questions about the edition from one table of texts, working out numbers and lists from
 * the text at each call. Edition() returns a configuration built once from ThisEditionTable,
 * unless the pointer behind ActiveEdition names another. ScopedEditionForTesting sets that pointer
 * and puts the earlier one back when it ends, so nested scopes must end in reverse order.
 */
#include "EditionConfig.h"

#include <cmath>
#include <limits>

#include <utility>

#include "TextFields.h"

namespace velto {
namespace {

const EditionConfig*& ActiveEdition() {
  static const EditionConfig* active = nullptr;
  return active;
}

}  // namespace

EditionConfig::Table EditionConfig::ThisEditionTable() {
  return {
      {"CONF_TITLE", "VeltoDVD 2.1"},
      {"CONF_SHORTTITLE", "Velto"},
      {"CONF_COMPANY", "Tessary"},
      {"CONF_ROBO", "2"},
      {"CONF_ONLYDRIVES", ""},
      {"CONF_MAXDRIVES", "64"},
      {"CONF_RIPPER", "1"},
      {"CONF_STARTER", "2"},
      {"CONF_JOBS", "CSIDAVE"},
      {"CONF_DVDR", "1"},
      {"CONF_VERIFY", "1"},
      // Editor and printing: the disc-face windows are this edition's.
      {"CONF_DISCFACE", "2"},
      {"CONF_PROPACKAGE", "1"},
      {"CONF_PASSWORD", ""},
      {"CONF_RESTRICTIONS", ""},
      {"CONF_RESTRICTEDOSJ", ""},
      {"CONF_INTERNETSITES", "Tessary|https://www.tessary.example/veltodvd"},
      {"CONF_CONTACTPERSON", "Anne de Wit"},
      {"CONF_LINK_HOME", "https://www.tessary.example/"},
      {"CONF_LINK_STORE", "https://www.tessary.example/winkel"},
      {"CONF_LINK_TUTORIALS", "https://www.tessary.example/veltodvd/handleidingen"},
      {"CONF_LINK_KNOWLEDGEBASE", "https://www.tessary.example/kennisbank"},
      // No wizard picture: the wizard shows no web-link button.
      {"imgCONF_WIZARD", ""},
  };
}

EditionConfig::EditionConfig() : values_(ThisEditionTable()) {}

EditionConfig::EditionConfig(Table values) : values_(std::move(values)) {}

const std::string& EditionConfig::Value(std::string_view key) const {
  // A lasting empty text, because the function returns a reference and an absent key has no text
  // of its own to refer to.
  static const std::string empty;
  auto found = values_.find(key);
  return found == values_.end() ? empty : found->second;
}

bool EditionConfig::HasLetter(std::string_view key, char letter) const {
  return Value(key).find(letter) != std::string::npos;
}

bool EditionConfig::ManagesRecorderNamed(std::string_view driveName) const {
  const std::string& only = Value("CONF_ONLYDRIVES");
  // Looks for the drive name inside the list, not the reverse, so a name that is part of a longer
  // listed name also counts as managed.
  return only.empty() || only.find(driveName) != std::string::npos;
}

int EditionConfig::MaxDrives() const {
  double value = std::round(LeadingNumber(Value("CONF_MAXDRIVES")));
  // The limits are tested while the value is still a double, because converting one that does not
  // fit an int is undefined.
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < 0) return 0;
  return static_cast<int>(value);
}

std::vector<std::string> EditionConfig::InitialAcceptedOsjCodes() const {
  // Every "|", "," and CR ends a code, whichever the list uses; the LF of a
  // CR LF and empty fields are no codes.
  std::vector<std::string> codes;
  std::string code;
  // The added "|" ends the last code, so none is left over after the loop: "12,34\r\n56" gives 12,
  // 34 and 56.
  for (char c : Value("CONF_RESTRICTEDOSJ") + "|") {
    if (c == '|' || c == ',' || c == '\r') {
      // The exchange hands the code over and leaves an empty one for the next field.
      if (!code.empty()) codes.push_back(std::exchange(code, std::string()));
    } else if (c != '\n') {
      code += c;
    }
  }
  return codes;
}

std::string EditionConfig::InternetSiteName() const {
  const std::string& site = Value("CONF_INTERNETSITES");
  // Without a "|", find gives npos and the whole text is the name.
  return site.substr(0, site.find('|'));
}

std::string EditionConfig::InternetSiteLink() const {
  const std::string& site = Value("CONF_INTERNETSITES");
  auto bar = site.find('|');
  if (bar == std::string::npos) return std::string();
  auto end = site.find('|', bar + 1);
  // The link stops at a second "|" if there is one: "Name|link|more" gives "link".
  return site.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
}

const EditionConfig& Edition() {
  static const EditionConfig thisEdition;
  const EditionConfig* active = ActiveEdition();
  return active ? *active : thisEdition;
}

ScopedEditionForTesting::ScopedEditionForTesting(EditionConfig::Table values)
    : config_(std::move(values)), previous_(ActiveEdition()) {
  // The pointer leads into this object, which is why the class cannot be copied.
  ActiveEdition() = &config_;
}

ScopedEditionForTesting::~ScopedEditionForTesting() { ActiveEdition() = previous_; }

}  // namespace velto
