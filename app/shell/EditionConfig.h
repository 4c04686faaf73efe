#pragma once
// The edition configuration: the one fixed table of text values that makes
// this build one edition of the product (titles, maker, robotics, job kinds,
// drive kinds, option tabs, first values of the restricted options). It is
// compiled in and never changes while the program runs. Every reader looks a
// key up by name and compares text, so another edition is made by changing
// the table alone.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class EditionConfig {
public:
  using Table = std::map<std::string, std::string, std::less<>>;

  // The values of this edition.
  static Table ThisEditionTable();

  EditionConfig();  // this edition
  explicit EditionConfig(Table values);

  // The text of a key; an absent key reads as the empty text.
  const std::string& Value(std::string_view key) const;
  // True when the capital letter occurs anywhere in the key's value.
  bool HasLetter(std::string_view key, char letter) const;
  bool Is(std::string_view key, std::string_view text) const { return Value(key) == text; }

  const std::string& Title() const { return Value("CONF_TITLE"); }
  const std::string& ShortTitle() const { return Value("CONF_SHORTTITLE"); }
  const std::string& Company() const { return Value("CONF_COMPANY"); }

  // Robotics is tried at start when the value sorts after "0"; what a failed
  // connection does depends on the exact value ("2" the user may stop the
  // program, "3" the program stops).
  bool TriesRobotics() const { return Value("CONF_ROBO") > "0"; }
  bool RoboticsFailureAsksUser() const { return Is("CONF_ROBO", "2"); }
  bool RoboticsFailureEndsProgram() const { return Is("CONF_ROBO", "3"); }

  // A recorder is managed as a recorder when the list is empty or its name
  // occurs anywhere in it.
  bool ManagesRecorderNamed(std::string_view driveName) const;
  // Recorders one job may use and that may record at the same time.
  int MaxDrives() const;

  bool HasMp3Encoder() const { return Is("CONF_RIPPER", "1"); }
  // Off for "0" and the empty text; "1" and "2" are treated alike.
  bool StarterOn() const { return Value("CONF_STARTER") > "0"; }

  // Job kinds: C copy, S stream, I image, D data, A audio, V Video CD,
  // E server, J Mixdeck live audio.
  bool OffersJobKind(char letter) const { return HasLetter("CONF_JOBS", letter); }
  bool NoJobKinds() const { return Value("CONF_JOBS").empty(); }

  bool ManagesDvd() const { return !Is("CONF_DVDR", "0"); }
  bool OffersVerify() const { return !Is("CONF_VERIFY", "0"); }
  bool OffersDiscFaces() const { return !Is("CONF_DISCFACE", "0"); }
  bool OffersDiscFaceEditor() const { return Is("CONF_DISCFACE", "2"); }

  // The package key is read three ways: "1" the professional package's
  // commands, "0" the basic package, anything but "0" the professional
  // first defaults of the settings.
  bool ProfessionalPackage() const { return Is("CONF_PROPACKAGE", "1"); }
  bool BasicPackage() const { return Is("CONF_PROPACKAGE", "0"); }
  bool ProfessionalDefaults() const { return !BasicPackage(); }

  // First values of the restricted options, used only for a new settings
  // record. The password is a secret: callers store a digest of it, never
  // the text, and never log or show it.
  const std::string& InitialPassword() const { return Value("CONF_PASSWORD"); }
  // C copy, E extract, A audio compilation.
  bool InitialRestriction(char letter) const { return HasLetter("CONF_RESTRICTIONS", letter); }
  // The accepted blank-disc media codes, cut into fields at "|", "," or CR.
  std::vector<std::string> InitialAcceptedOsjCodes() const;

  // The edition holds the wizard's picture (imgCONF_WIZARD, drawn by
  // EditionPictures): the wizard shows it as its web-link button.
  bool HoldsWizardPicture() const { return !Value("imgCONF_WIZARD").empty(); }

  // The configured web link: name and address, separated by "|".
  std::string InternetSiteName() const;
  std::string InternetSiteLink() const;
  // The Help menu's web links (the maker's home, its store, the tutorials
  // and the knowledge base); web addresses only.
  const std::string& HomeLink() const { return Value("CONF_LINK_HOME"); }
  const std::string& StoreLink() const { return Value("CONF_LINK_STORE"); }
  const std::string& TutorialsLink() const { return Value("CONF_LINK_TUTORIALS"); }
  const std::string& KnowledgeBaseLink() const { return Value("CONF_LINK_KNOWLEDGEBASE"); }

private:
  Table values_;
};

// The configuration the program runs with: this edition, unless a test has
// put another in place with ScopedEditionForTesting.
const EditionConfig& Edition();

// Lets a test run the program's code as another edition for its lifetime.
class ScopedEditionForTesting {
public:
  explicit ScopedEditionForTesting(EditionConfig::Table values);
  ~ScopedEditionForTesting();
  ScopedEditionForTesting(const ScopedEditionForTesting&) = delete;
  ScopedEditionForTesting& operator=(const ScopedEditionForTesting&) = delete;

private:
  EditionConfig config_;
  const EditionConfig* previous_;
};

}  // namespace velto
