#include "SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include "common/DataFolder.h"

namespace velto {
namespace {

// Only a peer of our own user may talk to us, whatever the socket file's rights.
bool PeerIsOurUser(QLocalSocket* socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  const int fd = static_cast<int>(socket->socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

bool WriteLine(QLocalSocket& socket, const std::string& line, int timeoutMs) {
  socket.write(QByteArray::fromStdString(line + "\n"));
  return socket.waitForBytesWritten(timeoutMs);
}

bool ReadLine(QLocalSocket& socket, std::string& line, int timeoutMs) {
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  line = socket.readLine().trimmed().toStdString();
  return true;
}

// Asks one question of the instance under name; false when nobody answers.
bool Ask(const std::string& name, const std::string& question, std::string& answer, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(name));
  if (!socket.waitForConnected(timeoutMs)) return false;
  return WriteLine(socket, question, timeoutMs) && ReadLine(socket, answer, timeoutMs);
}

}  // namespace

std::string InstanceSocketName(int index) {
  const QByteArray folder = QByteArray::fromStdString(DataFolder());
  const QByteArray hash =
      QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(12);
  std::string name = "VeltoDVD-" + std::to_string(::getuid()) + "-" + hash.toStdString();
  if (index > 0) name += "-" + std::to_string(index + 1);
  return name;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(int index) {
  name_ = InstanceSocketName(index);
  // Listening with access options replaces whatever socket has the name, so
  // first make sure nobody answers under it; a silent one is a leftover of
  // a process that ended.
  std::string caption;
  if (Ask(name_, "CAPTION", caption, 1000)) return false;
  const QString name = QString::fromStdString(name_);
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) return false;
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::Accept);
  return true;
}

void InstanceServer::SetReady(std::function<void(const std::string&)> handler) {
  handler_ = std::move(handler);
  while (!waiting_.empty() && handler_) {
    const std::string command = std::move(waiting_.front());
    waiting_.pop_front();
    handler_(command);
  }
}

void InstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!PeerIsOurUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->canReadLine()) Answer(socket);
  }
}

void InstanceServer::Answer(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    const std::string line = socket->readLine().chopped(1).toStdString();
    if (line == "CAPTION") {
      socket->write(QByteArray::fromStdString((caption_ ? caption_() : std::string()) + "\n"));
    } else if (line.rfind("OPEN ", 0) == 0) {
      socket->write("OK\n");
      socket->flush();
      // The command runs after this answer, outside the socket's signal: it
      // may wait and let events run, during which this socket can go away.
      QMetaObject::invokeMethod(
          this, [this, command = line.substr(5)] { Deliver(command); }, Qt::QueuedConnection);
    }
  }
}

void InstanceServer::Deliver(const std::string& command) {
  if (handler_)
    handler_(command);
  else
    waiting_.push_back(command);
}

std::vector<RunningInstance> FindRunningInstances(int maxCount, int timeoutMs) {
  std::vector<RunningInstance> running;
  for (int index = 0; index < maxCount; ++index) {
    std::string caption;
    if (Ask(InstanceSocketName(index), "CAPTION", caption, timeoutMs))
      running.push_back({index, caption});
  }
  return running;
}

bool HandOverCommand(int index, const std::string& commandText, int timeoutMs) {
  // A command line is one line; a line break would cut it in two.
  std::string text = commandText;
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::string answer;
  return Ask(InstanceSocketName(index), "OPEN " + text, answer, timeoutMs) && answer == "OK";
}

int FirstFreeInstanceIndex(int maxCount) {
  for (int index = 0; index < maxCount; ++index) {
    std::string caption;
    if (!Ask(InstanceSocketName(index), "CAPTION", caption, 500)) return index;
  }
  return maxCount;
}

}  // namespace velto
