#pragma once
// The one seam through which every question to the user passes: message
// boxes, file and folder dialogs, font and colour choosers, password and
// text prompts, printer choice. In the program nothing is installed and the
// real dialog runs; a test installs an Answerer that answers from a script,
// so no window ever blocks a test.
//
// The installed answerer is kept on the application object, so that the
// program and the libraries it loads (each with its own copy of this code)
// see the same one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velto {

enum class QuestionKind {
  Message,   // buttons: the answer is the index of the button pressed
  OpenFile,  // paths: the file or files chosen
  SaveFile,  // paths: the file chosen
  Folder,    // paths: the folder chosen
  Font,      // text: the font description; color: its colour
  Color,     // color: 0x00BBGGRR
  Password,  // text: what was typed
  Text,      // text: what was typed
  Printer,   // text: the printer chosen
};

struct Question {
  QuestionKind kind = QuestionKind::Message;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // Message: captions in order
  int defaultButton = 0;
  std::string filter;       // file dialogs: "Name (*.ext)|*.ext|..."
  std::string initialPath;  // file and folder dialogs: where they start
  bool multiSelect = false;
};

struct Answer {
  bool cancelled = false;
  int button = -1;
  std::vector<std::string> paths;
  std::string text;
  std::uint32_t color = 0;

  static Answer Cancel() {
    Answer a;
    a.cancelled = true;
    return a;
  }
};

class Answerer {
public:
  virtual ~Answerer() = default;
  virtual Answer Respond(const Question& question) = 0;
};

// Puts a scripted answerer in place (nullptr removes it). Needs a QCoreApplication.
void InstallAnswerer(Answerer* answerer);
Answerer* InstalledAnswerer();

// Asks the question: the installed answerer answers when there is one,
// otherwise showDialog runs the real window and gives its answer.
Answer Ask(const Question& question, const std::function<Answer()>& showDialog);

}  // namespace velto
