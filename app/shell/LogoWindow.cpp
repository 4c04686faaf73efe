#include "LogoWindow.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "InterfaceFont.h"

namespace velto {

bool IsJobFileName(std::string_view path) {
  const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  return name.right(4).toLower() == QLatin1String(".qzj");
}

namespace {

bool HoldsOneJobFile(const DraggedData& data) {
  return data.hasFiles && data.files.size() == 1 && IsJobFileName(data.files.front());
}

}  // namespace

LogoDragAnswer LogoDragOver(const DraggedData& data, bool jobOpen) {
  if (!data.hasFiles) return {kDropEffectMove, false};
  if (HoldsOneJobFile(data)) return {kDropEffectMove, false};
  const bool createDataJob = !jobOpen && data.offeredEffects == kDropEffectAll;
  return {kDropEffectNone, createDataJob};
}

std::optional<std::string> LogoDropJobFile(const DraggedData& data) {
  if (!HoldsOneJobFile(data)) return std::nullopt;
  return data.files.front();
}

QPoint CentredPlace(const QSize& area, const QSize& picture) {
  return {(area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2};
}

DraggedData DraggedDataOf(const QMimeData* mime, Qt::DropActions offered) {
  DraggedData data;
  data.offeredEffects = static_cast<int>(offered & Qt::ActionMask) & kDropEffectAll;
  if (!mime || !mime->hasUrls()) return data;
  for (const QUrl& url : mime->urls()) {
    // Only files of this machine are files; a web address is other data.
    if (!url.isLocalFile()) return DraggedData{false, {}, data.offeredEffects};
    data.files.push_back(url.toLocalFile().toStdString());
  }
  data.hasFiles = !data.files.empty();
  return data;
}

frmLogo::frmLogo(LogoWindowHost host, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), host_(std::move(host)) {
  setObjectName(QStringLiteral("frmLogo"));
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  imgSplash = new QLabel(this);
  imgSplash->setObjectName(QStringLiteral("imgSplash"));
  ApplyUiFont(this);
}

void frmLogo::SetPicture(const QImage& picture) {
  imgSplash->setPixmap(QPixmap::fromImage(picture));
  imgSplash->resize(picture.size());
  setMinimumSize(picture.size());
  imgSplash->move(CentredPlace(size().expandedTo(picture.size()), picture.size()));
}

QSize frmLogo::sizeHint() const { return imgSplash->size(); }

void frmLogo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  imgSplash->move(CentredPlace(size().expandedTo(imgSplash->size()), imgSplash->size()));
}

void frmLogo::dragEnterEvent(QDragEnterEvent* event) {
  dataJobRequested_ = false;
  AnswerDrag(event);
}

void frmLogo::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

void frmLogo::dragLeaveEvent(QDragLeaveEvent* event) {
  dataJobRequested_ = false;
  QWidget::dragLeaveEvent(event);
}

void frmLogo::AnswerDrag(QDragMoveEvent* event) {
  const bool jobOpen = host_.jobOpen && host_.jobOpen();
  const LogoDragAnswer answer =
      LogoDragOver(DraggedDataOf(event->mimeData(), event->possibleActions()), jobOpen);
  if (answer.createDataJob && !dataJobRequested_ && host_.newDataJob) {
    dataJobRequested_ = true;
    // The new job's window replaces this one: it is made after the drag
    // event has been answered, never while this window is still in it.
    QTimer::singleShot(0, this, [newDataJob = host_.newDataJob] { newDataJob(); });
  }
  if (answer.effect == kDropEffectMove) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void frmLogo::dropEvent(QDropEvent* event) {
  const std::optional<std::string> jobFile =
      LogoDropJobFile(DraggedDataOf(event->mimeData(), event->possibleActions()));
  // The drop is answered as a copy, or not at all: a source told "moved"
  // may delete its data, and the job file is only read, everything else
  // ignored.
  if (jobFile && event->possibleActions().testFlag(Qt::CopyAction)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
  if (jobFile && host_.openJobFile) {
    // Opened after the drop has ended, so the job's window may replace this one.
    QTimer::singleShot(0, this, [open = host_.openJobFile, path = *jobFile] { open(path); });
  }
}

void frmLogo::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (host_.focusDriveList) host_.focusDriveList();
}

// A double-click on the logo does nothing, not even the main window's.
void frmLogo::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace velto
