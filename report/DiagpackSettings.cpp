/*
 * Reads the program's configuration and reads and writes the customer's data, both as profile
 * files with sections and keys. One table of keys and member pointers drives loading and saving of
 * the contact texts, so both directions use the same names. The state is kept as a position in
 * StateList, and the Arranger choice has its own save function.
 */
#include "DiagpackSettings.h"

#include <cstdlib>
#include <sys/stat.h>

#include "SourceFiles.h"
#include "platform/win/Profile.h"

namespace velto::report {
namespace {

constexpr const char* kApp = "APP";
constexpr const char* kUser = "USER";
// Positions run from 0 to 9, for the titles and the addresses alike.
constexpr int kEmailEntries = 10;
constexpr std::size_t kReadChars = 99;
constexpr std::size_t kWriteChars = 249;

// Not the real addresses of anyone: an installation sets its own in
// DiagpkConfig.ini.
constexpr const char* kDefaultSupportAddress = "support@calvora.example";
constexpr const char* kDefaultWebSite = "https://www.calvora.example/";
constexpr const char* kDefaultSupportPage = "https://www.calvora.example/support";
constexpr const char* kDefaultManuals = "https://www.calvora.example/manuals";

// The fallback stands in for a missing key, and the result is cut to maxChars in either case.
std::string Read(const std::string& path, const char* section, const std::string& key,
                 std::size_t maxChars, const std::string& fallback = {}) {
  return CutText(win::ReadProfileString(path, section, key, fallback), maxChars);
}

// Ties a key to the ContactData member it fills. A new contact text needs just one row in the
// table below to be both loaded and saved.
struct UserField {
  const char* key;
  std::string ContactData::*field;
};

// In the order they are saved.
const UserField kUserFields[] = {
    {"UserSerial", &ContactData::serialNumber}, {"UserEmail", &ContactData::email},
    {"UserFirstName", &ContactData::firstName}, {"UserCompany", &ContactData::company},
    {"UserLastName", &ContactData::lastName},   {"UserAddress", &ContactData::address},
    {"UserCity", &ContactData::city},           {"UserPostalCode", &ContactData::postalCode},
    {"UserCountry", &ContactData::country},     {"UserPhone", &ContactData::phone},
};

void Write(const std::string& path, const char* key, const std::string& value) {
  win::WritePrivateProfileString(kUser, key, CutText(value, kWriteChars).c_str(), path);
}

}  // namespace

// The address is looked up in the file at each call, so path must still name the configuration.
// Position 3 reads the key Email3; -1 or 10 gives an empty text without a read.
std::string DiagpackConfig::AddressAt(int position) const {
  if (position < 0 || position >= kEmailEntries) return {};
  return Read(path, kApp, "Email" + std::to_string(position), 149);
}

DiagpackConfig ReadDiagpackConfig(const std::string& path) {
  DiagpackConfig config;
  config.path = path;
  config.quietMode = static_cast<int>(win::GetPrivateProfileInt(kApp, "QuietMode", 0, path.c_str()));
  for (int k = 0; k < kEmailEntries; ++k) {
    // For k = 3 the key is EmailTitle3. Empty titles are left out of the list.
    const std::string title = Read(path, kApp, Format("%s%i", "EmailTitle", k), 99);
    if (!title.empty()) config.emailTitles.push_back(title);
  }
  config.defaultSupportAddress = Read(path, kApp, "SupportAddress", 149, kDefaultSupportAddress);
  config.webSiteLink = Read(path, kApp, "WebSiteLink", 259, kDefaultWebSite);
  config.supportLink = Read(path, kApp, "SupportLink", 259, kDefaultSupportPage);
  config.manualsLink = Read(path, kApp, "ManualsLink", 259, kDefaultManuals);
  return config;
}

std::string UserInfoPath() {
  std::string folder;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A variable that is set but empty counts as unset. With HOME as /home/u and no XDG_CONFIG_HOME,
  // the result is /home/u/.config/Diagpack/CalvoraDiagpk.ini.
  if (configHome && *configHome)
    folder = configHome;
  else
    folder = std::string(home && *home ? home : ".") + "/.config";
  ::mkdir(folder.c_str(), 0700);
  // The parent is made first because mkdir creates just one level. On later runs both calls find
  // their folder present and change nothing.
  folder += "/Diagpack";
  ::mkdir(folder.c_str(), 0700);
  return folder + "/CalvoraDiagpk.ini";
}

UserInfo ReadUserInfo(const std::string& path) {
  UserInfo info;
  // A key missing from the file leaves its field empty, so a first run yields blank contact data.
  for (const UserField& field : kUserFields)
    info.contact.*field.field = Read(path, kUser, field.key, kReadChars);
  info.stateIndex = static_cast<int>(win::GetPrivateProfileInt(kUser, "UserState", 0, path));
  // Just the value 1 ticks the choice; a missing key or another number leaves it off.
  info.arranger = win::GetPrivateProfileInt(kUser, "UserArranger", 0, path) == 1;
  info.emailPosition =
      static_cast<int>(win::GetPrivateProfileInt(kUser, "UserCalvoraEmail", 0, path));
  return info;
}

void SaveUserInfo(const std::string& path, const UserInfo& info) {
  for (const UserField& field : kUserFields) {
    // Each field is its own write to the file, so the table's order is the order of the writes.
    Write(path, field.key, info.contact.*field.field);
    // The state follows the city, as the form shows them.
    if (std::string(field.key) == "UserCity")
      Write(path, "UserState", std::to_string(info.stateIndex));
  }
}

void SaveArrangerChoice(const std::string& path, bool arranger) {
  Write(path, "UserArranger", arranger ? "1" : "0");
}

const std::vector<std::string>& StateList() {
  // The saved UserState is an index into this list: 5 means CA. Inserting or reordering entries
  // would change the state that existing user files stand for. Entry 0 is two spaces, which trim
  // to an empty text.
  static const std::vector<std::string> kStates = {
      "  ", "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "GU", "HI", "IA",
      "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC",
      "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD",
      "TN", "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY", "Alberta", "British Columbia",
      "Manitoba", "New Brunswick", "Newfoundland", "Nova Scotia", "Nothwest Territories",
      "Nunavut", "Ontario", "Prince Edward Island", "Quebec", "Saskatchewan", "Yukon"};
  return kStates;
}

}  // namespace velto::report
