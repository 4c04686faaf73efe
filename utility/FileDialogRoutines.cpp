// The open and save dialogs and the folder browser. Each asks through the
// question seam; the real dialogs are Qt's.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdint>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "FileFilter.h"
#include "Outputs.h"
#include "QzSub.h"
#include "common/Questions.h"

namespace {

using velto::Answer;
using velto::Question;
using velto::QuestionKind;
using velto::qzsub::ToQString;
using velto::qzsub::ToStdString;

// Returned when a path and its terminating zero are longer than the caller's buffer, which is then
// left unwritten.
constexpr std::int32_t kDoesNotFit = -1;
constexpr int kLongestFolderTitle = 1023;

// Both kinds show the same save dialog; they differ in ChooseFiles, where the quiet one skips the
// question about replacing a file.
bool IsSave(std::int32_t kind) { return kind == QZSUB_SAVE_ASK || kind == QZSUB_SAVE_QUIET; }

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string Text(const char* text) { return std::string(velto::qzsub::TextArgument(text)); }

Answer PathsOf(const QStringList& files) {
  Answer answer;
  for (const QString& file : files) answer.paths.push_back(ToStdString(file));
  return answer;
}

// Runs only when velto::Ask calls it for an answer. Without a QApplication it counts as cancelled,
// so the caller gets 0 and no dialog is built.
Answer ShowFileDialog(std::int32_t owner, std::int32_t kind, const Question& question) {
  if (!velto::qzsub::CanShowWindows()) return Answer::Cancel();
  const QString title = question.title.empty() ? (IsSave(kind) ? "Opslaan als" : "Openen")
                                               : ToQString(question.title);
  QFileDialog dialog(velto::qzsub::DialogOwner(owner), title);
  velto::qzsub::PrepareFileDialog(dialog, IsSave(kind), question.initialPath);
  dialog.setNameFilters(velto::qzsub::NameFilters(velto::qzsub::ParseFilter(question.filter)));
  dialog.setAcceptMode(IsSave(kind) ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets a save name a file that does not exist yet; the two open modes accept existing
  // files only.
  dialog.setFileMode(IsSave(kind)              ? QFileDialog::AnyFile
                     : kind == QZSUB_OPEN_MANY ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
  // Replacing a file is asked about afterwards, the same way for every answerer.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted) return Answer::Cancel();
  return PathsOf(dialog.selectedFiles());
}

bool ReplaceConfirmed(std::int32_t owner, const std::string& path) {
  Question question;
  question.kind = QuestionKind::Message;
  question.title = "Opslaan als bevestigen";
  question.text = path + " bestaat al.\nWilt u het bestand vervangen?";
  question.buttons = {"&Ja", "&Nee"};
  // Index 1 is "&Nee", so pressing Enter at once does not replace the file.
  question.defaultButton = 1;
  const Answer answer = velto::Ask(question, [&] {
    if (!velto::qzsub::CanShowWindows()) return Answer::Cancel();
    Answer shown;
    // The numbers are places in the button list above. Closing the box without a choice counts as
    // No.
    shown.button =
        QMessageBox::warning(velto::qzsub::DialogOwner(owner), ToQString(question.title),
                             ToQString(question.text), QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) == QMessageBox::Yes
            ? 0
            : 1;
    return shown;
  });
  // A cancelled question also means no, and ChooseFiles then shows the save dialog again.
  return !answer.cancelled && answer.button == 0;
}

// The chosen paths; empty when cancelled. A save asks again when the user
// would not replace the file chosen.
std::vector<std::string> ChooseFiles(std::int32_t owner, std::int32_t kind, Question question) {
  // Comes from the first filter pair, whichever filter the user picks in the dialog: with
  // "Log|*.log|Text|*.txt" it is "log".
  const std::string extension =
      velto::qzsub::DefaultExtension(velto::qzsub::ParseFilter(question.filter));
  for (;;) {
    const Answer answer =
        velto::Ask(question, [&] { return ShowFileDialog(owner, kind, question); });
    if (answer.cancelled || answer.paths.empty()) return {};
    if (!IsSave(kind)) return answer.paths;
    // The extension is added before the check for an existing file, so the question is about the
    // name that is returned: "/a/run" is checked as "/a/run.log".
    const std::string path = velto::qzsub::WithDefaultExtension(answer.paths.front(), extension);
    if (kind == QZSUB_SAVE_QUIET || !Exists(path) || ReplaceConfirmed(owner, path)) return {path};
    // The question is this function's own copy and the lambda refers to it, so the next dialog
    // opens with the refused path proposed.
    question.initialPath = path;
  }
}

// The folder of the last file chosen in an open or save dialog.
std::string& LastFileFolder() {
  // Kept apart from the folder browser's, so using one kind of dialog does not move the start of
  // the other.
  static std::string folder;
  return folder;
}

// The folder browser's last folder.
std::string& RememberedFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

int32_t GetFilenameForOpenOrSave(int32_t owner, int32_t kind, const char* title, const char* filter,
                                 char* file) {
  // An unknown kind gives 0, the same as a cancel, before anything is asked.
  if (kind != QZSUB_OPEN_ONE && kind != QZSUB_OPEN_MANY && !IsSave(kind)) return 0;
  Question question;
  question.kind = IsSave(kind) ? QuestionKind::SaveFile : QuestionKind::OpenFile;
  question.title = Text(title);
  question.filter = Text(filter);
  // The buffer holds the proposed name on entry and the result on return; a null one simply
  // proposes nothing.
  question.text = file ? std::string(file, strnlen(file, QZSUB_FILE_PATH_SIZE)) : "";
  question.initialPath = velto::qzsub::DialogStartPath(question.text, LastFileFolder());
  question.multiSelect = kind == QZSUB_OPEN_MANY;
  const std::vector<std::string> paths = ChooseFiles(owner, kind, question);
  if (paths.empty()) return 0;
  // Remembered before the length is checked, so a path that does not fit still sets where the next
  // dialog starts.
  LastFileFolder() = velto::qzsub::FolderOf(paths.front());
  if (kind == QZSUB_OPEN_MANY) {
    std::int32_t count = 0;
    const std::string lines = velto::qzsub::LinesWithin(paths, QZSUB_FILE_LIST_SIZE, count);
    // When not one path fits, the buffer is left alone and the result is 0.
    if (count > 0) velto::qzsub::WriteText(file, QZSUB_FILE_LIST_SIZE, lines);
    return count;
  }
  // The 1 is for the terminating zero: a path of exactly QZSUB_FILE_PATH_SIZE bytes is already too
  // long.
  if (paths.front().size() + 1 > QZSUB_FILE_PATH_SIZE) return kDoesNotFit;
  velto::qzsub::WriteText(file, QZSUB_FILE_PATH_SIZE, paths.front());
  return 1;
}

int32_t ShellGetFolder(int32_t owner, const char* title, char* folder) {
  // A reference to the static text, so the assignment after the answer is what the next call
  // starts from.
  std::string& remembered = RememberedFolder();
  if (remembered.empty()) remembered = velto::qzsub::HomeFolder();
  Question question;
  question.kind = QuestionKind::Folder;
  // Cut as a QString rather than as bytes, so that the cut cannot fall inside a UTF-8 sequence.
  question.title =
      ToStdString(ToQString(velto::qzsub::TextArgument(title)).left(kLongestFolderTitle));
  question.text = question.title;
  question.initialPath = remembered;
  const Answer answer = velto::Ask(question, [&] {
    if (!velto::qzsub::CanShowWindows()) return Answer::Cancel();
    QFileDialog dialog(velto::qzsub::DialogOwner(owner), ToQString(question.title));
    // The added slash marks the whole text as a folder. Without it "/home/x" would open "/home"
    // with "x" proposed as a name.
    velto::qzsub::PrepareFileDialog(dialog, false, remembered + "/");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Set after PrepareFileDialog, which labels the button for opening a file.
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return Answer::Cancel();
    return PathsOf({QDir::cleanPath(dialog.selectedFiles().front())});
  });
  if (answer.cancelled || answer.paths.empty()) return 0;
  remembered = answer.paths.front();
  // An empty path is refused here; the next call then finds nothing remembered and starts in the
  // home folder.
  if (remembered.empty()) return 0;
  if (remembered.size() + 1 > QZSUB_FOLDER_SIZE) return kDoesNotFit;
  velto::qzsub::WriteText(folder, QZSUB_FOLDER_SIZE, remembered);
  return 1;
}
