// A dialog that chooses files and folders together: Qt's file dialog whose
// OK button takes whatever is selected in its list, folders included, and
// ends the dialog at once. It opens on the folder it showed last and where
// it was last placed, for as long as the library is loaded.

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "common/Questions.h"

namespace {

using velto::Answer;
using velto::qzsub::ToQString;
using velto::qzsub::ToStdString;

// The folder is where the next dialog starts, the rectangle where it is placed; the rectangle
// stays invalid until a dialog has been shown.
struct Remembered {
  std::string folder;
  QRect rect;
};

Remembered& Last() {
  static Remembered last;
  return last;
}

class FileAndFolderDialog : public QFileDialog {
public:
  FileAndFolderDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
    // Qt's own dialog is needed here: the parts hidden below and the views read in SelectedInList
    // are its child widgets, which a native dialog does not have.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
      if (QWidget* part = findChild<QWidget*>(name)) part->hide();
  }

  const QStringList& Chosen() const { return chosen_; }

  // Goes past QFileDialog::accept, which would open a selected folder instead of returning it.
  // With nothing selected in the list, the name typed in the edit field counts.
  void accept() override {
    chosen_ = SelectedInList();
    if (chosen_.isEmpty()) chosen_ = selectedFiles();
    QDialog::accept();
  }

private:
  // The selected rows of the list or detail view that is showing, in order.
  QStringList SelectedInList() const {
    QStringList paths;
    for (const char* name : {"listView", "treeView"}) {
      const auto* view = findChild<QAbstractItemView*>(name);
      // Qt's dialog holds both views but shows one; reading the hidden one as well could list a
      // path twice.
      if (!view || !view->isVisible() || !view->selectionModel()) continue;
      // selectedRows gives one index for each row, so the several columns of the detail view still
      // yield one path.
      for (const QModelIndex& row : view->selectionModel()->selectedRows())
        paths << row.data(QFileSystemModel::FilePathRole).toString();
    }
    return paths;
  }

  QStringList chosen_;
};

Answer ShowFileAndFolderDialog(std::int32_t owner, const velto::Question& question) {
  if (!velto::qzsub::CanShowWindows()) return Answer::Cancel();
  FileAndFolderDialog dialog(velto::qzsub::DialogOwner(owner), ToQString(question.title));
  Remembered& last = Last();
  velto::qzsub::PrepareFileDialog(
      dialog, false, velto::qzsub::DialogStartPath(question.text, question.initialPath));
  // Must follow PrepareFileDialog, which sets its own caption on this button. The question needs
  // at least one button; GetFileAndFolder gives exactly one.
  dialog.setLabelText(QFileDialog::Accept, ToQString(question.buttons.front()));
  if (last.rect.isValid()) dialog.move(last.rect.topLeft());
  const int result = dialog.exec();
  // Place and folder are kept after a cancel too. Only the position is used again, not the size.
  last.rect = dialog.geometry();
  last.folder = ToStdString(dialog.directory().absolutePath());
  if (result != QDialog::Accepted) return Answer::Cancel();
  Answer answer;
  for (const QString& path : dialog.Chosen()) answer.paths.push_back(ToStdString(path));
  return answer;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

int32_t GetFileAndFolder(int32_t owner, int32_t unused, const char* title, const char* okCaption,
                         char* text) {
  velto::Question question;
  question.kind = velto::QuestionKind::OpenFile;
  question.title = std::string(velto::qzsub::TextArgument(title));
  // The buffer is both input and output; strnlen keeps the reading within its size when no
  // terminating zero is found.
  question.text = text ? std::string(text, strnlen(text, QZSUB_FILE_AND_FOLDER_SIZE)) : "";
  question.buttons = {std::string(velto::qzsub::TextArgument(okCaption))};
  question.initialPath = Last().folder.empty() ? velto::qzsub::HomeFolder() : Last().folder;
  question.multiSelect = true;
  const Answer answer =
      velto::Ask(question, [&] { return ShowFileAndFolderDialog(owner, question); });
  // On a cancel the caller's text stays as it was.
  if (answer.cancelled) return 0;
  std::vector<std::string> existing;
  for (const std::string& path : answer.paths)
    if (Exists(path)) existing.push_back(path);
  // Replaces the folder the dialog left behind: choosing the folder "/a/b" makes the next dialog
  // start in "/a", where it can be chosen again.
  if (!existing.empty()) Last().folder = velto::qzsub::FolderOf(existing.front());
  std::int32_t count = 0;
  // LinesWithin sets the count while the arguments are evaluated, so it is ready for the return
  // below.
  velto::qzsub::WriteText(text, QZSUB_FILE_AND_FOLDER_SIZE,
                          velto::qzsub::LinesWithin(existing, QZSUB_FILE_AND_FOLDER_SIZE, count));
  return count;
}
