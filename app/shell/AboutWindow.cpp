/*
 * Builds one fixed-size dialog that serves two uses, told apart by mode_. The constructor makes
 * the controls first and fills them second, because Form_Load writes into the labels that
 * BuildControls creates. Accepting, rejecting and unloading all end in done(), which refuses to
 * close the splash until Unload has set unloading_. The version text runs from the application's
 * version through RunningProgramVersion and BuildText, so that version has to be set before the
 * window is made.
 */
#include "AboutWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVersionNumber>

#include "EditionConfig.h"
#include "EditionPictures.h"
#include "InterfaceFont.h"
#include "Twips.h"
#include "TextTemplates.h"
#include "UtilityLibrary.h"

namespace velto {
namespace {

// The window's design, in twips.
constexpr int kClientWidth = 7200;
constexpr int kClientHeight = 6840;
constexpr int kMargin = 240;
constexpr int kTextLeft = 960;
constexpr int kTextWidth = kClientWidth - kTextLeft - kMargin;
constexpr int kLineWidth = kClientWidth - 2 * kMargin;
constexpr int kLogoWidth = 4440;
constexpr int kLogoHeight = 2940;
constexpr int kLogoTop = 1200;
// The positions build on one another: the running line starts at 1200 + 2940 + 120 = 4260 and the
// disclaimer at 4620, so moving the logo moves everything below it except the OK button, which is
// placed from the bottom.
constexpr int kRunningTop = kLogoTop + kLogoHeight + 120;
constexpr int kDisclaimerTop = kRunningTop + 360;
// The splash ends this far below the top of the (hidden) legal notice.
constexpr int kSplashBelowDisclaimer = 90;

void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(PixelRect({left, top, width, height}));
}

QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Plain text keeps QLabel from guessing the format and treating a title or company name with
  // angle brackets as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

ProgramVersion RunningProgramVersion() {
  // A segment missing from the version string counts as 0, so "2.1" gives 2, 1, 0.
  const QVersionNumber number = QVersionNumber::fromString(QCoreApplication::applicationVersion());
  return {number.segmentAt(0), number.segmentAt(1), number.segmentAt(2)};
}

std::string BuildText(const ProgramVersion& version) {
  return FormatText3(
      "Build %1.%2.%3", version.major, version.minor,
      QStringLiteral("%1").arg(version.revision, 3, 10, QLatin1Char('0')).toStdString());
}

std::string AboutVersionLine(const ProgramVersion& version) {
  return BuildText(version) + " (Dutch)";
}

// The splash adds no close button to the custom window hints; the about window does.
frmAbout::frmAbout(int mode, QWidget* owner, std::function<void()> stopSound)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  (mode == kAboutModeSplash ? Qt::WindowFlags() : Qt::WindowCloseButtonHint)),
      mode_(mode),
      stopSound_(std::move(stopSound)) {
  setObjectName(QStringLiteral("frmAbout"));
  BuildControls();
  Form_Load();
}

void frmAbout::BuildControls() {
  pctIcon = NewLabel(this, "pctIcon");
  Place(pctIcon, kMargin, kMargin, 480, 480);
  lblTitle = NewLabel(this, "lblTitle");
  Place(lblTitle, kTextLeft, kMargin, kTextWidth, 360);
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  lblTitle->setFont(titleFont);
  lblVersion = NewLabel(this, "lblVersion");
  Place(lblVersion, kTextLeft, 660, kTextWidth, 240);
  lblCompany = NewLabel(this, "lblCompany");
  Place(lblCompany, kTextLeft, 900, kTextWidth, 240);
  imgLogo = NewLabel(this, "imgLogo");
  imgLogo->setScaledContents(true);
  Place(imgLogo, (kClientWidth - kLogoWidth) / 2, kLogoTop, kLogoWidth, kLogoHeight);
  lblRunning = NewLabel(this, "lblRunning");
  Place(lblRunning, kMargin, kRunningTop, kLineWidth, 255);
  lblDisclaimer = NewLabel(this, "lblDisclaimer");
  lblDisclaimer->setWordWrap(true);
  Place(lblDisclaimer, kMargin, kDisclaimerTop, kLineWidth, 480);
  lblCredit1 = NewLabel(this, "lblCredit1");
  lblCredit1->setWordWrap(true);
  Place(lblCredit1, kMargin, kDisclaimerTop + 540, kLineWidth, 480);
  lblCredit2 = NewLabel(this, "lblCredit2");
  lblCredit2->setWordWrap(true);
  // The second credit ends at 4620 + 1080 + 480 = 6180, just above the OK button at 6840 - 240 -
  // 375 = 6225; a taller credit would run into it.
  Place(lblCredit2, kMargin, kDisclaimerTop + 1080, kLineWidth, 480);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  Place(btnOK, kClientWidth - kMargin - 1215, kClientHeight - kMargin - 375, 1215, 375);
  connect(btnOK, &QPushButton::clicked, this, &frmAbout::accept);
}

void frmAbout::Form_Load() {
  ApplyUiFont(this);
  int height = kClientHeight;
  if (mode_ == kAboutModeAbout) {
    lblDisclaimer->setText(QString());
    lblCredit1->setText(QString::fromUtf8(kMediaFormatCredit));
    lblCredit2->setText(QString::fromUtf8(kMp3Credit));
  } else {
    btnOK->hide();
    lblDisclaimer->hide();
    // The splash becomes 4620 + 90 = 4710 twips high, which cuts off the credit labels; they have
    // no text in this mode.
    height = kDisclaimerTop + kSplashBelowDisclaimer;
  }
  const EditionConfig& edition = Edition();
  setWindowIcon(ApplicationIcon());
  pctIcon->setPixmap(ApplicationIcon().pixmap(TwipsToPixels(480), TwipsToPixels(480)));
  setWindowTitle(QString::fromStdString(edition.Title()));
  lblTitle->setText(QString::fromStdString(edition.Title()));
  lblVersion->setText(QString::fromStdString(AboutVersionLine(RunningProgramVersion())));
  lblCompany->setText(QString::fromStdString(edition.Company()));
  imgLogo->setPixmap(
      QPixmap::fromImage(EditionPictureImage(EditionPicture::imgCONF_LOGO, edition)));
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(height));
}

void frmAbout::SetRunningText(const QString& text) {
  lblRunning->setText(text);
  // The start-up does not let events run between its steps.
  lblRunning->repaint();
}

// The flag has to be set before done() is called, or the splash would ignore the call and stay
// open.
void frmAbout::Unload() {
  unloading_ = true;
  done(QDialog::Accepted);
}

// The splash is closed by the start-up alone.
void frmAbout::reject() {
  if (mode_ == kAboutModeSplash && !unloading_) return;
  QDialog::reject();
}

// Stopping the sound here covers OK, Esc and the close button alike, since QDialog's accept and
// reject both come through done().
void frmAbout::done(int result) {
  if (mode_ == kAboutModeSplash && !unloading_) return;
  if (mode_ == kAboutModeAbout && stopSound_) stopSound_();
  QDialog::done(result);
}

void ShowAboutWindow(QWidget* owner, std::function<void()> stopSound) {
  // An empty function is replaced before the window is made, so the sound is stopped even when the
  // caller passes nothing.
  if (!stopSound) stopSound = [] { UtilityLibrary::Instance().SoundATune(0); };
  frmAbout about(kAboutModeAbout, owner, std::move(stopSound));
  about.exec();
}

}  // namespace velto
