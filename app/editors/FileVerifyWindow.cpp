/*
 * Runs the dialog that compares a data job's source files with a disc in a chosen drive and lists
 * the files that differ. One click handler carries the whole run: it sets the run state up, waits
 * for a readable disc, makes the window the active verifier and starts the pass 2 walk, which
 * calls VerifyFile back for the files it meets. While running_ is set, the close button and the
 * window's close box only set flags; VerifyFile turns the stop flag into a negative result that
 * ends the walk, and EndRun carries out a postponed close.
 */
#include "FileVerifyWindow.h"

#include <dirent.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MessageBox.h"
#include "app/shell/NumberFormat.h"
#include "app/shell/Progress.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/win/DriveRoots.h"

namespace velto {
namespace {

constexpr char kCloseCaption[] = "Sluiten";
constexpr char kStopCaption[] = "Stoppen";
constexpr char kCountPattern[] = "#,###,##0";
constexpr std::int32_t kCyan = 0xFFFF00;  // 0x00BBGGRR

// Layout limits (twips).
constexpr int kDrivesMinimumTwips = 120;
constexpr int kDrivesMaximumTwips = 4200;
constexpr int kListMarginTwips = 390;
constexpr int kFirstColumnMinimumTwips = 360;
constexpr int kSecondColumnMinimumTwips = 120;
constexpr int kProgressLeftTwips = 30;
constexpr int kProgressTopTwips = 45;
constexpr int kProgressMarginTwips = 360;
constexpr int kProgressMinimumTwips = 120;

// Negative results of a comparison have a fixed text; a result outside the table is shown as a
// byte position.
struct ResultText {
  int result;
  const char* text;
};
constexpr ResultText kResultTexts[] = {
    {-1, "Fout tijdens lezen"},    {-2, "Fout tijdens lezen bron"},  {-3, "Grootte wijkt af"},
    {-4, "Bestand niet gevonden"}, {-5, "Fout tijdens openen bron"},
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// True when the folder holds at least one entry: a disc is mounted there.
bool FolderListsAnything(const std::string& folder) {
  if (folder.empty()) return false;
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return false;
  bool any = false;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    // An empty mount point still lists "." and "..", so these two do not count; one other name
    // settles it.
    if (name != "." && name != "..") {
      any = true;
      break;
    }
  }
  ::closedir(directory);
  return any;
}

}  // namespace

// The table is searched first: -3 gives "Grootte wijkt af", while 2048 is not in it and gives
// "Verschil bij byte 2048". VerifyFile does not call this for 0, which stands for equal files.
std::string VerifyResultText(int result) {
  for (const ResultText& entry : kResultTexts)
    if (entry.result == result) return entry.text;
  return FormatText("Verschil bij byte %1", result);
}

frmFileVerify::frmFileVerify(int slot, QWidget* owner)
    : QDialog(owner), driveRoot(&DriveRootFolder), slot_(slot) {
  // The controls must exist before the font, the grid lines and the drives can be applied to them.
  CreateControls();
  ApplyUiFont(this);
  SetGridLines(lvwFiles, Settings().GridLines != 0);
  FillDrives();
}

frmFileVerify::~frmFileVerify() = default;

void frmFileVerify::CreateControls() {
  setObjectName("frmFileVerify");
  setWindowTitle(kFileVerifyTitle);
  lblDrives = new QLabel("Bronbestan&den verifiëren ten opzichte van de schijf in:", this);
  cmbDrives = new QComboBox(this);
  cmbDrives->setObjectName("cmbDrives");
  cmbDrives->setMinimumWidth(TwipsToPixels(kDrivesMinimumTwips));
  cmbDrives->setMaximumWidth(TwipsToPixels(kDrivesMaximumTwips));
  lblDrives->setBuddy(cmbDrives);
  chkStopat100 = new QCheckBox("Stoppen &na 100 bestanden met fouten", this);
  chkStopat100->setObjectName("chkStopat100");
  chkStopat100->setChecked(true);
  btnVerify = new QPushButton("&Verifiëren", this);
  btnVerify->setObjectName("btnVerify");
  btnVerify->setDefault(true);
  btnClose = new QPushButton(kCloseCaption, this);
  btnClose->setObjectName("btnClose");
  lblSourceCaption = new QLabel("Bron:", this);
  lblSource = new QLabel(this);
  lblSource->setObjectName("lblSource");
  lblDestCaption = new QLabel("Doel:", this);
  lblDest = new QLabel(this);
  lblDest->setObjectName("lblDest");
  lvwFiles = new QTreeWidget(this);
  lvwFiles->setObjectName("lvwFiles");
  lvwFiles->setRootIsDecorated(false);
  lvwFiles->setHeaderLabels({"Bestand met verificatiefout", "Fout"});
  lvwFiles->header()->setStretchLastSection(false);
  sbrVerify = new QStatusBar(this);
  sbrVerify->setObjectName("sbrVerify");
  sbrVerify->setSizeGripEnabled(false);
  // Left out of the layouts on purpose of placement: Form_Resize positions it by hand over the
  // status bar.
  pgrPlus = new ProgressBox(this);
  pgrPlus->setObjectName("pgrPlus");

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnVerify);
  buttons->addWidget(btnClose);
  buttons->addStretch();
  auto* choice = new QGridLayout;
  choice->addWidget(lblDrives, 0, 0, 1, 2);
  choice->addWidget(cmbDrives, 1, 0, 1, 2, Qt::AlignLeft);
  choice->addWidget(chkStopat100, 2, 0, 1, 2);
  choice->addWidget(lblSourceCaption, 3, 0);
  choice->addWidget(lblSource, 3, 1);
  choice->addWidget(lblDestCaption, 4, 0);
  choice->addWidget(lblDest, 4, 1);
  choice->setColumnStretch(1, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(choice, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(lvwFiles, 1);
  layout->addWidget(sbrVerify);
  // Room for one line of text plus the margin that Form_Resize keeps free above and below the
  // progress bar.
  sbrVerify->setMinimumHeight(TwipsToPixels(kProgressTopTwips * 2) + fontMetrics().height());
  resize(TwipsToPixels(8000), TwipsToPixels(5500));
  lvwFiles->setColumnWidth(0, TwipsToPixels(5000));
  lvwFiles->setColumnWidth(1, TwipsToPixels(2200));

  connect(btnVerify, &QPushButton::clicked, this, [this] { btnVerify_Click(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

// The letter goes along as item data because StartRun needs it, not the shown name. When no name
// matches the last used recorder, the first drive stays selected.
void frmFileVerify::FillDrives() {
  const std::string last = Settings().LastRecorders;
  for (const DriveInfo& drive : Drives()) {
    if (!drive.HasLetter()) continue;
    const std::string name = DriveDisplayName(drive);
    cmbDrives->addItem(Text(name), drive.Letter);
    if (name == last) cmbDrives->setCurrentIndex(cmbDrives->count() - 1);
  }
  btnVerify->setEnabled(cmbDrives->count() > 0);
}

void frmFileVerify::btnVerify_Click() {
  if (running_ || cmbDrives->currentIndex() < 0) return;
  StartRun();
  RunVerification();
  EndRun();
}

void frmFileVerify::StartRun() {
  const char letter = static_cast<char>(std::toupper(cmbDrives->currentData().toInt()));
  drive_ = std::string(1, letter) + ":";
  // Without a driveRoot function the folder is empty, which DiscReady treats as a drive that is
  // not ready.
  rootFolder_ = driveRoot ? driveRoot(letter) : std::string();
  stopRequested_ = false;
  closeRequested_ = false;
  // A stop request still set in the job's run state is cleared before the walk begins.
  if (Jobs().IsOpen(slot_)) Jobs().RunState(slot_).AbortRequested = FlagOff;
  running_ = true;
  btnVerify->setEnabled(false);
  cmbDrives->setEnabled(false);
  // Saved before the stop caption replaces it, so that EndRun can put it back.
  closeCaption_ = btnClose->text();
  btnClose->setText(kStopCaption);
  lvwFiles->clear();
  compared_ = 0;
  differing_ = 0;
  DrawProgress(*pgrPlus, -1, kCyan, std::string("Bezig met initialiseren") + "...");
}

// A disc that is not ready ends the run without an outcome message. The result of ScanJobFiles is
// not used, since RunOutcomeText goes by the flag and the count that this window keeps itself.
void frmFileVerify::RunVerification() {
  if (!DiscReady()) return;
  {
    // The inner block limits the registration to the walk: it has ended before the message box
    // opens.
    const ScopedFileVerifier verifier(this);
    ScanJobFiles(slot_, ScanVerify);
  }
  ShowMessage(RunOutcomeText(), MbOk | MbIconInformation);
}

void frmFileVerify::EndRun() {
  DrawProgress(*pgrPlus, -1, 0, "");
  running_ = false;
  btnVerify->setEnabled(cmbDrives->count() > 0);
  cmbDrives->setEnabled(true);
  btnClose->setText(closeCaption_.isEmpty() ? QString(kCloseCaption) : closeCaption_);
  lblSource->clear();
  lblDest->clear();
  // Comes last, so the controls are restored and running_ is off before the dialog hides and
  // exec() can return.
  if (closeRequested_) done(QDialog::Rejected);
}

// Each retry reads the folder again, so a disc inserted while the question is open is found. Any
// answer other than retry gives false.
bool frmFileVerify::DiscReady() {
  for (;;) {
    GoEventsHook(0);
    if (FolderListsAnything(rootFolder_)) return true;
    const int answer = ShowMessage(FormatText("Het station %1 is niet gereed.", drive_),
                                   MbRetryCancel | MbIconQuestion);
    if (answer != IdRetry) return false;
  }
}

// A stop by the user outranks the differences found so far. A run ended by the difference limit
// leaves stopRequested_ off and therefore reports its count.
std::string frmFileVerify::RunOutcomeText() const {
  if (stopRequested_) return "Bewerking afgebroken door gebruiker.";
  if (differing_ > 0) return FormatText("%1 bestand(en) niet correct bij verifiëren.", differing_);
  return "Bewerking met succes voltooid.";
}

// Both negative results end the whole walk: -2 after a stop by the user, -3 at the difference
// limit. A differing file below that limit still gives 1.
int frmFileVerify::VerifyFile(const std::string& discPath, const std::string& sourcePath) {
  const std::string shownPath = drive_ + discPath;
  lblDest->setText(Text(shownPath));
  lblSource->setText(Text(sourcePath));
  // Painted at once, because the walk does not return to the event loop before the comparison
  // starts.
  lblDest->repaint();
  lblSource->repaint();
  ++compared_;
  const std::int32_t total = Jobs().IsOpen(slot_) ? Jobs().RunState(slot_).FileCount : 0;
  DrawProgress(*pgrPlus, compared_, total,
               "Bezig met controleren: " + FormatNumber(compared_, kCountPattern) + " van " +
                   FormatNumber(total, kCountPattern));
  // The disc path begins with "/", the root folder ends with it.
  const std::string discFile = rootFolder_ + discPath.substr(discPath.empty() ? 0 : 1);
  // With root folder "/media/cd/" and disc path "/A/B.TXT" the file compared is
  // "/media/cd/A/B.TXT"; for drive D the list shows it as "D:/A/B.TXT".
  const int result = UtilityLibrary::Instance().MatchFiles(discFile, sourcePath);
  if (result != 0) {
    new QTreeWidgetItem(lvwFiles, {Text(shownPath), Text(VerifyResultText(result))});
    ++differing_;
  }
  // A stop click handled in this call is seen by the test right after it. The current file is
  // already compared and listed by then, so a stop takes effect between files.
  GoEventsHook(0);
  if (stopRequested_) return -2;
  // The box is read at the moment of the difference, so its state during the run counts, not the
  // one at the start.
  if (result != 0 && differing_ == kVerifyDifferenceLimit && chkStopat100->isChecked()) return -3;
  return 1;
}

// During a run this asks for a stop and leaves the window open with its list of differences;
// closeEvent also asks for the close.
void frmFileVerify::btnClose_Click() {
  if (running_) {
    stopRequested_ = true;
    return;
  }
  done(QDialog::Rejected);
}

// Esc arrives here in a QDialog. Going through the button makes it stop a run instead of hiding
// the window while the walk still uses it.
void frmFileVerify::reject() { btnClose_Click(); }

void frmFileVerify::closeEvent(QCloseEvent* event) {
  if (!running_) {
    // The base handler calls reject(), which with running_ off leads through btnClose_Click to
    // done().
    QDialog::closeEvent(event);
    return;
  }
  // The run ends first; the window closes when it has.
  stopRequested_ = true;
  closeRequested_ = true;
  event->ignore();
}

void frmFileVerify::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Form_Resize();
}

void frmFileVerify::Form_Resize() {
  const int first = lvwFiles->columnWidth(0);
  const int second = lvwFiles->columnWidth(1);
  const int room = std::max(PixelsToTwips(lvwFiles->width()) - kListMarginTwips, 0);
  // Keeps the ratio of the two columns: widths 300 and 100 with room 8000 give 6000 and 2000. The
  // widths are pixels and the room is twips, but only their ratio enters. When both widths are 0
  // the room is halved, which avoids a division by zero.
  const int share = first + second > 0 ? room * first / (first + second) : room / 2;
  const int firstTwips = std::max(share, kFirstColumnMinimumTwips);
  // The minimums win over the room: room 400 at the same ratio gives 300, raised to 360, and the
  // remaining 40 is raised to 120.
  const int secondTwips = std::max(room - firstTwips, kSecondColumnMinimumTwips);
  lvwFiles->setColumnWidth(0, TwipsToPixels(firstTwips));
  lvwFiles->setColumnWidth(1, TwipsToPixels(secondTwips));
  const int innerWidth = PixelsToTwips(width());
  const int barWidth = std::max(innerWidth - kProgressMarginTwips, kProgressMinimumTwips);
  const int barTop = sbrVerify->y() + TwipsToPixels(kProgressTopTwips);
  pgrPlus->setGeometry(TwipsToPixels(kProgressLeftTwips), barTop, TwipsToPixels(barWidth),
                       std::max(sbrVerify->height() - 2 * TwipsToPixels(kProgressTopTwips), 1));
  // The bar overlaps the status bar, its sibling, and must lie above it to be seen.
  pgrPlus->raise();
}

// The window lives on the stack, so exec() must block until it closes. Without an owner the active
// window becomes the parent.
void ShowFileVerify(int slot, QWidget* owner) {
  frmFileVerify window(slot, owner ? owner : QApplication::activeWindow());
  window.exec();
}

}  // namespace velto
