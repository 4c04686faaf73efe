/*
 * Hands a message to xdg-email as a child process and returns its exit code. Send looks up the
 * program, builds the argument list and waits in a local event loop until the process ends. A
 * program that is missing, does not start or crashes gives -1.
 */
#include "Mailer.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace velto::report {
namespace {

constexpr int kNotStarted = -1;

QString Program() { return QStandardPaths::findExecutable("xdg-email"); }

}  // namespace

bool XdgEmailMailer::Available() { return !Program().isEmpty(); }

std::vector<std::string> XdgEmailMailer::Arguments(const MailMessage& message) {
  std::vector<std::string> arguments = {"--utf8", "--subject", message.subject, "--body",
                                        message.body};
  for (const std::string& attachment : message.attachments) {
    arguments.push_back("--attach");
    arguments.push_back(attachment);
  }
  // Recipients go last, as plain arguments after the options. One attachment and one recipient
  // make eight arguments.
  arguments.insert(arguments.end(), message.recipients.begin(), message.recipients.end());
  return arguments;
}

int XdgEmailMailer::Send(const MailMessage& message) {
  const QString program = Program();
  if (program.isEmpty()) return kNotStarted;
  QStringList arguments;
  for (const std::string& argument : Arguments(message))
    arguments << QString::fromStdString(argument);
  QProcess process;
  QEventLoop loop;
  // Connected before the start, so an early end is not missed.
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  process.start(program, arguments);
  if (!process.waitForStarted()) return kNotStarted;
  // xdg-email may wait for a mail program it had to start; the windows keep
  // drawing meanwhile.
  if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (process.exitStatus() != QProcess::NormalExit) return kNotStarted;
  return process.exitCode();
}

}  // namespace velto::report
