/*
 * Tests the menus and toolbars that MainCommands builds on a real QMainWindow, without showing the
 * window. Commands are looked up by name, and the order of menus and buttons is read back from the
 * object names of their actions. Toolbar buttons are actions of their own that pass a press on to
 * a menu command and take their tips from menu captions, so both links are tested as pairs of
 * names. The recent jobs menu is filled later from a RecentList and is tested through a series of
 * updates on one fixture.
 */
#include "app/shell/MainWindowMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <set>

#include "ShellTestApp.h"

namespace velto {
namespace {

// The fixture creates widgets, which Qt permits only once a QApplication exists, so the
// registration is done ahead of the tests.
[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

class MainWindowMenusTest : public ::testing::Test {
protected:
  // The window creates and places the first two toolbars itself, while tbExplorer is merely its
  // child and sits in no toolbar area. The window owns all three, so the fixture deletes none of
  // them.
  MainWindowMenusTest()
      : tbMain(window.addToolBar(QStringLiteral("tbMain"))),
        tbRobo(window.addToolBar(QStringLiteral("tbRobo"))),
        tbExplorer(new QToolBar(&window)),
        commands(window.menuBar(), tbMain, tbRobo, tbExplorer) {}

  // An unknown name gives a readable text, so the comparison fails with a message instead of
  // crashing on a null action.
  std::string Text(const std::string& name) const {
    QAction* action = commands.Action(name);
    return action ? action->text().toStdString() : "<missing>";
  }
  // How often the command ran when the button was pressed.
  int TimesRun(const char* command, const char* button) {
    // Counts signals of the menu command while the button is the one triggered, so the result
    // shows whether the link between the two works, and whether it runs the command more than
    // once.
    int count = 0;
    const auto connection =
        QObject::connect(commands.Action(command), &QAction::triggered, [&count] { ++count; });
    commands.Action(button)->trigger();
    // The lambda refers to the local count, so the connection must end before the function
    // returns. Otherwise a later run of the command would write to a variable that no longer
    // exists.
    QObject::disconnect(connection);
    return count;
  }
  // The names of a menu's entries, in order.
  std::vector<std::string> Entries(const char* menu) const {
    // QMenu::actions() also returns separators and invisible entries, so the expected lists
    // contain them. Entries of submenus are not included: a submenu appears as the one action that
    // opens it.
    std::vector<std::string> names;
    for (QAction* action : commands.Menu(menu)->actions())
      names.push_back(action->objectName().toStdString());
    return names;
  }

  // Has to stay the first member: the toolbars and commands are built from it in this order, and
  // on destruction the commands go before the window and its toolbars.
  QMainWindow window;
  QToolBar* tbMain;
  QToolBar* tbRobo;
  QToolBar* tbExplorer;
  MainCommands commands;
};

// The caption includes the ampersand that marks the access key, and an empty shortcut means that
// the command must have none.
struct Command {
  const char* name;
  const char* caption;
  const char* shortcut;
};

// Every command of the menus with its caption and shortcut.
const Command kCommands[] = {
    {"mnuFile", "&Bestand", ""},
    {"mnuFileNew", "&VeltoDVD Starter...", ""},
    {"mnuFileNewJob", "&Nieuwe taak", ""},
    {"mnuNewJob(0)", "Directe &kopieertaak", "Ctrl+C"},
    {"mnuNewJob(1)", "S&tream-taak", "Ctrl+T"},
    {"mnuNewJob(2)", "&Beeldtaak", "Ctrl+I"},
    {"mnuNewJob(3)", "&Gegevenstaak", "Ctrl+D"},
    {"mnuNewJob(4)", "&Audiotaak", "Ctrl+A"},
    {"mnuNewJob(5)", "&Video CD-taak", "Ctrl+K"},
    {"mnuNewJob(6)", "&Servertaak", "Ctrl+E"},
    {"mnuFileOpen", "&Openen...", "Ctrl+O"},
    {"mnuFileSave", "Op&slaan", "Ctrl+S"},
    {"mnuFileSaveAs", "Opslaan &als...", ""},
    {"mnuFileLoadWS", "Wer&kruimte laden", ""},
    {"mnuLoadWS(0)", "&1", ""},
    {"mnuLoadWS(7)", "&8", ""},
    {"mnuFileSaveWS", "&Werkruimte opslaan", ""},
    {"mnuSaveWS(0)", "&1", ""},
    {"mnuSaveWS(7)", "&8", ""},
    {"mnuJobMoveUp", "Om&hoog", ""},
    {"mnuJobMoveDown", "Om&laag", ""},
    {"mnuFileGo", "S&tart!", "F6"},
    {"mnuFilePause", "&Pauzeren", "F7"},
    {"mnuFileStop", "Stoppen", "Ctrl+F7"},
    {"mnuFilePrinterSetup", "Pr&interinstallatie", ""},
    {"mnuFilePrinterSetupDlg", "In&stellingen...", ""},
    {"mnuFilePrinterDiscSetup", "&Schijfpositionering en bijsnijden...", ""},
    {"mnuFilePrint", "&Disc Face-bestand afdrukken...", ""},
    {"mnuFileMRUBase", "&Recente taken", ""},
    {"mnuFileExit", "A&fsluiten", ""},
    {"mnuEdit", "B&ewerken", ""},
    {"mnuEditPaste", "&Plakken", "Ctrl+V"},
    {"mnuEditAddFolder", "&Map toevoegen...", ""},
    {"mnuEditAdd", "Bes&tand toevoegen...", ""},
    {"mnuEditAddFinder", "Toevoegen met Bestand &zoeken...", ""},
    {"mnuEditAddTrackFromCD", "Track van &CD toevoegen...", ""},
    {"mnuEditUp", "Om&hoog", ""},
    {"mnuEditDown", "Om&laag", ""},
    {"mnuEditDelete", "Ver&wijderen", ""},
    {"mnuEditDeleteAll", "&Alles verwijderen", ""},
    {"mnuEditModify", "Map &op schijf wijzigen...", ""},
    {"mnuEditProperties", "Eigen&schappen bron", ""},
    {"mnuEditDataTools", "E&xtra", ""},
    {"mnuEditVerify", "&Verificatieprogramma voor bestandssysteem...", ""},
    {"mnuEditCheckNames", "Bestandsnamen &controleren", ""},
    {"mnuEditBuildImage(1)", "&Trackbeeld opbouwen...", ""},
    {"mnuEditBuildImage(2)", "&Disc-Capsule opbouwen...", ""},
    {"mnuEditBuildImage(3)", "Verzenden naar exte&rne server...", ""},
    {"mnuEditPregap", "B&egininterval en ISRC...", ""},
    {"mnuEditPlay", "A&fspelen", ""},
    {"mnuEditOptions", "Op&name-opties...", ""},
    {"mnuEditCDText", "CD-te&kstinformatie...", ""},
    {"mnuEditPrintImage", "&Disc Face-bestand selecteren...", ""},
    {"mnuEditRefresh", "Ve&rnieuwen", "F5"},
    {"mnuViewToolbar", "&Werkbalk", ""},
    {"mnuViewToolbarRobo", "Werkbalk &Robotica", ""},
    {"mnuViewStatusBar", "&Statusbalk", ""},
    {"mnuViewLargeIcons", "Grote p&ictogrammen voor stations", ""},
    {"mnuViewDetails", "Stations&gegevens", ""},
    {"mnuViewReverse", "Omgekeerde stations&volgorde", ""},
    {"mnuViewJobList", "&Takenlijst tonen", ""},
    {"mnuViewShowLog", "&Logboek tonen", ""},
    {"mnuExplorer", "Ver&kenner", ""},
    {"mnuDrive", "S&tation", ""},
    {"mnuDriveDiscInfo(0)", "&Eigenschappen van schijfverkenner en stations...", "F4"},
    {"mnuDriveDiscInfo(1)", "&Disc-Capsule opbouwen...", ""},
    {"mnuDriveDiscInfo(2)", "&Track(s) extraheren...", ""},
    {"mnuDriveShow", "T&onen", ""},
    {"mnuDriveCheckDisc", "&Snelle schijfcontrole", ""},
    {"mnuDriveExplProp(1)", "&Verkennen", ""},
    {"mnuDriveExplProp(2)", "&Eigenschappen", ""},
    {"mnuDriveBattery", "Status &batterij...", ""},
    {"mnuDriveEjectClose(1)", "&Lade openen/uitwerpen", ""},
    {"mnuDriveEjectClose(2)", "Lade &sluiten", ""},
    {"mnuDriveErase", "Herschrijfb&are schijf wissen", ""},
    {"mnuDriveEraseDisc(1)", "&Versneld...", ""},
    {"mnuDriveEraseDisc(2)", "V&olledig...", ""},
    {"mnuRoboLoad", "Laden", "F11"},
    {"mnuRoboUnload", "Ontladen", "F12"},
    {"mnuRoboReject", "Weigeren", "Ctrl+F12"},
    {"mnuDriveSelectReader", "Selecteren/verwij&deren als leesapparaat", "Shift+F8"},
    {"mnuDriveSelectRecorders", "Selecteren/verwijderen als &recorder", "F8"},
    {"mnuRobo", "&Robotica", ""},
    {"mnuRoboServices", "&Services...", ""},
    {"mnuRoboMovements", "Hand&matige verplaatsingen...", ""},
    {"mnuRoboOptions", "&Opties...", ""},
    {"mnuTools", "E&xtra", ""},
    {"mnuToolsDrivesSetting", "&Stations afstellen...", ""},
    {"mnuToolsReScan", "&Bussen opnieuw scannen", ""},
    {"mnuToolsDCX", "&Disc-Capsule", ""},
    {"mnuToolsDCXProperties", "&Info...", ""},
    {"mnuToolsDCXFinder", "&Zoeken...", ""},
    {"mnuToolsDLTTape", "DLT-t&ape", ""},
    {"mnuToolsDLTDetect", "DLT tapestation &detecteren", ""},
    {"mnuToolsDLTWrite(1)", "&Trackbeeld opnemen op tape...", ""},
    {"mnuToolsDLTWrite(2)", "&Gegevenstaak vastleggen op tape", ""},
    {"mnuToolsCheckAddPostGap", "&Afsluitinterval controleren/toevoegen...", ""},
    {"mnuToolsDiscFaceEditor", "&Disc Face-editor", ""},
    {"mnuToolsBrowser", "&Webbrowser", ""},
    {"mnuToolsLaunch", "S&tarten", ""},
    {"mnuToolsExplorer", "&Verkenner starten", "Shift+F5"},
    {"mnuToolsCDPlayer", "&CD-speler van Windows starten", "Shift+F6"},
    {"mnuToolsMediaPlyer", "Media-s&peler starten", "Shift+F7"},
    {"mnuToolsTile", "&Naast Verkenner weergeven", "Ctrl+F9"},
    {"mnuToolsUntile", "N&iet langer naast elkaar", "Shift+F9"},
    {"mnuToolsOptions", "&Opties...", "F3"},
    {"mnuWindow", "&Venster", ""},
    {"mnuWindowCascade", "&Trapsgewijs", ""},
    {"mnuWindowTileHorizontal", "&Onder elkaar", ""},
    {"mnuWindowTileVertical", "&Naast elkaar", ""},
    {"mnuWindowArrangeIcons", "P&ictogrammen schikken", ""},
    {"mnuWindowCloseAll", "&Alles sluiten", ""},
    {"mnuHelp", "&Help", ""},
    {"mnuHelpContents", "&Help...", ""},
    {"mnuCalvoraHome", "&Calvora Technology startpagina..", ""},
    {"mnuCalvoraStore", "&Verbruiksmaterialen bestellen...", ""},
    {"mnuHelpTutorials", "&Tutorials...", ""},
    {"mnuHelpKnowledgeBase", "&Calvora Knowledge Base...", ""},
    {"mnuDiagpkRep", "&Meld een technisch probleem...", ""},
    {"mnuHelpAbout", "I&nfo...", ""},
};

TEST_F(MainWindowMenusTest, EveryCommandHasItsCaptionAndShortcut) {
  for (const Command& command : kCommands) {
    QAction* action = commands.Action(command.name);
    // Stops at the first unknown name, because the checks below use the pointer.
    ASSERT_NE(action, nullptr) << command.name;
    // The other tests identify entries by object name, so it must equal the name used for the
    // lookup.
    EXPECT_EQ(action->objectName().toStdString(), command.name);
    EXPECT_EQ(action->text().toStdString(), command.caption) << command.name;
    // QKeySequence::toString() gives the portable form by default, so texts such as "Ctrl+F7" do
    // not depend on the platform or the language of the desktop.
    EXPECT_EQ(action->shortcut().toString().toStdString(), command.shortcut) << command.name;
  }
  // A member of a numbered group can be reached by base name and index or by its full name; both
  // must give the same action, not two with equal captions.
  EXPECT_EQ(commands.Action("mnuNewJob", 4), commands.Action("mnuNewJob(4)"));
  // Asking for an unknown name returns null and must not create an action.
  EXPECT_EQ(commands.Action("mnuNoSuchCommand"), nullptr);
}

TEST_F(MainWindowMenusTest, TheMenuBarHoldsTheMenusInOrder) {
  std::vector<std::string> menus;
  for (QAction* action : window.menuBar()->actions())
    menus.push_back(action->objectName().toStdString());
  EXPECT_EQ(menus,
            (std::vector<std::string>{"mnuFile", "mnuEdit", "mnuView", "mnuExplorer", "mnuDrive",
                                      "mnuRobo", "mnuTools", "mnuWindow", "mnuHelp"}));
  // The submenu and the command share one action, so hiding or disabling the command affects the
  // entry that opens the submenu.
  EXPECT_EQ(commands.Menu("mnuFileNewJob")->menuAction(), commands.Action("mnuFileNewJob"));
}

// Separators have names as well and are part of the expected order. The edition hiding needs that:
// it takes out mnuFileSepWS, mnuFileBarMove and mnuBarPrint together with the commands they set
// apart.
TEST_F(MainWindowMenusTest, TheFileMenuKeepsTheJobCommandsTogether) {
  EXPECT_EQ(Entries("mnuFile"),
            (std::vector<std::string>{
                "mnuFileNew",     "mnuFileNewJob",       "mnuFileBar1",  "mnuFileOpen",
                "mnuFileSave",    "mnuFileSaveAs",       "mnuFileSepWS", "mnuFileLoadWS",
                "mnuFileSaveWS",  "mnuFileBarMove",      "mnuJobMoveUp", "mnuJobMoveDown",
                "mnuFileBarRun",  "mnuFileGo",           "mnuFilePause", "mnuFileStop",
                "mnuBarPrint",    "mnuFilePrinterSetup", "mnuFilePrint", "mnuFileBar5",
                "mnuFileMRUBase", "mnuBarMRU",           "mnuFileExit"}));
  // Seven job kinds, numbered 0 to 6.
  EXPECT_EQ(Entries("mnuFileNewJob").size(), 7u);
  // The eight places exist from the start, although they are invisible until a recent job fills
  // them.
  EXPECT_EQ(Entries("mnuFileMRUBase").size(), 8u);
  EXPECT_TRUE(commands.Action("mnuFileBar1")->isSeparator());
}

// Commands such as mnuEditVerify are in the table above but not here, because the list covers just
// the top level of the menu.
TEST_F(MainWindowMenusTest, TheEditMenuFollowsTheOrderOfItsEntries) {
  EXPECT_EQ(Entries("mnuEdit"),
            (std::vector<std::string>{
                "mnuEditPaste",      "mnuEditBar0",           "mnuEditAddFolder", "mnuEditAdd",
                "mnuEditAddFinder",  "mnuEditAddTrackFromCD", "mnuEditBar1",      "mnuEditUp",
                "mnuEditDown",       "mnuEditDelete",         "mnuEditDeleteAll", "mnuEditBar2",
                "mnuEditModify",     "mnuEditProperties",     "mnuEditDataTools", "mnuEditPregap",
                "mnuEditPlay",       "mnuEditBar3",           "mnuEditOptions",   "mnuEditCDText",
                "mnuEditPrintImage", "mnuEditBar4",           "mnuEditRefresh"}));
}

// A checkable action changes its state when triggered, so mnuFileOpen serves as the
// counterexample: an ordinary command must not carry a tick.
TEST_F(MainWindowMenusTest, ViewCommandsCarryChecks) {
  for (const char* name :
       {"mnuViewToolbar", "mnuViewToolbarRobo", "mnuViewStatusBar", "mnuViewLargeIcons",
        "mnuViewDetails", "mnuViewReverse", "mnuViewJobList", "mnuViewShowLog"})
    EXPECT_TRUE(commands.Action(name)->isCheckable()) << name;
  EXPECT_FALSE(commands.Action("mnuFileOpen")->isCheckable());
}

TEST_F(MainWindowMenusTest, ToolbarsHoldTheirButtonsInOrder) {
  std::vector<std::string> keys;
  // Named separators such as btbSepNew are counted among the buttons, as they are actions of the
  // toolbar too.
  for (QAction* action : tbMain->actions()) keys.push_back(action->objectName().toStdString());
  EXPECT_EQ(
      keys,
      (std::vector<std::string>{
          "btbWizard",      "btbSepNew",   "btbCopyJob",  "btbStreamJob",      "btbDCXJob",
          "btbDataJob",     "btbAudioJob", "btbVideoJob", "btbServerJob",      "btbOpen",
          "btbSave",        "btbDiscInfo", "btbEject",    "btbCloseTray",      "btbErase",
          "btbSelRead",     "btbSelRec",   "btbSepIcons", "btbLargeIcons",     "btbDetails",
          "btbSepExplorer", "btbExplorer", "btbLogPanel", "btbDiscFaceEditor", "btbBrowser",
          "btbOptions",     "btbCascade",  "btbTileHorz", "btbTileVert",       "btbContents"}));
  // The vector is used again for the second toolbar and would otherwise still hold the names of
  // the first.
  keys.clear();
  for (QAction* action : tbRobo->actions()) keys.push_back(action->objectName().toStdString());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"btbRoboLoad", "btbRoboUnload", "btbRoboReject",
                                      "btbRoboServices", "btbRoboMovements", "btbRoboOptions"}));
  QMenu* eraseMenu = commands.Action("btbErase")->menu();
  ASSERT_NE(eraseMenu, nullptr);
  // Must hold before the entries are read by index below.
  ASSERT_EQ(eraseMenu->actions().size(), 2);
  EXPECT_EQ(eraseMenu->actions()[0], commands.Action("btbEraseQuick"));
  EXPECT_EQ(eraseMenu->actions()[1], commands.Action("btbEraseFull"));
  // The popup mode belongs to the widget that the toolbar made for the action, not to the action.
  // The cast gives null if that widget is not a tool button, hence the check that follows.
  auto* eraseButton =
      qobject_cast<QToolButton*>(tbMain->widgetForAction(commands.Action("btbErase")));
  ASSERT_NE(eraseButton, nullptr);
  // In this mode a click on the button runs its own command, and the arrow beside it opens the
  // menu. EachButtonRunsItsMenuCommand expects the click to start the quick erase.
  EXPECT_EQ(eraseButton->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_TRUE(commands.Action("btbLargeIcons")->isCheckable());
}

// Tips are menu captions without the access key mark and the trailing dots: "&Versneld..." becomes
// "Versneld" and "Verwij&deren" inside a caption loses its ampersand. The tip need not come from
// the command that the button runs: btbErase shows the caption of mnuDriveErase but runs
// mnuDriveEraseDisc(1).
TEST_F(MainWindowMenusTest, ToolTipsAreThePlainCaptionsOfTheMenuCommands) {
  commands.SetToolbarTooltips();
  const std::pair<const char*, const char*> tips[] = {
      {"btbWizard", "VeltoDVD Starter"},
      {"btbCopyJob", "Directe kopieertaak"},
      {"btbServerJob", "Servertaak"},
      {"btbOpen", "Openen"},
      {"btbSave", "Opslaan"},
      {"btbDiscInfo", "Eigenschappen van schijfverkenner en stations"},
      {"btbEject", "Lade openen/uitwerpen"},
      {"btbCloseTray", "Lade sluiten"},
      {"btbErase", "Herschrijfbare schijf wissen"},
      {"btbEraseQuick", "Versneld"},
      {"btbEraseFull", "Volledig"},
      {"btbSelRead", "Selecteren/verwijderen als leesapparaat"},
      {"btbSelRec", "Selecteren/verwijderen als recorder"},
      {"btbLargeIcons", "Grote pictogrammen voor stations"},
      {"btbDetails", "Stationsgegevens"},
      {"btbExplorer", "Verkenner"},
      {"btbLogPanel", "Logboek tonen"},
      {"btbDiscFaceEditor", "Disc Face-editor"},
      {"btbBrowser", "Webbrowser"},
      {"btbOptions", "Opties"},
      {"btbCascade", "Trapsgewijs"},
      {"btbTileHorz", "Onder elkaar"},
      {"btbTileVert", "Naast elkaar"},
      {"btbContents", "Help"},
      {"btbRoboMovements", "Handmatige verplaatsingen"},
      {"btbRoboOptions", "Opties"},
  };
  for (const auto& [key, tip] : tips)
    EXPECT_EQ(commands.Action(key)->toolTip().toStdString(), tip) << key;
  // The text is checked besides the tip because this entry sits in the drop-down menu of btbErase,
  // where the text is what the user reads.
  EXPECT_EQ(commands.Action("btbEraseFull")->text().toStdString(), "Volledig");
}

// The pairs include numbered commands, where a wrong index would run a neighbour: btbCloseTray
// belongs to number 2 of mnuDriveEjectClose, while btbErase belongs to number 1 of
// mnuDriveEraseDisc.
TEST_F(MainWindowMenusTest, EachButtonRunsItsMenuCommand) {
  const std::pair<const char*, const char*> runs[] = {
      {"btbWizard", "mnuFileNew"},
      {"btbCopyJob", "mnuNewJob(0)"},
      {"btbServerJob", "mnuNewJob(6)"},
      {"btbDiscInfo", "mnuDriveDiscInfo(0)"},
      {"btbCloseTray", "mnuDriveEjectClose(2)"},
      {"btbErase", "mnuDriveEraseDisc(1)"},
      {"btbEraseFull", "mnuDriveEraseDisc(2)"},
      {"btbLogPanel", "mnuViewShowLog"},
      {"btbTileVert", "mnuWindowTileVertical"},
      {"btbContents", "mnuHelpContents"},
      {"btbRoboServices", "mnuRoboServices"},
      {"btbRoboOptions", "mnuRoboOptions"},
  };
  // Exactly one run is required, so a button connected twice fails just like one not connected.
  for (const auto& [key, command] : runs) EXPECT_EQ(TimesRun(command, key), 1) << key;
  // The services command runs from its button though its menu entry is hidden.
  commands.Action("mnuRoboServices")->setVisible(false);
  // FixedCommandHiding lists this very command as hidden, so the button has to work without a
  // visible menu entry.
  EXPECT_EQ(TimesRun("mnuRoboServices", "btbRoboServices"), 1);
}

// Goes through the states in order on one menu: as built, after an empty list, after a list with a
// gap, and after an empty list again. The last step depends on the entries shown by the one
// before.
TEST_F(MainWindowMenusTest, RecentJobsShowOnlyTheRememberedNames) {
  EXPECT_FALSE(commands.Action("mnuFileMRUBase")->isEnabled());
  for (int index = 0; index < RecentListSize; ++index)
    EXPECT_FALSE(commands.Action("mnuFileMRU", index)->isVisible()) << index;

  RecentList recent;
  // A list of empty names leaves the submenu disabled, so the user cannot open a menu with nothing
  // in it.
  commands.UpdateRecentJobsMenu(recent);
  EXPECT_FALSE(commands.Action("mnuFileMRUBase")->isEnabled());

  recent[0] = "/home/u/jobs/week.qzj";
  // Place 1 stays empty on purpose. The third place keeps its own number, index 2 plus 1, giving
  // "&3" instead of moving up to "&2".
  recent[2] = "/home/u/R&D/proef.qzj";
  commands.UpdateRecentJobsMenu(recent);
  EXPECT_TRUE(commands.Action("mnuFileMRUBase")->isEnabled());
  EXPECT_EQ(Text("mnuFileMRU(0)"), "&1  /home/u/jobs/week.qzj");
  // The single ampersand before the number sets the access key. The one in the folder name is
  // doubled, as Qt would otherwise swallow it and mark the D as an access key.
  EXPECT_EQ(Text("mnuFileMRU(2)"), "&3  /home/u/R&&D/proef.qzj");
  EXPECT_TRUE(commands.Action("mnuFileMRU", 0)->isVisible());
  EXPECT_FALSE(commands.Action("mnuFileMRU", 1)->isVisible());
  EXPECT_TRUE(commands.Action("mnuFileMRU", 2)->isVisible());

  // Entries are never hidden again here.
  commands.UpdateRecentJobsMenu(RecentList{});
  EXPECT_TRUE(commands.Action("mnuFileMRU", 2)->isVisible());
}

// A set drops repeats, so equal sizes mean that no name occurs twice. Lookups go by name, and a
// second action with the same name could not be told from the first.
TEST_F(MainWindowMenusTest, NamesAreUnique) {
  const auto& names = commands.Names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

}  // namespace
}  // namespace velto
