#pragma once
// What the program is asked to do by its command line. The whole command
// line is one argument; enclosing double quotes are removed first.

#include <string>
#include <string_view>

namespace velto {

struct StartCommand {
  enum class Kind {
    None,           // empty: a normal start
    BringToFront,   // ".": the audio-CD autoplay hook only wants the program in front
    OpenWorkspace,  // "/W" n with 1 <= n <= 8
    NewVideoCdJob,  // "/V"
    OpenWizard,     // "/WIZARD": the wizard instead of the main window
    OpenDiscFace,   // a ".qzf" path, when the edition has the disc-face editor
    OpenJobFile,    // any other text not starting with "/"
    Ignored,        // any other text starting with "/"
  };
  Kind kind = Kind::None;
  int workspace = 0;
  std::string path;
  // The command line as given (quotes removed), to hand to a running instance.
  std::string text;
};

// discFaceEditor: the edition offers the disc-face editor (CONF_DISCFACE "2").
StartCommand ParseCommandLine(std::string_view commandLine, bool discFaceEditor);

// The program's usage text: its command-line forms.
const char* UsageText();
// The arguments ask for the usage text ("--help", "-h", "/?").
bool AsksForUsage(int argc, char** argv);

// The process's arguments joined into the one command line the program reads.
std::string JoinArguments(int argc, char** argv);

}  // namespace velto
