#pragma once
// The about window, which also serves as the start-up splash: the edition's
// icon, title, build, maker and logo. As the splash (mode 0) it has no OK
// button and no legal notice, ends just below its running line, and cannot
// be closed by the user; as the about window (mode 1, Help menu) it shows
// the licence notices of the technologies the program uses and closes with
// OK, Enter or Esc.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace velto {

// The dialog modes of the about window.
constexpr int kAboutModeSplash = 0;
constexpr int kAboutModeAbout = 1;

struct ProgramVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};
// The version of the running program: the application's version
// ("major.minor.revision"), which the start-up sets from the build.
ProgramVersion RunningProgramVersion();
// "Build 2.1.005": major, minor and the revision in three digits.
std::string BuildText(const ProgramVersion& version);
// The about window's version line: the build text and " (Dutch)".
std::string AboutVersionLine(const ProgramVersion& version);

// The licence notices of the about window's two credit labels.
inline constexpr char kMediaFormatCredit[] =
    "Gegevensschijven worden opgebouwd met libisofs, vrijgegeven onder de GNU General Public "
    "License.";
inline constexpr char kMp3Credit[] =
    "MP3-compressie met LAME en audiodecodering met FFmpeg, beide vrijgegeven onder de GNU Lesser "
    "General Public License.";

class frmAbout : public QDialog {
  Q_OBJECT

public:
  // stopSound stops any sound being played; it runs when the about window
  // (mode 1) closes.
  explicit frmAbout(int mode, QWidget* owner = nullptr, std::function<void()> stopSound = {});

  int Mode() const { return mode_; }
  // The splash's running line.
  void SetRunningText(const QString& text);
  // Closes the window in either mode.
  void Unload();

  QLabel* pctIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblCompany = nullptr;
  QLabel* imgLogo = nullptr;
  QLabel* lblRunning = nullptr;
  QLabel* lblDisclaimer = nullptr;
  QLabel* lblCredit1 = nullptr;
  QLabel* lblCredit2 = nullptr;
  QPushButton* btnOK = nullptr;

public slots:
  void reject() override;
  void done(int result) override;

private:
  void BuildControls();
  void Form_Load();

  int mode_;
  std::function<void()> stopSound_;
  bool unloading_ = false;
};

// The Help menu's about window, modal over the owner; closing it stops the
// utility library's sound unless another stopSound is given.
void ShowAboutWindow(QWidget* owner, std::function<void()> stopSound = {});

}  // namespace velto
