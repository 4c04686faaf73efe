/*
 * Runs a call's action on one unit of the bench, answering with an error instead when the unit is
 * unknown or is unplugged and that is not allowed.
 */
#include "EngineCalls.h"

#include "platform/bench/Faults.h"

namespace velto::qz {

std::int32_t WithUnit(std::int32_t unit,
                      const std::function<std::int32_t(bench::BenchState&, bench::Unit&)>& act,
                      bool evenUnplugged) {
  return InspectUnit(
      unit,
      [&act](bench::BenchState& state, bench::Unit& found, bool& changed) {
        // Set before act runs, so the bench counts as changed even when act returns an error.
        changed = true;
        return act(state, found);
      },
      evenUnplugged);
}

std::int32_t InspectUnit(std::int32_t unit, const UnitInspection& act, bool evenUnplugged) {
  // Remains the result only if the lambda never runs, since each branch inside overwrites it.
  std::int32_t result = QZ_ERR_BENCH;
  Engine::Instance().InspectBench([&](bench::BenchState& state) {
    bool changed = false;
    bench::Unit* found = bench::FindUnit(state, unit);
    if (!found) {
      result = QZ_ERR_NO_UNIT;
    } else if (!evenUnplugged && bench::HasStateFault(*found, "unplugged")) {
      result = QZ_ERR_NOT_READY;
    } else {
      result = act(state, *found, changed);
    }
    return changed;
  });
  return result;
}

}  // namespace velto::qz
