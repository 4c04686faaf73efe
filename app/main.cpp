// VeltoDVD: the disc mastering and replication program.

#include <QApplication>

#include "app/engine/NewJob.h"
#include "app/startup/CommandLine.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/Program.h"

#include <cstdio>

// Runs the program from its command line to its exit code. The usage text is printed before any
// QApplication exists, the commands are connected before Start, and the event loop and Unload are
// reached only when Start reports Running.
int main(int argc, char** argv) {
  if (velto::AsksForUsage(argc, argv)) {
    std::fputs(velto::UsageText(), stdout);
    return 0;
  }
  QApplication application(argc, argv);
  velto::Program program;
  program.Commands().newJob = [](int index) { velto::NewJob(index); };
  velto::WireMainCommands(program);
  switch (program.Start(velto::JoinArguments(argc, argv))) {
    case velto::Program::StartResult::HandedOver:
      return 0;
    case velto::Program::StartResult::Ended:
      return 1;
    case velto::Program::StartResult::Running:
      break;
  }
  const int result = application.exec();
  program.Unload();
  return result;
}
