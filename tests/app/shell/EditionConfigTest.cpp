/*
 * Pins how the text values of an edition's table are read as switches, letters, numbers, names and
 * lists. Most cases change one key in a copy of this edition's table and ask the resulting object,
 * so an answer depends on that value alone. A key that is not there reads as empty text, and each
 * question has its own meaning for empty: the starter is then off, while DVD support is on.
 * Edition() gives the edition in force, which ScopedEditionForTesting replaces for as long as it
 * lives.
 */
#include "app/shell/EditionConfig.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

EditionConfig EditionWith(const std::string& key, const std::string& value) {
  // A copy, so the change stays with the object returned and this edition's own values are
  // untouched.
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table[key] = value;
  return EditionConfig(table);
}

// These are the values this edition ships with, so a deliberate change to its table has to be
// repeated here.
TEST(EditionConfig, HoldsThisEditionsValues) {
  const EditionConfig& edition = Edition();
  EXPECT_EQ(edition.Title(), "VeltoDVD 2.1");
  EXPECT_EQ(edition.ShortTitle(), "Velto");
  EXPECT_EQ(edition.Company(), "Tessary");
  EXPECT_TRUE(edition.TriesRobotics());
  EXPECT_TRUE(edition.RoboticsFailureAsksUser());
  EXPECT_FALSE(edition.RoboticsFailureEndsProgram());
  EXPECT_EQ(edition.MaxDrives(), 64);
  EXPECT_TRUE(edition.HasMp3Encoder());
  EXPECT_TRUE(edition.StarterOn());
  // Server jobs too: the recording server and the data job's sending to it.
  for (char kind : std::string("CSIDAVE")) EXPECT_TRUE(edition.OffersJobKind(kind)) << kind;
  EXPECT_FALSE(edition.OffersJobKind('J'));
  EXPECT_TRUE(edition.ManagesDvd());
  EXPECT_TRUE(edition.OffersVerify());
  // This edition designs and prints disc faces: its editor, printing and
  // robot labels are what the disc-face commands reach.
  EXPECT_TRUE(edition.OffersDiscFaces());
  EXPECT_TRUE(edition.OffersDiscFaceEditor());
  EXPECT_TRUE(edition.ProfessionalPackage());
  EXPECT_TRUE(edition.ProfessionalDefaults());
  EXPECT_TRUE(edition.InitialPassword().empty());
  EXPECT_FALSE(edition.InitialRestriction('C'));
  EXPECT_TRUE(edition.InitialAcceptedOsjCodes().empty());
  EXPECT_TRUE(edition.ManagesRecorderNamed("PLEXTOR PX-716A"));
  EXPECT_FALSE(edition.InternetSiteName().empty());
  EXPECT_FALSE(edition.InternetSiteLink().empty());
  EXPECT_EQ(edition.Value("CONF_NOSUCHKEY"), "");
}

// Robotics is tried when the text sorts after "0", not when its number is above zero. " 2" is
// refused because a blank sorts before the digits, while "02" is tried because it is "0" with more
// behind it. What happens on failure needs exactly "2" or "3".
TEST(EditionConfig, ComparesValuesAsText) {
  const struct {
    const char* robo;
    bool tried, asks, ends;
  } robotics[] = {
      {"0", false, false, false}, {"1", true, false, false}, {"2", true, true, false},
      {"3", true, false, true},   {"", false, false, false}, {" 2", false, false, false},
      {"02", true, false, false},  // sorts after "0", but is neither "2" nor "3"
  };
  for (const auto& c : robotics) {
    EditionConfig edition = EditionWith("CONF_ROBO", c.robo);
    // The quotes make an empty value and a leading blank visible in the failure text.
    EXPECT_EQ(edition.TriesRobotics(), c.tried) << '"' << c.robo << '"';
    EXPECT_EQ(edition.RoboticsFailureAsksUser(), c.asks) << '"' << c.robo << '"';
    EXPECT_EQ(edition.RoboticsFailureEndsProgram(), c.ends) << '"' << c.robo << '"';
  }
  EXPECT_FALSE(EditionWith("CONF_STARTER", "0").StarterOn());
  EXPECT_FALSE(EditionWith("CONF_STARTER", "").StarterOn());
  EXPECT_TRUE(EditionWith("CONF_STARTER", "1").StarterOn());
  EXPECT_FALSE(EditionWith("CONF_RIPPER", "2").HasMp3Encoder());
  // Only "0" switches DVD off; empty leaves it on, the reverse of the starter above.
  EXPECT_FALSE(EditionWith("CONF_DVDR", "0").ManagesDvd());
  EXPECT_TRUE(EditionWith("CONF_DVDR", "").ManagesDvd());
  EXPECT_FALSE(EditionWith("CONF_VERIFY", "0").OffersVerify());
  EXPECT_TRUE(EditionWith("CONF_DISCFACE", "1").OffersDiscFaces());
  // Level "1" offers disc faces without the editor, and "2" offers both.
  EXPECT_FALSE(EditionWith("CONF_DISCFACE", "1").OffersDiscFaceEditor());
  EXPECT_TRUE(EditionWith("CONF_DISCFACE", "2").OffersDiscFaceEditor());
}

// Professional needs exactly "1" and basic exactly "0", while the professional defaults apply to
// everything but "0". The value "2" is thus neither package and still gets the defaults, so one
// question cannot be replaced by the negation of another.
TEST(EditionConfig, ReadsThePackageThreeWays) {
  const struct {
    const char* value;
    bool professional, basic, professionalDefaults;
  } cases[] = {
      {"1", true, false, true},
      {"0", false, true, false},
      {"2", false, false, true},
      {"", false, false, true},
  };
  for (const auto& c : cases) {
    EditionConfig edition = EditionWith("CONF_PROPACKAGE", c.value);
    EXPECT_EQ(edition.ProfessionalPackage(), c.professional) << c.value;
    EXPECT_EQ(edition.BasicPackage(), c.basic) << c.value;
    EXPECT_EQ(edition.ProfessionalDefaults(), c.professionalDefaults) << c.value;
  }
}

// A kind is offered when its letter occurs somewhere in the text; "x,E;j" offers E whatever stands
// around it. Only small j is there, so J is not offered.
TEST(EditionConfig, FindsLettersAnywhereCaseSensitively) {
  EditionConfig noJobs = EditionWith("CONF_JOBS", "");
  EXPECT_TRUE(noJobs.NoJobKinds());
  EXPECT_FALSE(noJobs.OffersJobKind('C'));
  EditionConfig someJobs = EditionWith("CONF_JOBS", "x,E;j");
  EXPECT_TRUE(someJobs.OffersJobKind('E'));
  EXPECT_FALSE(someJobs.OffersJobKind('J'));  // a small j is no J
  EXPECT_FALSE(someJobs.NoJobKinds());
  EditionConfig restricted = EditionWith("CONF_RESTRICTIONS", "AC");
  EXPECT_TRUE(restricted.InitialRestriction('C'));
  EXPECT_TRUE(restricted.InitialRestriction('A'));
  EXPECT_FALSE(restricted.InitialRestriction('E'));
}

// The number at the start counts: blanks around it are skipped and "12x" gives 12. Text without a
// number gives 0, negative values are raised to 0, and 9999999999 is held at the largest 32-bit
// value instead of wrapping round.
TEST(EditionConfig, ConvertsMaxDrivesNumerically) {
  const struct {
    const char* value;
    int drives;
  } cases[] = {{"64", 64},
               {"", 0},
               {" 8 ", 8},
               {"12x", 12},
               {"x", 0},
               {"-3", 0},
               {"9999999999", 2147483647}};
  for (const auto& c : cases)
    EXPECT_EQ(EditionWith("CONF_MAXDRIVES", c.value).MaxDrives(), c.drives) << c.value;
}

// The recorder's name is searched for inside the whole setting, not compared with its entries one
// by one, and capitals count. A shortened name is therefore accepted as well.
TEST(EditionConfig, ManagesOnlyTheNamedRecorders) {
  EditionConfig edition = EditionWith("CONF_ONLYDRIVES", "Plextor PX-716A|TEAC DV-W516GB");
  EXPECT_TRUE(edition.ManagesRecorderNamed("Plextor PX-716A"));
  EXPECT_TRUE(edition.ManagesRecorderNamed("TEAC DV-W516GB"));
  EXPECT_TRUE(edition.ManagesRecorderNamed("PX-716"));  // occurring anywhere is enough
  EXPECT_FALSE(edition.ManagesRecorderNamed("PLEXTOR PX-716A"));
  EXPECT_FALSE(edition.ManagesRecorderNamed("Pioneer DVR-111"));
}

// Codes may be parted by bars, commas or line ends, and empty pieces are dropped, so "456789||"
// adds one code. The web link is split at bars only, which lets it keep its own comma; a third
// piece is ignored and a missing second one reads as empty.
TEST(EditionConfig, SplitsMediaCodesAndTheWebLink) {
  EditionConfig codes = EditionWith("CONF_RESTRICTEDOSJ", "123456|234567,345678\r\n456789||");
  EXPECT_EQ(codes.InitialAcceptedOsjCodes(),
            (std::vector<std::string>{"123456", "234567", "345678", "456789"}));
  EditionConfig site = EditionWith("CONF_INTERNETSITES", "Tessary|https://x.example/a,b|extra");
  EXPECT_EQ(site.InternetSiteName(), "Tessary");
  EXPECT_EQ(site.InternetSiteLink(), "https://x.example/a,b");
  EditionConfig bare = EditionWith("CONF_INTERNETSITES", "Tessary");
  EXPECT_EQ(bare.InternetSiteName(), "Tessary");
  EXPECT_EQ(bare.InternetSiteLink(), "");
}

TEST(EditionConfig, ATestCanRunAsAnotherEdition) {
  {
    EditionConfig::Table table = EditionConfig::ThisEditionTable();
    table["CONF_TITLE"] = "Vivoz 1.0";
    // Has to be a named object: a temporary would end with this statement and put the former
    // edition back at once.
    ScopedEditionForTesting other(table);
    EXPECT_EQ(Edition().Title(), "Vivoz 1.0");
    {
      // Scopes nest, and each puts back the edition it found. With an empty table the title is
      // empty and the drive limit 0, not this edition's values.
      ScopedEditionForTesting bare({});
      EXPECT_EQ(Edition().Title(), "");
      EXPECT_EQ(Edition().MaxDrives(), 0);
    }
    EXPECT_EQ(Edition().Title(), "Vivoz 1.0");
  }
  EXPECT_EQ(Edition().Title(), "VeltoDVD 2.1");
}

}  // namespace
}  // namespace velto
