#pragma once
// frmStarter ("VeltoDVD Starter"): the job-kind picker. Six pictures (copy,
// stream, image, data, audio, open a saved job) and a help picture; the
// label of the picture under the pointer grows and its tip shows; a left
// click starts that job (the starter closes first, so the job window opens
// over the main window), a right click offers the "Job" menu. The box "Niet
// opnieuw tonen" keeps the starter from showing at the next start.

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QMenu;
class QAction;

namespace velto {

// The picture codes, also remembered for the right-click menu.
enum StarterCode {
  kStarterCopy = 0,
  kStarterStream = 1,
  kStarterImage = 2,
  kStarterData = 3,
  kStarterAudio = 4,
  kStarterOpen = 10,
  kStarterHelp = 11,
};

// What the starter asks of the program around it.
struct StarterServices {
  // The caption of the copy picture: the first new-job entry's, plain.
  std::string copyJobCaption;
  std::function<void(int menuIndex)> newJob;
  std::function<void()> openJob;
  // The whole-disc image of the master disc in a publisher's drive; the
  // explorer it opens shows over the starter.
  std::function<void(QWidget* starter)> buildMasterImage;
};

// The help page of a job picture ("StreamJob.html"); "" for other codes.
std::string StarterHelpPage(int code);

class frmStarter : public QDialog {
  Q_OBJECT

public:
  explicit frmStarter(StarterServices services, QWidget* owner = nullptr);
  ~frmStarter() override;

  // The picture, its label and its tip, by code (0-4, 10, 11).
  QLabel* Picture(int code) const;
  QLabel* Caption(int code) const;
  QLabel* Tip(int code) const;

  QCheckBox* chkStarterNoShow = nullptr;
  QLabel* lblDescription = nullptr;
  QLabel* CalvoraLogo = nullptr;
  QMenu* mnuJob = nullptr;
  QAction* mnuStarterStartJob = nullptr;
  QAction* mnuStarterBuildDCP = nullptr;
  QAction* mnuStarterGetHelp = nullptr;

  // The code the right-click menu acts on.
  int RememberedCode() const { return remembered_; }
  // The job chosen (a code), -1 for none; run once the window has closed.
  int Chosen() const { return chosen_; }
  void RunChosen() const;

  // Pops the "Job" menu up; tests replace it.
  static std::function<void(QMenu& menu, const QPoint& at)>& MenuPopup();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Entry {
    int code;
    QLabel* picture;
    QLabel* caption;
    QLabel* tip;
  };
  void AddEntry(int code, const char* name, const char* iconName, const std::string& caption,
                const char* tip);
  const Entry* EntryOf(const QObject* picture) const;
  const Entry* EntryOfCode(int code) const;
  void Hover(const Entry& entry, const QPoint& at);
  void Highlight(const Entry& entry, bool on);
  void MousePress(const Entry& entry, Qt::MouseButton button, const QPoint& global);
  void StartJob(int code);
  void StartJobCommand();
  void GetHelpCommand();

  StarterServices services_;
  std::vector<Entry> entries_;
  const Entry* captured_ = nullptr;
  int remembered_ = -1;
  int chosen_ = -1;
};

// Whether a starter window is loaded.
bool StarterOpen();

// Shows the starter modally over the owner.
void ShowStarterWindow(StarterServices services, QWidget* owner);

}  // namespace velto
