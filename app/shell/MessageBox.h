#pragma once
// The program's own message box. Every message, question and warning goes
// through ShowMessage, which takes the system message box's flags and gives
// its result codes (MessageButtons.h), but draws frmMyMsgBox: Dutch captions,
// the program's icons and a size fitted to the text. Only one such box is up
// at a time; a request while one is up (a timer of another job, or a routine
// the box itself runs) gets a plain system-style box instead.
//
// Every box is a question through the seam of common/Questions.h, so tests
// answer it from a script: the question carries the button captions in order
// and the button that has the focus first; the answer's button index gives
// that button's result, a cancelled answer the result of closing the box.

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MessageBoxLayout.h"
#include "MessageButtons.h"
#include "common/Questions.h"

class QLabel;
class QPushButton;
class QTimer;

namespace velto {

// The caption of a drive prompt.
inline constexpr char kDriveWaitCaption[] = "Bezig met wachten totdat station gereed is...";

// What the box needs of the program around it; the main window fills it in
// at start-up. Every member may be left empty.
struct MessageBoxHost {
  // The owner: the wizard window while the wizard is active, else the main window.
  std::function<QWidget*()> owner;
  // Before the box shows: restores a minimised main window, lets pending
  // messages run and hooks the box's window unless in debug mode.
  std::function<void(QWidget* box)> opening;
  // After the box has closed: removes the hook.
  std::function<void(QWidget* box)> closed;
};
void SetMessageBoxHost(MessageBoxHost host);

// True from the moment a box is opened until it has closed.
bool MessageBoxOpen();

// Shows the prompt with the flags' buttons and icon; modal. Returns the
// result code of the button chosen (or of closing the box).
int ShowMessage(const std::string& prompt, std::uint32_t flags);

class frmMyMsgBox : public QDialog {
  Q_OBJECT

public:
  frmMyMsgBox(QWidget* owner, const QString& prompt, std::uint32_t flags);
  ~frmMyMsgBox() override;

  // Makes the box a drive prompt: the caption says it waits for the drive,
  // and every 3 seconds while the box is shown the prompt blinks and
  // watchTick runs; when it returns true the box closes with OK.
  void StartWatch(std::function<bool()> watchTick);

  // One tick of tmrPing. Button clicks during the tick are ignored; the box
  // may be closed meanwhile, and the tick then ends without watching.
  void tmrPing_Timer();

  // The result so far: the result of closing the box until a button or the
  // watch sets another.
  int Result() const { return result_; }
  const MessageBoxLayout& Layout() const { return layout_; }
  // The button (0-based) that had the focus when the box appeared.
  int FirstFocus() const { return firstFocus_; }

  QLabel* lblPrompt = nullptr;
  std::array<QPushButton*, 3> btnMsg{};
  std::map<std::uint32_t, QLabel*> imgIcon;  // by icon value
  QTimer* tmrPing = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

public slots:
  void reject() override;
  void done(int result) override;

private:
  void BuildControls(const QString& prompt);
  void ApplyLayout();
  void btnMsg_Click(int index);
  bool ButtonHasFocus() const;
  void SetPromptColour(QPalette::ColorRole role);

  std::uint32_t flags_;
  const MessageButtonSet& set_;
  MessageBoxLayout layout_;
  int firstFocus_ = 0;
  int result_ = 0;
  bool tickRunning_ = false;
  bool closed_ = false;
  std::function<bool()> watchTick_;
};

// The parts ShowMessage and ShowDiscPrompt are built from.

// Marks a box as open for its lifetime.
class MessageBoxOpenScope {
public:
  MessageBoxOpenScope();
  ~MessageBoxOpenScope();
  MessageBoxOpenScope(const MessageBoxOpenScope&) = delete;
  MessageBoxOpenScope& operator=(const MessageBoxOpenScope&) = delete;
};

// Shows frmMyMsgBox modally over the host's owner; with a watch it is a
// drive prompt. Returns the box's result.
int RunMyMsgBox(const std::string& prompt, std::uint32_t flags,
                std::function<bool()> watchTick = {});
// Shows the plain box used while frmMyMsgBox is already up.
int RunSystemMessageBox(const std::string& prompt, std::uint32_t flags);

// The question of a box: the prompt, the captions of the flags' buttons (without
// "&") in order and the button that has the focus first.
Question MessageQuestion(const std::string& title, const std::string& prompt, std::uint32_t flags);
// The result an answer stands for: the result of the button it names, else
// the result of closing the box.
int ResultOfAnswer(const Answer& answer, std::uint32_t flags);
// The answer that names the button of a result (cancelled when none has it).
Answer AnswerForResult(int result, std::uint32_t flags);

}  // namespace velto
