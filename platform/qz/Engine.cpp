/*
 * Keeps the process's handles and leads their access to the bench through one locked path.
 * InspectBench first merges the operations' progress, advances the bench if that changed
 * something, and only then runs the caller's action; WithBench takes the same path but reports a
 * change each time. Closing a handle aborts a running operation and frees its unit locks under the
 * mutex, then waits for the operation outside it.
 */
#include "Engine.h"

#include <unistd.h>

#include "Operation.h"
#include "common/Clock.h"
#include "platform/bench/Advance.h"
#include "platform/bench/Bench.h"

namespace velto::qz {

int ProcessId() { return bench::OwnProcessId(); }

Engine& Engine::Instance() {
  static Engine engine;
  return engine;
}

Engine::~Engine() {
  for (auto& [handle, state] : handles_) {
    if (!state.operation) continue;
    state.operation->RequestAbort();
    state.operation->Join();
  }
}

std::string Engine::BenchFolder() const { return bench::BenchFolder(); }

bool Engine::SyncOperations(bench::BenchState& state) {
  bool changed = false;
  for (auto& [handle, handleState] : handles_) {
    // SyncInto stands left of || so that it runs for each operation; the other way round, one
    // reported change would skip the rest.
    if (handleState.operation) changed = handleState.operation->SyncInto(state, false) || changed;
  }
  return changed;
}

bool Engine::WithBench(const std::function<void(bench::BenchState&)>& look) {
  return InspectBench([&look](bench::BenchState& state) {
    look(state);
    return true;
  });
}

bool Engine::InspectBench(const std::function<bool(bench::BenchState&)>& act) {
  // CloseHandle already holds this mutex when it arrives here through WithBench, so the mutex has
  // to be recursive.
  std::lock_guard lock(mutex_);
  bench::Bench bench(BenchFolder());
  return bench.Inspect([&](bench::BenchState& state) {
    // What the workers finished may end passes now.
    bool changed = SyncOperations(state);
    if (changed) bench::AdvanceToNow(state, Clock::Instance().NowMs());
    return act(state) || changed;
  });
}

int Engine::OpenHandle() {
  std::lock_guard lock(mutex_);
  const int handle = nextHandle_++;
  handles_[handle] = HandleState{};
  return handle;
}

HandleState* Engine::Handle(int handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

int Engine::CloseHandle(int handle) {
  // This copy keeps the operation alive after its handle is erased, until Join returns.
  std::shared_ptr<Operation> operation;
  {
    std::lock_guard lock(mutex_);
    HandleState* state = Handle(handle);
    if (!state) return -2;
    operation = state->operation;
    if (operation && operation->Running()) {
      operation->RequestAbort();
      WithBench([&](bench::BenchState& bench) { operation->AbortUnits(bench); });
    }
    WithBench([&](bench::BenchState& bench) {
      for (bench::Unit& unit : bench.units) {
        // Every process counts its handles from 1, so the handle number alone could match another
        // process's lock.
        if (unit.lock.pid == ProcessId() && unit.lock.handle == handle) unit.lock = bench::Owner{};
      }
    });
    handles_.erase(handle);
  }
  if (operation) operation->Join();
  return 1;
}

void Engine::SetScanned(std::vector<int> units) {
  scanned_ = std::move(units);
  hasScanned_ = true;
}

}  // namespace velto::qz
