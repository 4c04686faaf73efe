#pragma once
// Files dragged onto a job window's list or copied to the clipboard: the
// local files a drag or the clipboard carries.

#include <optional>
#include <string>
#include <vector>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace velto {

// Whether the data carries at least one local file.
bool OffersLocalFiles(const QMimeData* data);
// The local files the data carries, in its order.
std::vector<std::string> LocalFilesOf(const QMimeData* data);

// A drag over a list: a copy when the list takes files now (`open`) and the
// drag carries local files it lets copy, else nothing. Always handled.
bool AnswerFileDrag(QDragMoveEvent& drag, bool open);
// A drop on the same terms: the local files taken, or none when refused.
std::optional<std::vector<std::string>> AcceptFileDrop(QDropEvent& drop, bool open);

}  // namespace velto
