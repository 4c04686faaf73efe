/*
 * Decides whether a drag or a drop may hand its local files to a list, and extracts their paths.
 * Both apply the same three conditions, so the answer shown during the drag foretells that of the
 * drop as long as `open` does not change.
 */
#include "FileDrops.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace velto {

bool OffersLocalFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

std::vector<std::string> LocalFilesOf(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

bool AnswerFileDrag(QDragMoveEvent& drag, bool open) {
  if (open && OffersLocalFiles(drag.mimeData()) && (drag.possibleActions() & Qt::CopyAction)) {
    drag.setDropAction(Qt::CopyAction);
    drag.accept();
  } else {
    drag.setDropAction(Qt::IgnoreAction);
    drag.ignore();
  }
  return true;
}

std::optional<std::vector<std::string>> AcceptFileDrop(QDropEvent& drop, bool open) {
  if (!open || !OffersLocalFiles(drop.mimeData()) || !(drop.possibleActions() & Qt::CopyAction)) {
    drop.ignore();
    return std::nullopt;
  }
  // Forcing a copy keeps a source that proposed a move from removing its own files afterwards.
  drop.setDropAction(Qt::CopyAction);
  drop.accept();
  return LocalFilesOf(drop.mimeData());
}

}  // namespace velto
