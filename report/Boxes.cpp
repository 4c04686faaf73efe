/*
 * Turns a Box or a folder request into a Question and passes it to Ask together with a function
 * that shows the real Qt dialog. The Answer that comes back is reduced to a button index or a
 * path, with one fixed result for a cancelled question.
 */
#include "Boxes.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "common/Clock.h"
#include "common/Questions.h"

namespace velto::report {
namespace {

QMessageBox::Icon IconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    default: return QMessageBox::Information;
  }
}

Answer RunBox(const Box& box, QWidget* parent) {
  QMessageBox dialog(IconOf(box.icon), QString::fromStdString(box.title),
                     QString::fromStdString(box.text), QMessageBox::NoButton, parent);
  // Position in this list is the button's index in box.buttons, and that index is the answer
  // callers get. The first button is the default.
  std::vector<QPushButton*> buttons;
  for (const std::string& caption : box.buttons)
    buttons.push_back(dialog.addButton(QString::fromStdString(caption), QMessageBox::AcceptRole));
  if (!buttons.empty()) dialog.setDefaultButton(buttons.front());
  // The dialog is the timer's context object, so a timer still pending when the user answers dies
  // with the dialog. A rejected box has no clicked button.
  if (box.closeAfterMs > 0)
    QTimer::singleShot(static_cast<int>(ScaledTimerMs(box.closeAfterMs)), &dialog,
                       &QMessageBox::reject);
  dialog.exec();
  Answer answer;
  // Set first, so it stands when no button matches below.
  answer.button = box.closeAnswer;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (dialog.clickedButton() == buttons[i]) answer.button = static_cast<int>(i);
  return answer;
}

}  // namespace

int ShowBox(const Box& box, QWidget* parent) {
  Question question;
  question.kind = QuestionKind::Message;
  question.title = box.title;
  question.text = box.text;
  question.buttons = box.buttons;
  const Answer answer = Ask(question, [&] { return RunBox(box, parent); });
  // The condition covers both tests: a cancelled answer or a negative index gives closeAnswer.
  return answer.cancelled || answer.button < 0 ? box.closeAnswer : answer.button;
}

Box YesNoBox(std::string title, std::string text, BoxIcon icon) {
  Box box;
  box.title = std::move(title);
  box.text = std::move(text);
  box.icon = icon;
  box.buttons = {"&Yes", "&No"};
  // Index 1 is No, so a box that closes without a button never counts as consent.
  box.closeAnswer = 1;
  return box;
}

std::optional<std::string> ChooseFolder(const std::string& title, QWidget* parent) {
  Question question;
  question.kind = QuestionKind::Folder;
  question.title = title;
  question.text = title;
  question.initialPath = QDir::homePath().toStdString();
  const Answer answer = Ask(question, [&] {
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QString::fromStdString(title), QDir::homePath(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return Answer::Cancel();
    Answer chosen;
    chosen.paths.push_back(folder.toStdString());
    return chosen;
  });
  // An answer without a path counts as a cancel, which keeps front() off an empty list.
  if (answer.cancelled || answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

}  // namespace velto::report
