#include "EngineCalls.h"

#include "platform/bench/Faults.h"

namespace velto::qz {

std::int32_t WithUnit(std::int32_t unit,
                      const std::function<std::int32_t(bench::BenchState&, bench::Unit&)>& act,
                      bool evenUnplugged) {
  std::int32_t result = QZ_ERR_BENCH;
  Engine::Instance().WithBench([&](bench::BenchState& state) {
    bench::Unit* found = bench::FindUnit(state, unit);
    if (!found) {
      result = QZ_ERR_NO_UNIT;
    } else if (!evenUnplugged && bench::HasStateFault(*found, "unplugged")) {
      result = QZ_ERR_NOT_READY;
    } else {
      result = act(state, *found);
    }
  });
  return result;
}

}  // namespace velto::qz
