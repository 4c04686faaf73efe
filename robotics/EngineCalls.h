#pragma once
// The recording engine's calls the module makes, bound by name in the
// engine library the host already loaded (else loaded from beside the
// module). Tests may put their own calls in place.

#include <cstdint>

#include "platform/qz/QzSdk.h"

namespace velto::robo {

struct EngineCalls {
  std::int32_t (*moveTray)(std::int32_t handle, std::int32_t unit, std::int32_t mode) = nullptr;
  std::int32_t (*sendCommand)(std::int32_t handle, std::int32_t unit, std::int32_t cdbLength,
                              const std::uint8_t* cdb, std::int32_t dataLength, std::uint8_t* data,
                              std::int32_t direction, std::int32_t timeoutMs) = nullptr;
  std::int32_t (*sdkGetHandle)() = nullptr;
  std::int32_t (*sdkCommand)(std::int32_t handle, const VeltoSdkUnit* unit, std::int32_t cdbLength,
                             const std::uint8_t* cdb, std::int32_t dataLength, std::uint8_t* data,
                             std::int32_t direction, std::int32_t timeoutMs, std::int32_t* scsiStatus,
                             std::int32_t* senseKey, std::int32_t* transferred) = nullptr;
  std::int32_t (*sdkReleaseHandle)(std::int32_t handle) = nullptr;
};

constexpr std::int32_t kTrayOpen = 1;
constexpr std::int32_t kTrayCheck = 2;
constexpr std::int32_t kTrayClose = static_cast<std::int32_t>(0x80000002u);

const EngineCalls& Engine();
void SetEngineForTesting(const EngineCalls* calls);

}  // namespace velto::robo
