/*
 * Tests which main window commands are hidden or disabled for a given set of edition settings. The
 * helpers copy this edition's table, overwrite chosen keys and build an EditionConfig from the
 * result, which MainWindowEditionHiding turns into hidden names, disabled names and a job list
 * flag. Most cases start from an edition that hides nothing and change one key, so that whatever
 * gets hidden is due to that key. The last test checks the fixed hiding, which takes no edition.
 */
#include "app/shell/MainWindowEditionHiding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

using Names = std::set<std::string>;

// With an empty list this yields the edition's own table unchanged, which ThisEditionHidesNothing
// relies on.
EditionConfig EditionWith(std::initializer_list<EditionConfig::Table::value_type> changes) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  for (const auto& [key, value] : changes) table[key] = value;
  return EditionConfig(table);
}

// An edition that offers everything the main window can hide.
EditionConfig FullEdition(std::initializer_list<EditionConfig::Table::value_type> changes = {}) {
  // The caller's changes are applied after the full values, so they win where a key occurs in
  // both.
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_PROPACKAGE"] = "1";
  table["CONF_DISCFACE"] = "2";
  table["CONF_STARTER"] = "1";
  table["CONF_JOBS"] = "CSIDAVE";
  table["CONF_DVDR"] = "1";
  for (const auto& [key, value] : changes) table[key] = value;
  return EditionConfig(table);
}

// Returns a set so that comparisons ignore order; repeated names collapse too. The list is copied
// into a local first, because the result it comes from is gone after that statement.
Names Hidden(const EditionConfig& edition) {
  const auto names = MainWindowEditionHiding(edition).hidden;
  return {names.begin(), names.end()};
}

TEST(MainWindowEditionHiding, AFullEditionHidesNothing) {
  const CommandHiding hiding = MainWindowEditionHiding(FullEdition());
  EXPECT_TRUE(hiding.hidden.empty());
  EXPECT_TRUE(hiding.disabled.empty());
  EXPECT_TRUE(hiding.jobListAllowed);
}

TEST(MainWindowEditionHiding, EachValueHidesItsCommands) {
  struct Case {
    const char* key;
    const char* value;
    Names hidden;
  } cases[] = {
      {"CONF_PROPACKAGE", "2", {"mnuFileLoadWS", "mnuFileSaveWS", "mnuFileSepWS"}},
      {"CONF_PROPACKAGE",
       "0",
       {"mnuFileLoadWS", "mnuFileSaveWS", "mnuFileSepWS", "mnuFilePause", "mnuFileBarMove",
        "mnuJobMoveUp", "mnuJobMoveDown", "mnuViewJobList", "mnuViewBarJobList",
        "mnuToolsCheckAddPostGap"}},
      {"CONF_DISCFACE",
       "0",
       {"mnuBarPrint", "mnuFilePrinterSetup", "mnuFilePrint", "mnuToolsDiscFaceEditor",
        "btbDiscFaceEditor"}},
      {"CONF_DISCFACE",
       "1",
       {"mnuToolsDiscFaceEditor", "btbDiscFaceEditor", "mnuFilePrinterSetup"}},
      {"CONF_STARTER", "0", {"mnuFileNew", "btbWizard", "btbSepNew"}},
      {"CONF_STARTER", "", {"mnuFileNew", "btbWizard", "btbSepNew"}},
      {"CONF_STARTER", "2", {}},
      {"CONF_JOBS",
       "CDA",
       {"mnuNewJob(1)", "btbStreamJob", "mnuNewJob(2)", "btbDCXJob", "mnuNewJob(5)", "btbVideoJob",
        "mnuNewJob(6)", "btbServerJob"}},
      {"CONF_JOBS", "SIDAVE", {"mnuNewJob(0)", "btbCopyJob"}},
      {"CONF_DVDR", "0", {"mnuToolsDLTTape"}},
      {"CONF_DVDR", "2", {}},
  };
  // Each letter in CONF_JOBS keeps one job kind, in the order of "CSIDAVE" for mnuNewJob(0) to
  // (6). "CDA" therefore keeps 0, 3 and 4 and hides 1, 2, 5 and 6 with their buttons. For
  // CONF_STARTER an empty value hides the same as "0".
  for (const Case& c : cases)
    EXPECT_EQ(Hidden(FullEdition({{c.key, c.value}})), c.hidden) << c.key << "=" << c.value;
}

TEST(MainWindowEditionHiding, TheBasicPackageNeverShowsTheJobList) {
  EXPECT_FALSE(MainWindowEditionHiding(FullEdition({{"CONF_PROPACKAGE", "0"}})).jobListAllowed);
  EXPECT_TRUE(MainWindowEditionHiding(FullEdition({{"CONF_PROPACKAGE", "2"}})).jobListAllowed);
}

// With no letters the copy entry is disabled instead of hidden, so the new job menu does not end
// up empty. The names must appear in one list or the other, which the count of 0 at the end
// checks.
TEST(MainWindowEditionHiding, WithoutAnyJobKindCopyIsShownButDisabled) {
  const CommandHiding hiding = MainWindowEditionHiding(FullEdition({{"CONF_JOBS", ""}}));
  EXPECT_EQ(Names(hiding.disabled.begin(), hiding.disabled.end()),
            (Names{"mnuNewJob(0)", "btbCopyJob"}));
  EXPECT_EQ(hiding.hidden.size(), 12u);  // the six other kinds, menu entry and button each
  EXPECT_EQ(std::count(hiding.hidden.begin(), hiding.hidden.end(), "mnuNewJob(0)"), 0);
}

TEST(MainWindowEditionHiding, ThisEditionHidesNothing) {
  EXPECT_TRUE(Hidden(EditionWith({})).empty());
}

// Looks for these names without requiring that the lists hold nothing else, so further fixed
// entries do not break the test. The job list stays allowed here, which leaves that decision to
// the edition.
TEST(FixedCommandHiding, HidesTheToolsThisBuildDoesWithoutAndTheRobotsOwnCommands) {
  const CommandHiding& fixed = FixedCommandHiding();
  const Names hidden(fixed.hidden.begin(), fixed.hidden.end());
  for (const char* name :
       {"mnuWindowArrangeIcons", "mnuToolsLaunch", "mnuToolsBar2", "mnuToolsBar3",
        "mnuToolsBrowser", "mnuRoboLoad", "mnuRoboUnload", "mnuRoboReject", "mnuRoboServices",
        "mnuDriveBar1", "mnuExplorer", "btbExplorer"})
    EXPECT_EQ(hidden.count(name), 1u) << name;
  const Names disabled(fixed.disabled.begin(), fixed.disabled.end());
  EXPECT_EQ(disabled.count("mnuToolsUntile"), 1u);
  EXPECT_TRUE(fixed.jobListAllowed);
}

}  // namespace
}  // namespace velto
