/*
 * Builds an image file from a data job, from the user's choices to the finished build.
 * BuildDataImage checks the job, asks for the disc kind and the file name, and hands both to
 * frmBuildImage through RunBuildImage. That window drives its ImageBuild object from a timer: each
 * tick runs one phase, and Follow either starts the next phase or finishes. Cancelling is a
 * request kept in tag_ that the progress phase passes on, so the window stays open until Finish()
 * has run.
 */
#include "BuildImageWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "JobWindowHost.h"
#include "app/engine/JobSlots.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/Progress.h"
#include "app/shell/TextFields.h"
#include "app/shell/UtilityLibrary.h"
#include "common/Clock.h"

namespace velto {
namespace {

constexpr int kProgressWidth = 330;
constexpr std::int32_t kSaveDialog = 5;
constexpr char kAllFilesFilter[] = "Alle bestanden (*.*)|*.*|";

// Holds the last disc kind chosen for as long as the program runs; 0 means that none has been
// chosen yet.
int& LastMediaKind() {
  static int kind = 0;
  return kind;
}

QWidget* MainWindowOwner() { return JobWindowServices().main.data(); }

// A Disc-Capsule has the same filter for every disc kind. For a track image the UDF type needs
// both an edition that manages DVD and a kind other than CD; otherwise it is ISO.
std::string SaveFilter(int menuIndex, int mediaKind) {
  if (menuIndex == BuildDiscImage)
    return std::string("Disc-Capsule (*.dcp)|*.dcp|") + kAllFilesFilter;
  if (Edition().ManagesDvd() && mediaKind != MediaCd)
    return std::string("UDF-beeldbestand (*.udi)|*.udi|") + kAllFilesFilter;
  return std::string("ISO-beeldbestand (*.iso)|*.iso|") + kAllFilesFilter;
}

}  // namespace

// --- frmBuildImage ---

frmBuildImage::frmBuildImage(BuildImageArguments arguments, QWidget* owner,
                             VolumeFreeKBFunction volumeFreeKB)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      build_(std::move(arguments), View(std::move(volumeFreeKB))) {
  setObjectName("frmBuildImage");
  setModal(true);
  // Must come before the labels are filled and the timer is started, because both use the controls
  // made here.
  BuildControls();
  ApplyUiFont(this);
  const BuildImageArguments& given = build_.Arguments();
  lblStrFilename->setText(QString::fromStdString(ImageKindText(given.mode) + ":"));
  lblFilename->setText(QString::fromStdString(build_.File()));
  btnCancel->setText("Annuleren");
  setWindowTitle(QString::fromStdString(given.caption));
  // This just arms the timer; the first step runs when the event loop delivers the tick, after the
  // constructor has returned.
  StartPhase(build_.StartsWithTape() ? Phase::Tape : Phase::Build);
}

frmBuildImage::~frmBuildImage() = default;

void frmBuildImage::BuildControls() {
  pctIcon = new QLabel(this);
  pctIcon->setObjectName("pctIcon");
  pctIcon->setPixmap(style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(32, 32));
  lblStrFilename = new QLabel(this);
  lblStrFilename->setObjectName("lblStrFilename");
  lblFilename = new QLabel(this);
  lblFilename->setObjectName("lblFilename");
  // Keeps Qt from reading a file name that contains markup characters as rich text.
  lblFilename->setTextFormat(Qt::PlainText);
  pgrPlus = new ProgressBox(this);
  pgrPlus->setObjectName("pgrPlus");
  pgrPlus->setMinimumSize(kProgressWidth, 20);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName("btnCancel");
  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblStrFilename);
  texts->addWidget(lblFilename);
  texts->addWidget(pgrPlus);
  auto* row = new QHBoxLayout(this);
  row->addWidget(pctIcon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  row->addWidget(btnCancel, 0, Qt::AlignBottom);
  // Ties the window to its size hint, so it grows or shrinks with the file name shown.
  row->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
  connect(tmrTimer, &QTimer::timeout, this, [this] { tmrTimer_Timer(); });
}

// The controls are made after the build; it draws into them only once the
// timer runs.
ImageBuildView frmBuildImage::View(VolumeFreeKBFunction volumeFreeKB) {
  ImageBuildView view;
  view.volumeFreeKB = std::move(volumeFreeKB);
  // Captures this, so the view handed to the build must not be called after the window is gone.
  view.drawProgress = [this](int value, std::int32_t total, const std::string& caption) {
    DrawProgress(*pgrPlus, value, total, caption);
  };
  view.showFile = [this](const std::string& file) {
    lblFilename->setText(QString::fromStdString(file));
  };
  return view;
}

// Sets a mark and stops nothing itself. The next progress tick reads it, which can take up to the
// full interval; the build and tape phases do not look at it.
void frmBuildImage::btnCancel_Click() { tag_ = "1"; }

void frmBuildImage::tmrTimer_Timer() {
  // Makes each tick a single shot. A step that takes long or runs its own event loop is not
  // entered a second time, and StartPhase arms the timer again when there is more to do.
  tmrTimer->stop();
  switch (phase_) {
    case Phase::Build:
      return Follow(build_.Build());
    case Phase::Progress:
      // Reports the cancel mark to the build, which answers with the next step; the window does
      // not close on the mark alone.
      return Follow(build_.Progress(tag_ == "1"));
    case Phase::Tape:
      build_.WriteTape(this);
      return Finish();
  }
}

// The build and tape phases start as soon as the window is up; the
// progress phase asks the engine once a second.
void frmBuildImage::StartPhase(Phase phase) {
  phase_ = phase;
  // Nominal times of 1 ms for build, 1000 ms for progress and 2 ms for tape, which ScaledMs then
  // adapts.
  const int nominalMs = phase == Phase::Build ? 1 : phase == Phase::Progress ? 1000 : 2;
  tmrTimer->start(static_cast<int>(ScaledMs(nominalMs)));
}

// Turns the build's answer into the next phase. Progress leads back to StartPhase, so polling goes
// on until the answer is Tape or Close.
void frmBuildImage::Follow(ImageBuild::Next next) {
  switch (next) {
    case ImageBuild::Next::Progress:
      return StartPhase(Phase::Progress);
    case ImageBuild::Next::Tape:
      return StartPhase(Phase::Tape);
    case ImageBuild::Next::Close:
      return Finish();
  }
}

void frmBuildImage::Finish() {
  tmrTimer->stop();
  build_.Finish();
  // Set before done(), so that reject() and closeEvent() let the window go from here on. The
  // build's own Finish() comes first, and the result is read after it.
  finished_ = true;
  done(build_.Result());
}

// The build is never left running behind a closed window.
void frmBuildImage::reject() {
  // Escape arrives here and the window's close command in closeEvent; until Finish() has run, both
  // count as a press on Cancel.
  if (finished_)
    QDialog::reject();
  else
    btnCancel_Click();
}

void frmBuildImage::closeEvent(QCloseEvent* event) {
  if (finished_) {
    QDialog::closeEvent(event);
    return;
  }
  btnCancel_Click();
  // Without this the window would close while the build still needs its timer and labels.
  event->ignore();
}

// --- frmBuildImageType ---

frmBuildImageType::frmBuildImageType(const std::string& caption, QWidget* owner) : QDialog(owner) {
  setObjectName("frmBuildImageType");
  setWindowTitle(QString::fromStdString(caption));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  optCD = new QRadioButton("&CD", this);
  optCD->setObjectName("optCD");
  // One button is checked from the start, so OK gives a kind even when the user touches nothing.
  optCD->setChecked(true);
  optDVD = new QRadioButton("&DVD", this);
  optDVD->setObjectName("optDVD");
  OptBD = new QRadioButton("&BD", this);
  OptBD->setObjectName("OptBD");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Annuleren", this);
  btnCancel->setObjectName("btnCancel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(optCD, 0, 0);
  grid->addWidget(optDVD, 1, 0);
  grid->addWidget(OptBD, 2, 0);
  grid->addWidget(btnOK, 0, 1);
  grid->addWidget(btnCancel, 1, 1);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ApplyUiFont(this);
}

void frmBuildImageType::btnOK_Click() {
  // The three radio buttons share a parent and exclude each other, so when neither DVD nor BD is
  // checked the choice is CD.
  result_ = optDVD->isChecked() ? MediaDvd : OptBD->isChecked() ? MediaBd : MediaCd;
  accept();
}

// --- Callers ---

int RunBuildImage(const BuildImageArguments& arguments) {
  // The window lives on the stack and runs modally, so its result is read before it is destroyed.
  frmBuildImage window(arguments, MainWindowOwner());
  RunJobDialog(window);
  return window.Result();
}

int ChooseImageMediaKind(const std::string& caption) {
  frmBuildImageType window(caption, MainWindowOwner());
  RunJobDialog(window);
  // A result of 0 means the dialog was cancelled; the kind remembered from an earlier choice is
  // then kept.
  if (window.Result() != 0) LastMediaKind() = window.Result();
  return window.Result();
}

int LastImageMediaKind() { return LastMediaKind(); }

// Returns the result of the build, or 0 when a check fails or the user cancels one of the dialogs.
// The checks come before the first dialog, so a job that cannot be built asks no questions.
int BuildDataImage(int slot, int menuIndex) {
  if (menuIndex != BuildTrackImage && menuIndex != BuildDiscImage) return 0;
  if (!Jobs().IsOpen(slot) || Jobs().Record(slot).Kind != JobKindData) return 0;
  // A job that is queued or running owns the image names of its slot.
  if (!IsEditableState(Jobs().RunState(slot).RunState)) return 0;
  if (Jobs().Record(slot).EntryCount == 0) {
    ShowMessage("De lijst met taken is leeg.", MbIconInformation);
    return 0;
  }
  const std::string caption = PlainCaption(
      menuIndex == BuildTrackImage ? "&Trackbeeld opbouwen..." : "&Disc-Capsule opbouwen...");
  // An edition that does not manage DVD has a single kind to offer, so CD is taken without asking.
  int mediaKind = MediaCd;
  if (Edition().ManagesDvd()) {
    mediaKind = ChooseImageMediaKind(caption);
    if (mediaKind == 0) return 0;
  }
  std::string file;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(
          MainWindowOwner(), kSaveDialog, caption, SaveFilter(menuIndex, mediaKind), file) == 0)
    return 0;
  // Cuts the returned name at its first null character, so the test for an empty name sees the
  // real text.
  TrimAtNull(file);
  // The job may have been closed while the dialogs were up, so its slot is checked again before
  // the build uses it.
  if (file.empty() || !Jobs().IsOpen(slot)) return 0;
  BuildImageArguments arguments;
  arguments.mode = menuIndex;
  arguments.mediaKind = mediaKind;
  arguments.slot = slot;
  arguments.file = file;
  arguments.caption = caption;
  return RunBuildImage(arguments);
}

}  // namespace velto
