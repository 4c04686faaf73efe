#pragma once
// The report program's message boxes and folder chooser, asked through the
// question seam (common/Questions.h), so that tests answer them.

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace velto::report {

enum class BoxIcon { Information, Question, Warning, Error };

struct Box {
  std::string title;
  std::string text;
  BoxIcon icon = BoxIcon::Information;
  std::vector<std::string> buttons = {"OK"};
  // The answer when the box closes itself or is closed without a button.
  int closeAnswer = 0;
  // A box of an unattended run closes itself after this long (nominal
  // milliseconds, 0: it waits for the user).
  int closeAfterMs = 0;
};

// The index of the button pressed.
int ShowBox(const Box& box, QWidget* parent = nullptr);

// Yes is 0, No is 1.
inline constexpr int kYes = 0;
inline constexpr int kOk = 0;
Box YesNoBox(std::string title, std::string text, BoxIcon icon = BoxIcon::Question);

// A folder the user chooses; nothing when he cancels.
std::optional<std::string> ChooseFolder(const std::string& title, QWidget* parent = nullptr);

}  // namespace velto::report
