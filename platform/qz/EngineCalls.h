#pragma once
// Small helpers shared by the exported calls.

#include <cstdint>
#include <functional>

#include "Engine.h"
#include "QzEngine.h"

namespace velto::qz {

// Runs `act` on the unit inside the bench; its result is the call's result.
// -4 when there is no such unit, -11 when it is unplugged (unless allowed),
// -7 when the bench cannot be reached.
std::int32_t WithUnit(std::int32_t unit,
                      const std::function<std::int32_t(bench::BenchState&, bench::Unit&)>& act,
                      bool evenUnplugged = false);

// The same for a call that changes the unit only at times (a status
// question): `act` sets `changed` when it did, and a call that changed
// nothing saves nothing.
using UnitInspection =
    std::function<std::int32_t(bench::BenchState&, bench::Unit&, bool& changed)>;
std::int32_t InspectUnit(std::int32_t unit, const UnitInspection& act, bool evenUnplugged = false);

template <typename T>
void Put(T* out, T value) {
  if (out) *out = value;
}

}  // namespace velto::qz
