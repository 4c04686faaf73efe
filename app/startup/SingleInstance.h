#pragma once
// One program per user and data folder. The first instance listens on a
// local socket that only its user can reach; a later start asks it for its
// caption and hands its command line over, then ends. Commands that arrive
// while the first instance is still starting wait until it is ready.
//
// The socket's name is made of the user id and the data folder, so programs
// of other users, or test runs with their own data folders, never meet.
//
// Protocol, one UTF-8 line each way:
//   "CAPTION"      -> the main window's caption
//   "OPEN <text>"  -> "OK" once the command is queued

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace velto {

// The socket name of instance number index (0 = the first).
std::string InstanceSocketName(int index);

class InstanceServer : public QObject {
public:
  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Listens under the name of instance index; a name left behind by a
  // process that ended is taken over. False when another process holds it.
  bool Listen(int index);
  const std::string& Name() const { return name_; }

  void SetCaption(std::function<std::string()> caption) { caption_ = std::move(caption); }
  // From now on every received command goes to the handler, the queued ones first.
  void SetReady(std::function<void(const std::string&)> handler);

private:
  void Accept();
  void Answer(QLocalSocket* socket);
  void Deliver(const std::string& command);
  std::unique_ptr<QLocalServer> server_;
  std::string name_;
  std::function<std::string()> caption_;
  std::function<void(const std::string&)> handler_;
  std::deque<std::string> waiting_;
};

// A running instance as a later start sees it.
struct RunningInstance {
  int index = 0;
  std::string caption;
};

// The instances that answer, in index order (looking at the first maxCount names).
std::vector<RunningInstance> FindRunningInstances(int maxCount = 16, int timeoutMs = 2000);

// Hands a command line to the instance; true once it confirmed it queued it.
bool HandOverCommand(int index, const std::string& commandText, int timeoutMs = 5000);

// The first index that no running instance holds.
int FirstFreeInstanceIndex(int maxCount = 16);

}  // namespace velto
