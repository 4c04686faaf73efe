/*
 * The window of a job that records an existing image file. Typing a name, picking a recent one,
 * browsing, using the finder and loading the job all lead to CheckImageFile, which stores the name
 * in the record, shows what the image is and switches the options on for track images. The status
 * label also serves as state: EnableKindControls reads its text to decide whether the options
 * apply.
 */
#include "ImageJobWindow.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/shell/ComboLists.h"
#include "app/engine/DiscInfo.h"
#include "ImageJobRules.h"
#include "ImageOptionsDialog.h"
#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/JobSlots.h"
#include "app/shell/DriveTable.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TextFields.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr std::int32_t kOpenOneFile = 1;
constexpr char kImageDialogTitle[] = "Disc-Capsule - Trackbeeld";
// Every kind of image the job takes comes first, so the picker shows them all at once.
constexpr char kImageFilter[] =
    "Alle beeldbestanden (*.dcp;*.iso;*.ima;*.img;*.image;*.udi)|"
    "*.dcp;*.iso;*.ima;*.img;*.image;*.udi|"
    "Disc-Capsule (*.dcp)|*.dcp|"
    "Ander beeldbestand (*.iso;*.ima;*.img;*.image;*.udi)|*.iso;*.ima;*.img;*.image;*.udi|"
    "Alle bestanden (*.*)|*.*|";

// The window's first size (twips).
constexpr int kLoadWidth = 6600;
constexpr int kLoadHeight = 3165;

constexpr int kFileLabelTop = JobWindowBase::kKindAreaTop;
// The file name keeps this much room, its browse button beside it (twips).
constexpr int kLeastFileNameWidth = 4800;

JobWindowTraits ImageTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindImage;
  traits.windowName = "frmJobImage";
  traits.editButtons = {"btbAdd",     "btbAddFinder", "btbSepOptions",
                        "btbOptions", "btbSep1",      "btbImage"};
  return traits;
}

// Labels break lines at LF; the engine's texts may carry CR LF.
QString LabelText(const std::string& text) {
  return QString::fromStdString(text).replace("\r\n", "\n");
}

}  // namespace

frmJobImage::frmJobImage(int slot, QWidget* parent) : JobWindowBase(slot, ImageTraits(), parent) {
  lblFileNameString_ = new QLabel("Beeldbestand voor sch&ijf:", this);
  lblFileNameString_->setObjectName("lblFileNameString");
  Place(lblFileNameString_, 60, kFileLabelTop, 4000, 255);
  cmbFileName_ = new QComboBox(this);
  cmbFileName_->setObjectName("txtFileName");
  cmbFileName_->setEditable(true);
  // Typed names stay out of the list, which is filled from the recent images.
  cmbFileName_->setInsertPolicy(QComboBox::NoInsert);
  lblFileNameString_->setBuddy(cmbFileName_);
  Place(cmbFileName_, 60, kFileLabelTop + 255, 6000, 315);
  btnBrowse_ = new QPushButton("...", this);
  btnBrowse_->setObjectName("btnBrowse");
  btnBrowse_->setToolTip("Bladeren...");
  Place(btnBrowse_, 6060, kFileLabelTop + 255, 315, 315);
  lblReaderStatus_ = new QLabel(this);
  lblReaderStatus_->setObjectName("lblReaderStatus");
  lblReaderStatus_->setWordWrap(true);
  lblReaderStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblReaderStatus_->setStyleSheet("color: rgb(255, 0, 0);");
  Place(lblReaderStatus_, 60, kFileLabelTop + 630, 6000, 480);
  FollowsWindowSize(cmbFileName_, kLeastFileNameWidth, -1);
  FollowsWindowSize(lblReaderStatus_, kLeastFileNameWidth, -1);
  PlacedFromTheEdges(btnBrowse_);
  // A label has no double-click signal, so eventFilter watches for it.
  lblReaderStatus_->installEventFilter(this);

  // This signal covers typing as well as names set by code.
  connect(cmbFileName_, &QComboBox::editTextChanged, this, [this] { CheckImageFile(); });
  // Picking the entry that is already shown changes no text, so this second signal is what makes
  // that pick check the file again.
  connect(cmbFileName_, &QComboBox::activated, this, [this] { CheckImageFile(); });
  connect(btnBrowse_, &QPushButton::clicked, this, [this] { Command_Add(); });
  resize(TwipsToPixels(kLoadWidth), TwipsToPixels(kLoadHeight));
}

// The line edit exists because the constructor makes the combo box editable.
QLineEdit* frmJobImage::txtFileName() { return cmbFileName_->lineEdit(); }

void frmJobImage::LoadKindControls() {
  FillComboFromList(Settings().RecentImages, cmbFileName_);
  SetFileName(Record().ImagePath);
}

void frmJobImage::SetFileName(const std::string& path) {
  const QString text = QString::fromStdString(path);
  // Setting an unchanged text sends no signal, so the check is then called directly. Otherwise the
  // signal runs it, and calling it here as well would do the work twice.
  if (cmbFileName_->currentText() == text)
    CheckImageFile();
  else
    cmbFileName_->setEditText(text);
}

void frmJobImage::CheckImageFile() {
  // Nothing is written to the record while the window is unloaded or the job cannot be edited.
  if (IsUnloaded() || !JobIsEditable()) return;
  const std::string name = cmbFileName_->currentText().toStdString();
  Record().ImagePath = name;
  // The name alone decides whether this is a track image; the size just adds a second line. A
  // missing "x.iso" therefore still counts as one, without a size.
  const std::optional<std::string> trackStatus = TrackImageStatus(name, FileSizeOf(name));
  const bool trackImage = trackStatus.has_value();
  // The engine is asked about the file only when the name is not that of a track image.
  lblReaderStatus_->setText(LabelText(trackImage ? *trackStatus : WholeDiscStatus(name)));
  // The toolbar button and the main window's menu command are two separate actions, and both must
  // follow the kind of image.
  if (QAction* options = EditButtonByKey("btbOptions")) options->setEnabled(trackImage);
  if (frmMain* main = JobWindowServices().main) {
    if (QAction* options = main->Action("mnuEditOptions")) options->setEnabled(trackImage);
  }
  Record().IsTrackImage = trackImage ? -1 : 0;
  MarkJobModified(Slot());
}

std::string frmJobImage::WholeDiscStatus(const std::string& path) const {
  qz::QzEngineClient* engine = JobEngine();
  // The blank text lacks the track image word, so the options stay off when EnableKindControls
  // reads it.
  if (!engine) return " ";
  return GetDiscInfo(*engine, Drives().ProgramHandle, kImageFileDrive, path, true).text;
}

void frmJobImage::Command_Add() {
  // The current name goes in with the call, and the chosen one comes back in the same string.
  std::string file = cmbFileName_->currentText().toStdString();
  const std::int32_t chosen = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      this, kOpenOneFile, kImageDialogTitle, kImageFilter, file);
  // The job may have been unloaded while the picker was open, so this is tested before the
  // controls are touched.
  if (IsUnloaded()) return;
  // The returned string may carry a null character after the path; what follows it is cut off.
  if (chosen != 0) cmbFileName_->setEditText(QString::fromStdString(StripAtNull(file)));
  // Runs after a cancelled picker too, so a file that has changed on disk gets a fresh status
  // under the same name.
  CheckImageFile();
}

void frmJobImage::Command_AddFinder() {
  const JobWindowHost& host = JobWindowServices();
  // A host without a finder counts as nothing found; the present name is kept and checked again.
  const std::optional<std::string> found = host.findImageFile ? host.findImageFile() : std::nullopt;
  if (IsUnloaded()) return;
  if (found) cmbFileName_->setEditText(QString::fromStdString(*found));
  CheckImageFile();
}

void frmJobImage::Command_Options() {
  frmOtherImageOptions options(Slot(), this);
  RunJobDialog(options);
}

void frmJobImage::pctJobIcon_DblClick() {
  // A minimized or maximized window keeps its size.
  if (!IsNormalState()) return;
  SetSizeTwips(kStandardWidth, BottomTwips(lblReaderStatus_) + 60);
}

void frmJobImage::MoveKindControls(int deltaTwips) {
  // All four controls move by the same amount, so their distances from each other stay as placed.
  for (QWidget* control : std::initializer_list<QWidget*>{lblFileNameString_, cmbFileName_,
                                                          lblReaderStatus_, btnBrowse_})
    MoveByTwips(control, deltaTwips);
}

void frmJobImage::EnableKindControls(bool enable) {
  if (QAction* options = EditButtonByKey("btbOptions")) {
    // Enabling the job is not enough for the options: the status must also describe a track image.
    options->setEnabled(enable && StatusShowsTrackImage(lblReaderStatus_->text().toStdString()));
  }
  cmbFileName_->setEnabled(enable);
  btnBrowse_->setEnabled(enable);
}

void frmJobImage::LayoutKindControls() {
  const int left = LeftTwips(cmbFileName_);
  const int height = HeightTwips(cmbFileName_);
  // The browse button is a square with the combo box's height as its side. With an inner width of
  // 6600, left 60 and height 315, the name gets 6180 twips; the button then runs from 6240 to
  // 6555, leaving a margin of 45. A very narrow window gives 0, not a negative width.
  const int width = std::max(0, InnerWidthTwips() - left - height - 45);
  Place(cmbFileName_, left, TopTwips(cmbFileName_), width, height);
  Place(btnBrowse_, left + width, TopTwips(cmbFileName_), height, height);
  Place(lblReaderStatus_, LeftTwips(lblReaderStatus_), TopTwips(lblReaderStatus_), width,
        HeightTwips(lblReaderStatus_));
}

bool frmJobImage::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on the status checks the file again. The event still goes on to the base class,
  // so its own handling is kept.
  if (watched == lblReaderStatus_ && event->type() == QEvent::MouseButtonDblClick) CheckImageFile();
  return JobWindowBase::eventFilter(watched, event);
}

}  // namespace velto
