// The clipboard's file list and the shell's properties sheet.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <cstdint>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "platform/win/ShellVerbs.h"

namespace {

// The local files among the clipboard's URLs, in their order.
QStringList ClipboardFiles() {
  if (!velto::qzsub::CanShowWindows()) return {};
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasUrls()) return {};
  QStringList files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

// Whole paths only: the list stops at the first path that, with its CR LF
// and the terminator, would not fit the buffer.
int32_t GetHDrop(int32_t owner, char* text) {
  if (!text) return 0;
  std::vector<std::string> paths;
  for (const QString& file : ClipboardFiles()) paths.push_back(velto::qzsub::ToStdString(file));
  std::int32_t count = 0;
  velto::qzsub::WriteText(text, QZSUB_HDROP_SIZE,
                          velto::qzsub::LinesWithin(paths, QZSUB_HDROP_SIZE, count));
  return count;
}

int32_t InvokeShellProperties(const char* path) {
  return path && velto::win::ShowItemProperties(path) ? 1 : 0;
}
