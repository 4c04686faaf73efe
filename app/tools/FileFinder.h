#pragma once
// The file finder: searches one mounted file system or all local ones for
// files of one kind (disc images, audio files or video files), lists each
// with its size and a description, deletes found files on request and hands
// one or several chosen paths back to the window that opened it. The scan
// runs inside the search click and lets messages run after every entry, so
// that it can be stopped, restarted elsewhere or ended by a choice. It never
// follows a symbolic link to a folder and never opens anything but a
// regular file.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "app/editors/JobWindowHost.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QTreeWidget;

namespace velto {

constexpr int kFinderBrowse = 0;
constexpr int kFinderChooseOne = 1;
constexpr int kFinderChooseSeveral = 2;

// What a found file of the kind shows; matched false when the name is not of the kind.
struct FoundFile {
  bool matched = false;
  int icon = 0;
  std::int64_t sizeKB = 0;
  std::string info;
};
// The row of a regular file, by its name and (where needed) its content.
FoundFile DescribeFoundFile(const std::string& path, int kind);

// The mounted local file systems (no virtual ones such as /proc and /sys), in
// mount order.
std::vector<std::string> LocalFileSystems();

struct FinderChoice {
  int count = 0;     // 0: none chosen
  std::string text;  // the path, or each path followed by CR LF
  std::vector<std::string> paths;  // the same paths one by one
};

class frmDCXFinder : public QDialog {
  Q_OBJECT

public:
  frmDCXFinder(int mode, int kind, QWidget* owner, std::vector<std::string> places = {});

  FinderChoice Choice() const { return choice_; }
  int SearchState() const { return searchState_; }

  QRadioButton* optSearchAll = nullptr;
  QRadioButton* optSearchOnly = nullptr;
  QComboBox* drvFind = nullptr;
  QPushButton* btnFind = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnSelect = nullptr;
  QPushButton* btnClose = nullptr;
  QTreeWidget* lvwFoundDCX = nullptr;
  QStatusBar* sbrStatusBar = nullptr;
  QLabel* sbrPanel1 = nullptr;
  QLabel* sbrPanel2 = nullptr;
  QTimer* tmrTimer = nullptr;

  void btnFind_Click();
  void btnSelect_Click();
  void btnDelete_Click();
  void DCXFolderScan(const std::string& folder);
  void ClearSearch();
  void EnabDeleteSelect();
  void EnableControl(bool enable);

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void CreateControls();
  void PlaceChanged();
  void AddFound(const std::string& path, const FoundFile& found);
  void Finish(const FinderChoice& choice);

  int mode_;
  int kind_;
  int searchState_ = 0;
  int found_ = 0;
  bool selected_ = false;
  QString findCaption_;
  FinderChoice choice_;
};

// Shows the finder modally over the owner; the choice made.
FinderChoice ShowFinder(int mode, int kind, QWidget* owner);

// While it lives, the finder offers these places instead of the mounted file
// systems (a test's fixture folder rather than the whole machine).
class ScopedFinderPlacesForTesting {
public:
  explicit ScopedFinderPlacesForTesting(std::vector<std::string> places);
  ~ScopedFinderPlacesForTesting();
  ScopedFinderPlacesForTesting(const ScopedFinderPlacesForTesting&) = delete;
  ScopedFinderPlacesForTesting& operator=(const ScopedFinderPlacesForTesting&) = delete;
};

}  // namespace velto
