#pragma once
// The logo window: shown inside the main window while no job is open, with
// the edition's logo. A job file dropped on it is opened; other files
// dragged over it while no job is open make a new data job, so that they
// can be dropped on its window instead.

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QMimeData;

namespace velto {

// Drop effects, as bits: copy 1, move 2, link 4.
constexpr int kDropEffectNone = 0;
constexpr int kDropEffectMove = 2;
constexpr int kDropEffectAll = 7;

// What is being dragged.
struct DraggedData {
  bool hasFiles = false;
  std::vector<std::string> files;
  int offeredEffects = kDropEffectNone;
};

// True when the name's last four characters, lower-cased, are ".qzj".
bool IsJobFileName(std::string_view path);

struct LogoDragAnswer {
  int effect = kDropEffectNone;
  bool createDataJob = false;
};
// The answer to data dragged over the logo window: one job file may be
// moved in; other files make a new data job (while no job is open and the
// source offers every effect) and may not be dropped here; data without
// files may.
LogoDragAnswer LogoDragOver(const DraggedData& data, bool jobOpen);
// The job file to open when the data is dropped; nothing for anything else.
std::optional<std::string> LogoDropJobFile(const DraggedData& data);

// Where a picture goes to stand centred in an area (CenterIdleLogo).
QPoint CentredPlace(const QSize& area, const QSize& picture);

// What the logo window needs of the main window. Every member may be left empty.
struct LogoWindowHost {
  std::function<bool()> jobOpen;
  // Creates a new data job (the New Job command's data job).
  std::function<void()> newDataJob;
  // Opens a job file as one named on the command line (without long-name expansion).
  std::function<void(const std::string& path)> openJobFile;
  // Gives the focus to the main window's drive list.
  std::function<void()> focusDriveList;
};

class frmLogo : public QWidget {
  Q_OBJECT

public:
  explicit frmLogo(LogoWindowHost host, QWidget* parent = nullptr);

  // Shows the picture; centred when the window is at least as large.
  void SetPicture(const QImage& picture);
  // The picture's size: the window shows it whole.
  QSize sizeHint() const override;

  QLabel* imgSplash = nullptr;

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void AnswerDrag(QDragMoveEvent* event);

  LogoWindowHost host_;
  // One drag makes at most one new job: the job's window appears only
  // after the drag events that asked for it.
  bool dataJobRequested_ = false;
};

// What a drag's data holds, as the logo window sees it.
DraggedData DraggedDataOf(const QMimeData* mime, Qt::DropActions offered);

}  // namespace velto
