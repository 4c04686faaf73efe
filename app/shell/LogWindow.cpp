/*
 * Shows the activity log in a tool window, with menus to save, copy, clear and annotate it, and
 * asks for notes in a small dialog. The log itself is the table's model: when it reports an added
 * entry, ShowEntry selects that row, and the selection change passes the row back to the log. A
 * user's close leaves the window alive; Unload saves the log, takes the window's place and then
 * really closes it.
 */
#include "LogWindow.h"

#include "UtilityLibrary.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "BusyStatus.h"
#include "EditionConfig.h"
#include "InterfaceFont.h"
#include "LogEventCodes.h"
#include "MessageBox.h"
#include "MessageBoxLayout.h"
#include "PlainCaption.h"
#include "TextFields.h"
#include "Twips.h"

namespace velto {
namespace {

// Twips, 1,440 to the inch, so this is a quarter of an inch; the centred size below is in pixels.
constexpr int kOffScreenMarginTwips = 360;
constexpr int kCentredWidth = 540;
constexpr int kCentredHeight = 310;
constexpr int kHeadColumnWidth = 240;
constexpr char kSaveFilter[] =
    "Logbestand (*.log)|*.log|Tekstbestand (*.txt)|*.txt|Alle bestanden (*.*)|*.*|";
constexpr char kNoteTitle[] = "Gebruikersnotitie naar activiteitenlogboek";
constexpr char kClearQuestion[] = "Weet u zeker dat u alle loggevens wilt verwijderen?";

// "Name (*.x)|*.x|..." as a Qt filter: the names, which carry their patterns.
// The utility library's save dialog (kind 5), which asks through the question seam.
std::string AskSaveFileName(QWidget* owner) {
  // A result other than 1 gives an empty name, which LogSaveAs takes as "do not save".
  std::string file;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(owner, 5, std::string(), kSaveFilter,
                                                          file) != 1)
    return {};
  return StripAtNull(file);
}

std::array<QIcon, 5> IconClassPictures(const QStyle* style) {
  // The position is the icon class of an entry, 0 to 4, so the order must follow IconClassOfCode;
  // class 0 has an empty icon.
  return {QIcon(), style->standardIcon(QStyle::SP_MessageBoxInformation),
          style->standardIcon(QStyle::SP_MessageBoxWarning),
          style->standardIcon(QStyle::SP_MessageBoxCritical),
          style->standardIcon(QStyle::SP_FileDialogDetailedView)};
}

class HourglassPointer {
public:
  // Qt stacks override cursors, so one set here needs exactly one restore. The destructor gives it
  // back however the function is left.
  HourglassPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourglassPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

QRect LogWindowGeometry(const WindowPlace& place, const QRect& screen, const QRect& workArea) {
  const auto [left, top, width, height] = place;
  // The stored place is in twips, so the screen's size is converted before comparing. The margin
  // makes a window whose top lies in the last strip above the bottom edge count as off screen too.
  const bool offScreen = left > PixelsToTwips(screen.width()) ||
                         top > PixelsToTwips(screen.height()) - kOffScreenMarginTwips;
  if (offScreen || width <= 0 || height <= 0) {
    // Centres in the work area, which may not start at 0: with 1920 x 1040 pixels at the origin,
    // left is (1920 - 540) / 2 = 690 and top (1040 - 310) / 2 = 365.
    return {workArea.left() + (workArea.width() - kCentredWidth) / 2,
            workArea.top() + (workArea.height() - kCentredHeight) / 2, kCentredWidth,
            kCentredHeight};
  }
  return PixelRect({left, top, width, height});
}

WindowPlace LogWindowPlaceOf(const QRect& geometry) {
  // Converts back to the twips that LogWindowGeometry expects, so the place Unload returns can be
  // handed to PlaceWindow later.
  return {PixelsToTwips(geometry.left()), PixelsToTwips(geometry.top()),
          PixelsToTwips(geometry.width()), PixelsToTwips(geometry.height())};
}

// ---- frmLog ----------------------------------------------------------------

frmLog::frmLog(ActivityLog& log, QWidget* parent) : QMainWindow(parent, Qt::Tool), log_(log) {
  setObjectName(QStringLiteral("frmLog"));
  setWindowTitle(QString::fromStdString(Edition().Title()) + QStringLiteral(" Log"));
  log_.SetIcons(IconClassPictures(style()));
  BuildList();
  BuildMenus();
  ApplyUiFont(this);
}

void frmLog::BuildList() {
  lvwLog = new QTableView(this);
  lvwLog->setObjectName(QStringLiteral("lvwLog"));
  lvwLog->setModel(&log_);
  lvwLog->verticalHeader()->hide();
  lvwLog->horizontalHeader()->setSectionsClickable(false);
  lvwLog->horizontalHeader()->setStretchLastSection(true);
  lvwLog->setColumnWidth(0, kHeadColumnWidth);
  lvwLog->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwLog->setWordWrap(false);
  lvwLog->setContextMenuPolicy(Qt::CustomContextMenu);
  // Called even for "off", because it also sets whether cells or rows are selected.
  SetGridLines(false);
  setCentralWidget(lvwLog);  // the list fills the client area

  // The view gets its selection model from setModel, so this connection has to follow it; setting
  // another model later would leave the connection on the old selection model.
  connect(lvwLog->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &frmLog::ListSelectionChanged);
  connect(lvwLog, &QTableView::doubleClicked, this, [this] { LogNote(); });
  connect(lvwLog, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
    // The Edit menu of the menu bar serves as the context menu too. BuildMenus creates it after
    // this connection is made, which works because the members are read when the user asks for the
    // menu.
    mnuEdit->setDefaultAction(mnuNote);
    mnuEdit->exec(lvwLog->viewport()->mapToGlobal(at));
  });
  // Entries are shown through the log's signal, not by LogAdd, so one added to the log directly is
  // shown as well.
  connect(&log_, &ActivityLog::EntryAdded, this, &frmLog::ShowEntry);
}

void frmLog::BuildMenus() {
  mnuLog = menuBar()->addMenu(QStringLiteral("Opnemen in &logboek"));
  mnuLog->addAction(QStringLiteral("Logboek op&slaan"), this, [this] { LogSave(LogFilePath()); });
  mnuLog->addAction(QStringLiteral("Log&boek opslaan naar bestand..."), this,
                    [this] { LogSaveAs(); });
  QAction* print = mnuLog->addAction(QStringLiteral("Af&drukken..."));
  print->setVisible(false);
  mnuLog->addSeparator();
  mnuLog->addAction(QStringLiteral("&Sluiten"), this, [this] { close(); });

  mnuEdit = menuBar()->addMenu(QStringLiteral("B&ewerken"));
  mnuEdit->addAction(QString::fromUtf8("&Kopiëren:"), this, [this] { LogCopy(); });
  mnuEdit->addAction(QStringLiteral("Wiss&en"), this, [this] { LogClear(); });
  mnuEdit->addSeparator();
  mnuNote = mnuEdit->addAction(QStringLiteral("&Notitie toevoegen aan logboek..."), this,
                               [this] { LogNote(); });
}

void frmLog::SetGridLines(bool on) {
  lvwLog->setShowGrid(on);
  lvwLog->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void frmLog::PlaceWindow(const WindowPlace& place) {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Without a screen there is nothing to measure against, and the window keeps the place it has.
  if (!screen) return;
  setGeometry(LogWindowGeometry(place, screen->geometry(), screen->availableGeometry()));
}

void frmLog::ShowEntry(int row) {
  const QModelIndex index = log_.index(row, 0);
  // Selects the whole row whatever the grid setting. This fires ListSelectionChanged, so the new
  // entry also becomes the log's selected one.
  lvwLog->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lvwLog->scrollTo(index);
}

void frmLog::ListSelectionChanged() {
  const QModelIndexList rows = lvwLog->selectionModel()->selectedIndexes();
  // With single selection the selected cells lie in one row, so the first will do; -1 tells the
  // log that nothing is selected.
  log_.Select(rows.isEmpty() ? -1 : rows.front().row());
}

void frmLog::LogAdd(int job, int messageCode, const std::string& message) {
  log_.Add(job, messageCode, message);
}

void frmLog::LogLoad(const std::string& logFilename) {
  log_.Load(logFilename);
  if (log_.Count() > 0) lvwLog->scrollToBottom();
}

void frmLog::LogSave(const std::string& logFilename) {
  HourglassPointer hourglass;
  ShowBusyStatus("Bezig met opslaan...");
  // The result is not looked at here, so callers, Unload among them, go on after a failed save.
  log_.Save(logFilename);  // a log that cannot be written is not reported
  ShowBusyStatus("");
}

void frmLog::LogCopy() {
  HourglassPointer hourglass;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(log_.Text()));
}

void frmLog::LogSaveAs() {
  const std::string name = AskSaveFileName(this);
  if (!name.empty()) LogSave(name);
}

void frmLog::LogNote() {
  const std::string note = AskLogNote(this);
  if (note.empty()) return;
  // The note belongs to job 0, the program itself. Its code, 401, is above kLastAppendedLogCode,
  // so it goes in below the selected entry, which ListSelectionChanged keeps the log informed of.
  LogAdd(0, LogUserNote, PlainCaption(kNoteLabelCaption) + " - " + note);
}

void frmLog::LogClear() {
  // The second button, No, is the default, so pressing Enter at once keeps the log.
  if (ShowMessage(kClearQuestion, MbYesNo | MbDefaultButton2) == IdYes) log_.Clear();
}

WindowPlace frmLog::Unload() {
  // Saves to the standard log file whatever name the user last saved under. The flag must be set
  // before close(), or closeEvent would ignore the close and merely hide the window.
  LogSave(LogFilePath());
  const WindowPlace place = LogWindowPlaceOf(geometry());
  unloading_ = true;
  close();
  return place;
}

void frmLog::closeEvent(QCloseEvent* event) {
  if (unloading_) return QMainWindow::closeEvent(event);
  // The user's close only hides the window; the log lives on.
  event->ignore();
  // A command that has been set runs in place of hide(), so it has to take care of the window
  // itself.
  if (showLogCommand_)
    showLogCommand_();
  else
    hide();
}

// ---- frmLogNote ------------------------------------------------------------

frmLogNote::frmLogNote(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmLogNote"));
  setWindowTitle(QString::fromUtf8(kNoteTitle));
  lblNote = new QLabel(QString::fromUtf8(kNoteLabelCaption), this);
  lblNote->setObjectName(QStringLiteral("lblNote"));
  txtNote = new QPlainTextEdit(this);
  txtNote->setObjectName(QStringLiteral("txtNote"));
  lblNote->setBuddy(txtNote);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // The box starts empty and textChanged has not fired yet, so the button must be disabled by
  // hand; the connection below takes over from the first change.
  btnOK->setEnabled(false);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Annuleren"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblNote);
  layout->addWidget(txtNote);
  layout->addLayout(buttons);

  connect(txtNote, &QPlainTextEdit::textChanged, this,
          [this] { btnOK->setEnabled(!txtNote->toPlainText().isEmpty()); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // Set by the OK button alone. After Cancel, Esc or closing the window it stays false, and
    // Note() returns an empty text even if something was typed.
    accepted_ = true;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ApplyUiFont(this);
}

std::string frmLogNote::Note() const {
  return accepted_ ? txtNote->toPlainText().toStdString() : std::string();
}

std::string AskLogNote(QWidget* owner) {
  Question question;
  question.kind = QuestionKind::Text;
  question.title = kNoteTitle;
  question.text = PlainCaption(kNoteLabelCaption);
  // The lambda that shows the dialog is handed to Ask along with a description of the question.
  // The note is copied out before the dialog goes out of scope.
  const Answer answer = Ask(question, [owner] {
    frmLogNote dialog(owner);
    dialog.exec();
    const std::string note = dialog.Note();
    if (note.empty()) return Answer::Cancel();
    Answer typed;
    typed.text = note;
    return typed;
  });
  // Cancelling and an empty note look the same to the caller: LogNote adds nothing in either case.
  return answer.cancelled ? std::string() : answer.text;
}

}  // namespace velto
