/*
 * Builds the menu bar and three toolbars from constant tables and keeps every resulting action in
 * one registry, found by control name. The menus come first, because a toolbar button does no work
 * itself: it looks up its menu command by name, triggers it and follows its enabled state. The
 * button texts and the recent jobs are filled in later through the same registry. Qt's menus and
 * toolbars own the actions, and the registry only points to them.
 */
#include "MainWindowMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "PlainCaption.h"

namespace velto {
namespace {

// The rows form a nested list, read in order. A Menu or Sub needs one End of its own: a missing
// End would put the rows after a submenu inside it, and one too many would pop an empty stack in
// BuildMenus.
enum class Row {
  Menu,  // a menu of the menu bar; the rows up to its End are its entries
  Sub,   // a submenu; likewise
  End,
  Item,
  Check,  // an entry that carries a check mark
  Bar,    // a separator
  Array,  // `index` entries name(0)..name(index - 1), captions "&1".. or none
};

// The index has two meanings. In an Item or Check row it is the number that becomes part of the
// name, with -1 for a plain name; in an Array row it is how many entries to make. The defaults let
// an End row give its kind alone.
struct MenuRow {
  Row kind;
  const char* name = "";
  const char* caption = "";
  const char* shortcut = "";
  int index = -1;
};

// The menu bar from left to right, each menu from top to bottom.
const std::vector<MenuRow>& MenuRows() {
  // Rows may share a name only if their indexes differ, as with the seven mnuNewJob rows, because
  // name and index together make the key that Action looks up. The order here is the order on
  // screen, so moving a row moves its entry but does not change how it is found.
  static const std::vector<MenuRow> rows = {
      {Row::Menu, "mnuFile", "&Bestand"},
      {Row::Item, "mnuFileNew", "&VeltoDVD Starter..."},
      {Row::Sub, "mnuFileNewJob", "&Nieuwe taak"},
      {Row::Item, "mnuNewJob", "Directe &kopieertaak", "Ctrl+C", 0},
      {Row::Item, "mnuNewJob", "S&tream-taak", "Ctrl+T", 1},
      {Row::Item, "mnuNewJob", "&Beeldtaak", "Ctrl+I", 2},
      {Row::Item, "mnuNewJob", "&Gegevenstaak", "Ctrl+D", 3},
      {Row::Item, "mnuNewJob", "&Audiotaak", "Ctrl+A", 4},
      {Row::Item, "mnuNewJob", "&Video CD-taak", "Ctrl+K", 5},
      {Row::Item, "mnuNewJob", "&Servertaak", "Ctrl+E", 6},
      {Row::End},
      {Row::Bar, "mnuFileBar1"},
      {Row::Item, "mnuFileOpen", "&Openen...", "Ctrl+O"},
      {Row::Item, "mnuFileSave", "Op&slaan", "Ctrl+S"},
      {Row::Item, "mnuFileSaveAs", "Opslaan &als..."},
      {Row::Bar, "mnuFileSepWS"},
      {Row::Sub, "mnuFileLoadWS", "Wer&kruimte laden"},
      {Row::Array, "mnuLoadWS", "&", "", WorkspaceCount},
      {Row::End},
      {Row::Sub, "mnuFileSaveWS", "&Werkruimte opslaan"},
      {Row::Array, "mnuSaveWS", "&", "", WorkspaceCount},
      {Row::End},
      {Row::Bar, "mnuFileBarMove"},
      {Row::Item, "mnuJobMoveUp", "Om&hoog"},
      {Row::Item, "mnuJobMoveDown", "Om&laag"},
      {Row::Bar, "mnuFileBarRun"},
      {Row::Item, "mnuFileGo", "S&tart!", "F6"},
      {Row::Item, "mnuFilePause", "&Pauzeren", "F7"},
      {Row::Item, "mnuFileStop", "Stoppen", "Ctrl+F7"},
      {Row::Bar, "mnuBarPrint"},
      {Row::Sub, "mnuFilePrinterSetup", "Pr&interinstallatie"},
      {Row::Item, "mnuFilePrinterSetupDlg", "In&stellingen..."},
      {Row::Item, "mnuFilePrinterDiscSetup", "&Schijfpositionering en bijsnijden..."},
      {Row::End},
      {Row::Item, "mnuFilePrint", "&Disc Face-bestand afdrukken..."},
      {Row::Bar, "mnuFileBar5"},
      {Row::Sub, "mnuFileMRUBase", "&Recente taken"},
      {Row::Array, "mnuFileMRU", "", "", RecentListSize},
      {Row::End},
      {Row::Bar, "mnuBarMRU"},
      {Row::Item, "mnuFileExit", "A&fsluiten"},
      {Row::End},

      {Row::Menu, "mnuEdit", "B&ewerken"},
      {Row::Item, "mnuEditPaste", "&Plakken", "Ctrl+V"},
      {Row::Bar, "mnuEditBar0"},
      {Row::Item, "mnuEditAddFolder", "&Map toevoegen..."},
      {Row::Item, "mnuEditAdd", "Bes&tand toevoegen..."},
      {Row::Item, "mnuEditAddFinder", "Toevoegen met Bestand &zoeken..."},
      {Row::Item, "mnuEditAddTrackFromCD", "Track van &CD toevoegen..."},
      {Row::Bar, "mnuEditBar1"},
      {Row::Item, "mnuEditUp", "Om&hoog"},
      {Row::Item, "mnuEditDown", "Om&laag"},
      {Row::Item, "mnuEditDelete", "Ver&wijderen"},
      {Row::Item, "mnuEditDeleteAll", "&Alles verwijderen"},
      {Row::Bar, "mnuEditBar2"},
      {Row::Item, "mnuEditModify", "Map &op schijf wijzigen..."},
      {Row::Item, "mnuEditProperties", "Eigen&schappen bron"},
      {Row::Sub, "mnuEditDataTools", "E&xtra"},
      {Row::Item, "mnuEditVerify", "&Verificatieprogramma voor bestandssysteem..."},
      {Row::Item, "mnuEditCheckNames", "Bestandsnamen &controleren"},
      {Row::Item, "mnuEditBuildImage", "&Trackbeeld opbouwen...", "", 1},
      {Row::Item, "mnuEditBuildImage", "&Disc-Capsule opbouwen...", "", 2},
      {Row::Item, "mnuEditBuildImage", "Verzenden naar exte&rne server...", "", 3},
      {Row::End},
      {Row::Item, "mnuEditPregap", "B&egininterval en ISRC..."},
      {Row::Item, "mnuEditPlay", "A&fspelen"},
      {Row::Bar, "mnuEditBar3"},
      {Row::Item, "mnuEditOptions", "Op&name-opties..."},
      {Row::Item, "mnuEditCDText", "CD-te&kstinformatie..."},
      {Row::Item, "mnuEditPrintImage", "&Disc Face-bestand selecteren..."},
      {Row::Bar, "mnuEditBar4"},
      {Row::Item, "mnuEditRefresh", "Ve&rnieuwen", "F5"},
      {Row::End},

      {Row::Menu, "mnuView", "Bee&ld"},
      {Row::Check, "mnuViewToolbar", "&Werkbalk"},
      {Row::Check, "mnuViewToolbarRobo", "Werkbalk &Robotica"},
      {Row::Check, "mnuViewStatusBar", "&Statusbalk"},
      {Row::Bar, "mnuViewBar1"},
      {Row::Check, "mnuViewLargeIcons", "Grote p&ictogrammen voor stations"},
      {Row::Check, "mnuViewDetails", "Stations&gegevens"},
      {Row::Check, "mnuViewReverse", "Omgekeerde stations&volgorde"},
      {Row::Bar, "mnuViewBarJobList"},
      {Row::Check, "mnuViewJobList", "&Takenlijst tonen"},
      {Row::Bar, "mnuViewBar3"},
      {Row::Check, "mnuViewShowLog", "&Logboek tonen"},
      {Row::End},

      // The explorer pane is never shown, and so neither is its menu.
      {Row::Menu, "mnuExplorer", "Ver&kenner"},
      {Row::End},

      {Row::Menu, "mnuDrive", "S&tation"},
      {Row::Item, "mnuDriveDiscInfo", "&Eigenschappen van schijfverkenner en stations...", "F4", 0},
      {Row::Item, "mnuDriveDiscInfo", "&Disc-Capsule opbouwen...", "", 1},
      {Row::Item, "mnuDriveDiscInfo", "&Track(s) extraheren...", "", 2},
      {Row::Bar, "mnuDriveBar0"},
      {Row::Sub, "mnuDriveShow", "T&onen"},
      {Row::Item, "mnuDriveCheckDisc", "&Snelle schijfcontrole"},
      {Row::Bar, "mnuDriveCheckDiscSep"},
      {Row::Item, "mnuDriveExplProp", "&Verkennen", "", 1},
      {Row::Item, "mnuDriveExplProp", "&Eigenschappen", "", 2},
      {Row::End},
      {Row::Item, "mnuDriveBattery", "Status &batterij..."},
      {Row::Bar, "mnuDriveBarTray"},
      {Row::Item, "mnuDriveEjectClose", "&Lade openen/uitwerpen", "", 1},
      {Row::Item, "mnuDriveEjectClose", "Lade &sluiten", "", 2},
      {Row::Sub, "mnuDriveErase", "Herschrijfb&are schijf wissen"},
      {Row::Item, "mnuDriveEraseDisc", "&Versneld...", "", 1},
      {Row::Item, "mnuDriveEraseDisc", "V&olledig...", "", 2},
      {Row::End},
      {Row::Bar, "mnuDriveBar1"},
      {Row::Item, "mnuRoboLoad", "Laden", "F11"},
      {Row::Item, "mnuRoboUnload", "Ontladen", "F12"},
      {Row::Item, "mnuRoboReject", "Weigeren", "Ctrl+F12"},
      {Row::Bar, "mnuDriveBar2"},
      {Row::Item, "mnuDriveSelectReader", "Selecteren/verwij&deren als leesapparaat", "Shift+F8"},
      {Row::Item, "mnuDriveSelectRecorders", "Selecteren/verwijderen als &recorder", "F8"},
      {Row::End},

      {Row::Menu, "mnuRobo", "&Robotica"},
      {Row::Item, "mnuRoboServices", "&Services..."},
      {Row::Item, "mnuRoboMovements", "Hand&matige verplaatsingen..."},
      {Row::Item, "mnuRoboOptions", "&Opties..."},
      {Row::End},

      {Row::Menu, "mnuTools", "E&xtra"},
      {Row::Item, "mnuToolsDrivesSetting", "&Stations afstellen..."},
      {Row::Item, "mnuToolsReScan", "&Bussen opnieuw scannen"},
      {Row::Bar, "mnuToolsBar1"},
      {Row::Sub, "mnuToolsDCX", "&Disc-Capsule"},
      {Row::Item, "mnuToolsDCXProperties", "&Info..."},
      {Row::Item, "mnuToolsDCXFinder", "&Zoeken..."},
      {Row::End},
      {Row::Sub, "mnuToolsDLTTape", "DLT-t&ape"},
      {Row::Item, "mnuToolsDLTDetect", "DLT tapestation &detecteren"},
      {Row::Item, "mnuToolsDLTWrite", "&Trackbeeld opnemen op tape...", "", 1},
      {Row::Item, "mnuToolsDLTWrite", "&Gegevenstaak vastleggen op tape", "", 2},
      {Row::End},
      {Row::Item, "mnuToolsCheckAddPostGap", "&Afsluitinterval controleren/toevoegen..."},
      {Row::Bar, "mnuToolsBar2"},
      {Row::Item, "mnuToolsDiscFaceEditor", "&Disc Face-editor"},
      {Row::Item, "mnuToolsBrowser", "&Webbrowser"},
      {Row::Sub, "mnuToolsLaunch", "S&tarten"},
      {Row::Item, "mnuToolsExplorer", "&Verkenner starten", "Shift+F5"},
      {Row::Item, "mnuToolsCDPlayer", "&CD-speler van Windows starten", "Shift+F6"},
      {Row::Item, "mnuToolsMediaPlyer", "Media-s&peler starten", "Shift+F7"},
      {Row::End},
      {Row::Bar, "mnuToolsBar3"},
      {Row::Item, "mnuToolsTile", "&Naast Verkenner weergeven", "Ctrl+F9"},
      {Row::Item, "mnuToolsUntile", "N&iet langer naast elkaar", "Shift+F9"},
      {Row::Bar, "mnuToolsBar4"},
      {Row::Item, "mnuToolsOptions", "&Opties...", "F3"},
      {Row::End},

      {Row::Menu, "mnuWindow", "&Venster"},
      {Row::Item, "mnuWindowCascade", "&Trapsgewijs"},
      {Row::Item, "mnuWindowTileHorizontal", "&Onder elkaar"},
      {Row::Item, "mnuWindowTileVertical", "&Naast elkaar"},
      {Row::Item, "mnuWindowArrangeIcons", "P&ictogrammen schikken"},
      {Row::Bar, "mnuWindowBar1"},
      {Row::Item, "mnuWindowCloseAll", "&Alles sluiten"},
      {Row::End},

      {Row::Menu, "mnuHelp", "&Help"},
      {Row::Item, "mnuHelpContents", "&Help..."},
      {Row::Bar, "mnuHelpBar1"},
      {Row::Item, "mnuCalvoraHome", "&Calvora Technology startpagina.."},
      {Row::Item, "mnuCalvoraStore", "&Verbruiksmaterialen bestellen..."},
      {Row::Item, "mnuHelpTutorials", "&Tutorials..."},
      {Row::Item, "mnuHelpKnowledgeBase", "&Calvora Knowledge Base..."},
      {Row::Bar, "mnuHelpBar2"},
      {Row::Item, "mnuDiagpkRep", "&Meld een technisch probleem..."},
      {Row::Bar, "mnuHelpBar3"},
      {Row::Item, "mnuHelpAbout", "I&nfo..."},
      {Row::End},
  };
  return rows;
}

// Index 0 is a real index, so the first mnuDriveDiscInfo row becomes "mnuDriveDiscInfo(0)", while
// mnuFileOpen with -1 keeps its plain name. Array rows do not come through here, since their index
// is a count.
std::string RowName(const MenuRow& row) {
  return row.index >= 0 ? IndexedName(row.name, row.index) : std::string(row.name);
}

// A path shown in a menu keeps its "&" as a character, not as an access key.
QString MenuText(const std::string& text) {
  // A folder named "A&B" becomes "A&&B", which Qt draws as "A&B"; left single, the "&" would
  // vanish and underline the B.
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// Registration and lookup both use this form, for instance "mnuNewJob(3)" for index 3. The toolbar
// tables write the same form out by hand, so a change of format here must be made there as well.
std::string IndexedName(std::string_view name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

// A row gives the button's own key, its kind, the command whose caption becomes its tool-tip, and
// the command it runs. The last two can differ: btbErase takes its tip from the submenu
// mnuDriveErase but runs mnuDriveEraseDisc(1), because triggering a submenu's title would erase
// nothing.
const std::vector<ToolbarButton>& MainToolbarButtons() {
  using B = ToolbarButton;
  // The order is that of the toolbar from left to right. DropDownItem rows must directly follow
  // the DropDown row they belong to, as btbEraseQuick and btbEraseFull follow btbErase, because
  // BuildToolbar adds them to the latest drop-down menu.
  static const std::vector<ToolbarButton> buttons = {
      {"btbWizard", B::Button, "mnuFileNew", "mnuFileNew"},
      {"btbSepNew", B::Separator, "", ""},
      {"btbCopyJob", B::Button, "mnuNewJob(0)", "mnuNewJob(0)"},
      {"btbStreamJob", B::Button, "mnuNewJob(1)", "mnuNewJob(1)"},
      {"btbDCXJob", B::Button, "mnuNewJob(2)", "mnuNewJob(2)"},
      {"btbDataJob", B::Button, "mnuNewJob(3)", "mnuNewJob(3)"},
      {"btbAudioJob", B::Button, "mnuNewJob(4)", "mnuNewJob(4)"},
      {"btbVideoJob", B::Button, "mnuNewJob(5)", "mnuNewJob(5)"},
      {"btbServerJob", B::Button, "mnuNewJob(6)", "mnuNewJob(6)"},
      {"btbOpen", B::Button, "mnuFileOpen", "mnuFileOpen"},
      {"btbSave", B::Button, "mnuFileSave", "mnuFileSave"},
      {"btbDiscInfo", B::Button, "mnuDriveDiscInfo(0)", "mnuDriveDiscInfo(0)"},
      {"btbEject", B::Button, "mnuDriveEjectClose(1)", "mnuDriveEjectClose(1)"},
      {"btbCloseTray", B::Button, "mnuDriveEjectClose(2)", "mnuDriveEjectClose(2)"},
      {"btbErase", B::DropDown, "mnuDriveErase", "mnuDriveEraseDisc(1)"},
      {"btbEraseQuick", B::DropDownItem, "mnuDriveEraseDisc(1)", "mnuDriveEraseDisc(1)"},
      {"btbEraseFull", B::DropDownItem, "mnuDriveEraseDisc(2)", "mnuDriveEraseDisc(2)"},
      {"btbSelRead", B::Button, "mnuDriveSelectReader", "mnuDriveSelectReader"},
      {"btbSelRec", B::Button, "mnuDriveSelectRecorders", "mnuDriveSelectRecorders"},
      {"btbSepIcons", B::Separator, "", ""},
      {"btbLargeIcons", B::Pressable, "mnuViewLargeIcons", "mnuViewLargeIcons"},
      {"btbDetails", B::Pressable, "mnuViewDetails", "mnuViewDetails"},
      {"btbSepExplorer", B::Separator, "", ""},
      {"btbExplorer", B::Button, "mnuExplorer", ""},
      {"btbLogPanel", B::Pressable, "mnuViewShowLog", "mnuViewShowLog"},
      {"btbDiscFaceEditor", B::Button, "mnuToolsDiscFaceEditor", "mnuToolsDiscFaceEditor"},
      {"btbBrowser", B::Button, "mnuToolsBrowser", "mnuToolsBrowser"},
      {"btbOptions", B::Button, "mnuToolsOptions", "mnuToolsOptions"},
      {"btbCascade", B::Button, "mnuWindowCascade", "mnuWindowCascade"},
      {"btbTileHorz", B::Button, "mnuWindowTileHorizontal", "mnuWindowTileHorizontal"},
      {"btbTileVert", B::Button, "mnuWindowTileVertical", "mnuWindowTileVertical"},
      {"btbContents", B::Button, "mnuHelpContents", "mnuHelpContents"},
  };
  return buttons;
}

const std::vector<ToolbarButton>& RobotToolbarButtons() {
  using B = ToolbarButton;
  // Loading, unloading and rejecting are the robot's own business; their
  // buttons stay hidden and do nothing.
  static const std::vector<ToolbarButton> buttons = {
      {"btbRoboLoad", B::Button, "", ""},
      {"btbRoboUnload", B::Button, "", ""},
      {"btbRoboReject", B::Button, "", ""},
      {"btbRoboServices", B::Button, "", "mnuRoboServices"},
      {"btbRoboMovements", B::Button, "mnuRoboMovements", "mnuRoboMovements"},
      {"btbRoboOptions", B::Button, "mnuRoboOptions", "mnuRoboOptions"},
  };
  // An empty name switches off just its own part: btbRoboServices runs a command but has no source
  // for a tool-tip, so SetToolbarTooltips passes it over and its text remains its key.
  return buttons;
}

// Both buttons are registered by key like the others, but they have no command to run and no
// caption to borrow, and SetToolbarTooltips does not visit this table.
const std::vector<ToolbarButton>& ExplorerToolbarButtons() {
  using B = ToolbarButton;
  static const std::vector<ToolbarButton> buttons = {
      {"btbUp", B::Button, "", ""},
      {"btbView", B::Button, "", ""},
  };
  return buttons;
}

// BuildMenus has to run before the toolbars are built: BuildToolbar looks up commands by name at
// once, and before the menus exist the lookup would give nullptr and leave the buttons without a
// command.
MainCommands::MainCommands(QMenuBar* menuBar, QToolBar* tbMain, QToolBar* tbRobo,
                           QToolBar* tbExplorer) {
  BuildMenus(menuBar);
  BuildToolbar(tbMain, MainToolbarButtons());
  BuildToolbar(tbRobo, RobotToolbarButtons());
  BuildToolbar(tbExplorer, ExplorerToolbarButtons());
  // The recent-job entries are created without a caption, so they stay hidden until
  // UpdateRecentJobsMenu gives them a path; otherwise the submenu would show blank lines.
  for (int index = 0; index < RecentListSize; ++index)
    Action("mnuFileMRU", index)->setVisible(false);
  // With its entries hidden the submenu has nothing to show, so its title is greyed until there is
  // a path.
  Action("mnuFileMRUBase")->setEnabled(false);
}

// The object name and the registry key are kept the same, so an action can be traced back to its
// table row. The list of names keeps the order of creation, menu rows first and toolbar buttons
// after them.
void MainCommands::Register(const std::string& name, QAction* action) {
  action->setObjectName(QString::fromStdString(name));
  actions_.emplace(name, action);
  names_.push_back(name);
}

// Walks the table once with a stack of open menus. Inside mnuFile, the row mnuFileNewJob pushes
// its submenu, the seven mnuNewJob rows go into it, and its End pops it, so the separator
// mnuFileBar1 lands in mnuFile again.
void MainCommands::BuildMenus(QMenuBar* menuBar) {
  std::vector<QMenu*> open;  // the menu being filled is the last
  for (const MenuRow& row : MenuRows()) {
    const QString caption = QString::fromUtf8(row.caption);
    switch (row.kind) {
      case Row::Menu:
      case Row::Sub: {
        // A Menu row goes to the menu bar whatever is open, but a Sub row is added to the last
        // open menu, so it must stand between a Menu row and that menu's End.
        QMenu* menu =
            row.kind == Row::Menu ? menuBar->addMenu(caption) : open.back()->addMenu(caption);
        menu->setObjectName(QString::fromUtf8(row.name));
        menus_.emplace(row.name, menu);
        // Registering the menu's title action as well lets a whole menu or submenu be hidden or
        // disabled by name like a single command, as happens with mnuFileMRUBase.
        Register(row.name, menu->menuAction());
        open.push_back(menu);
        break;
      }
      case Row::End:
        open.pop_back();
        break;
      case Row::Bar:
        // Separators get names too, so that one can be hidden together with the group it sets
        // apart, as mnuFileSepWS is with the workspace submenus.
        Register(row.name, open.back()->addSeparator());
        break;
      case Row::Array:
        for (int index = 0; index < row.index; ++index) {
          // Names count from 0 and captions from 1: with the caption "&", mnuLoadWS(0) reads "&1"
          // and takes 1 as its access key. An empty caption leaves the entry without text, to be
          // filled later, as for mnuFileMRU.
          const QString text = *row.caption ? caption + QString::number(index + 1) : QString();
          Register(IndexedName(row.name, index), open.back()->addAction(text));
        }
        break;
      case Row::Item:
      case Row::Check: {
        QAction* action = open.back()->addAction(caption);
        // Qt flips the mark of a checkable action before it sends triggered, so a handler of a
        // Check entry already finds the new state.
        action->setCheckable(row.kind == Row::Check);
        if (*row.shortcut) action->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
        Register(RowName(row), action);
        break;
      }
    }
  }
}

// Makes one action per row, registers it under its key, and ties it to its command if it has one.
// The drop-down menu is remembered from row to row, which is what makes the order of the table
// matter.
void MainCommands::BuildToolbar(QToolBar* toolbar, const std::vector<ToolbarButton>& buttons) {
  QMenu* dropDown = nullptr;
  for (const ToolbarButton& button : buttons) {
    QAction* action = nullptr;
    if (button.kind == ToolbarButton::Separator) {
      action = toolbar->addSeparator();
    } else if (button.kind == ToolbarButton::DropDownItem) {
      // Needs an earlier DropDown row in the same table, since until then there is no menu to add
      // to. The key serves as a provisional text, replaced in SetToolbarTooltips.
      action = dropDown->addAction(QString::fromUtf8(button.key));
    } else {
      action = toolbar->addAction(QString::fromUtf8(button.key));
      // A Pressable button has a check mark of its own. Only triggering and enabling are passed
      // between button and command here, so code that changes such a state has to set the mark on
      // both.
      action->setCheckable(button.kind == ToolbarButton::Pressable);
    }
    if (button.kind == ToolbarButton::DropDown) {
      // Setting a menu on an action does not hand over ownership, so the toolbar is made its
      // parent and deletes it.
      dropDown = new QMenu(toolbar);
      action->setMenu(dropDown);
      // Splits the button in two: the main part runs the row's own command, the quick erase for
      // btbErase, and the arrow opens the menu with both choices. The popup mode belongs to the
      // widget and not to the action, hence the detour through the toolbar.
      if (auto* tool = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
    Register(button.key, action);
    if (*button.runs) {
      // The menus are built first, so the command's action exists. The
      // button is enabled exactly while its command is: a disabled command
      // would ignore the button's press. A hidden command (whose button may
      // still run it) counts as disabled to Qt, and is not followed.
      QPointer<QAction> command = Action(button.runs);
      // Going through the command means that its handler is connected once and serves menu,
      // shortcut and button alike. The guarded pointer turns null if the command is destroyed
      // before the toolbar, and a press then does nothing.
      QObject::connect(action, &QAction::triggered, toolbar, [command] {
        if (command) command->trigger();
      });
      // Only changes are passed on, and the state at this moment is not copied. That suffices
      // because the commands are still enabled as created; the constructor disables mnuFileMRUBase
      // only later, and no button runs it.
      QObject::connect(command, &QAction::enabledChanged, action, [action, command](bool enabled) {
        // Since hiding a command leaves its button as it was, the button must be hidden by its own
        // name, as HideNewJobCommands does by listing btbDataJob along with mnuNewJob(3).
        if (command && command->isVisible()) action->setEnabled(enabled);
      });
    }
  }
}

// The constructor and UpdateRecentJobsMenu use the result without a test, so mnuFileMRU and
// mnuFileMRUBase must stay in the menu table under these names.
QAction* MainCommands::Action(std::string_view name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? nullptr : found->second;
}

// Finds only entries registered with an index: ("mnuNewJob", 3) looks for "mnuNewJob(3)", while
// ("mnuFileOpen", 0) gives nullptr because that entry has a plain name.
QAction* MainCommands::Action(std::string_view name, int index) const {
  return Action(IndexedName(name, index));
}

// Holds the menus and submenus of the menu bar, under the same names as their title actions: Menu
// gives the menu itself and Action its title. The drop-down of btbErase is not among them.
QMenu* MainCommands::Menu(std::string_view name) const {
  const auto found = menus_.find(name);
  return found == menus_.end() ? nullptr : found->second;
}

// Copies the captions as they are at the time of the call, so a menu text changed afterwards
// reaches its button only through another call. The robot and main toolbars are covered, the
// explorer's is not.
void MainCommands::SetToolbarTooltips() {
  for (const auto* buttons : {&MainToolbarButtons(), &RobotToolbarButtons()}) {
    for (const ToolbarButton& button : *buttons) {
      // The source may be a submenu's title, as for btbErase, since titles are registered like
      // other actions. A row without a source keeps the text it was built with.
      QAction* source = *button.tooltipFrom ? Action(button.tooltipFrom) : nullptr;
      if (!source) continue;
      const QString plain = QString::fromStdString(PlainCaption(source->text().toStdString()));
      QAction* action = Action(button.key);
      action->setToolTip(plain);
      // The text matters as well as the tip: the entries of the erase drop-down show it, and would
      // otherwise read "btbEraseQuick" and "btbEraseFull".
      action->setText(plain);
    }
  }
}

// Slot i of the list belongs to entry mnuFileMRU(i), so the order of the settings is the order in
// the menu.
void MainCommands::UpdateRecentJobsMenu(const RecentList& recentJobs) {
  bool anyShown = false;
  for (int index = 0; index < RecentListSize; ++index) {
    const std::string& path = recentJobs[index];
    // An empty slot is passed over without closing the gap: if slot 1 is empty and slot 2 is not,
    // the latter still shows as number 3.
    if (path.empty()) continue;
    QAction* entry = Action("mnuFileMRU", index);
    // For slot 0 and the path "C:\A&B" the text becomes "&1  C:\A&&B", so that 1 is the access
    // key. The number is filled in before the path is appended, so a "%1" within a path is not
    // taken for a placeholder.
    entry->setText(QStringLiteral("&%1  ").arg(index + 1) + MenuText(path));
    entry->setVisible(true);
    anyShown = true;
  }
  if (anyShown) Action("mnuFileMRUBase")->setEnabled(true);
}

}  // namespace velto
