#pragma once
// The program's one way into the recording engine: libQz.so and
// libqzsdkpls.so, loaded by name from the program's own folder and bound by
// name. Each call is a member named as the engine names it, so a caller
// writes engine.QzDiscInfo(...) exactly as the operation is documented.

#include <string>

#include "QzEngine.h"
#include "QzSdk.h"

// clang-format off
#define VELTO_QZ_ENGINE_CALLS(X) \
  X(QzEngineStart) \
  X(QzScanBuses) \
  X(QzOpenHandle) \
  X(QzCloseHandle) \
  X(QzUnitByIndex) \
  X(QzUnitType) \
  X(QzUnitAddress) \
  X(QzUnitBus) \
  X(QzUnitModel) \
  X(QzUnitName) \
  X(QzUnitCdText) \
  X(QzWriteSpeedsCD) \
  X(QzWriteSpeedsCDRW) \
  X(QzWriteSpeedsDVDR) \
  X(QzWriteSpeedsDVDRW) \
  X(QzUnitLinkTech) \
  X(QzUnitHasBattery) \
  X(QzUnitDeviceClass) \
  X(QzUnitProperties) \
  X(QzMaxSpeedMode) \
  X(QzDiscSpeedLimit) \
  X(QzRewritableSpeed) \
  X(QzBatteryStatus) \
  X(QzSupportedUnit) \
  X(QzLockUnit) \
  X(QzReserveUnit) \
  X(QzUnitReady) \
  X(Qz_MoveTray) \
  X(QzDiscInfo) \
  X(QzImageDiscInfo) \
  X(QzTrackInfo) \
  X(QzSendCommand) \
  X(QzSaveDiscImage) \
  X(QzWriteImage) \
  X(QzWriteTrackImage) \
  X(QzCopyDisc) \
  X(QzExtractDataTrack) \
  X(QzErase) \
  X(QzCloseSession) \
  X(QzRunningStatus) \
  X(QzUnitStatus) \
  X(QzLastError) \
  X(QzErrorClass) \
  X(QzReadOpen) \
  X(QzReadBlocks) \
  X(QzReadClose) \
  X(QzNewDataImage) \
  X(QzAddFolder) \
  X(QzAddFile) \
  X(QzAddFile64) \
  X(QzImportSession) \
  X(QzWriteDataImage) \
  X(QzSaveDataImageTrack) \
  X(QzSaveDataImageDisc) \
  X(QzCheckIsoName) \
  X(QzCloseImage) \
  X(QzNewAudioDisc) \
  X(QzNewVideoCD) \
  X(QzAddTrack) \
  X(QzSetCDText) \
  X(QzWriteTracks) \
  X(QzAudioFileInfo) \
  X(QzExtractTrack) \
  X(QzDiscUPC) \
  X(QzTrackISRC) \
  X(QzCDTextRead) \
  X(QzCDTextGet)

#define VELTO_QZ_SDK_CALLS(X) \
  X(VeltoSDK_Init) \
  X(VeltoSDK_End) \
  X(VeltoSDK_GetHandle) \
  X(VeltoSDK_Command) \
  X(VeltoSDK_ReleaseHandle)
// clang-format on

namespace velto::qz {

class QzEngineClient {
public:
  static constexpr const char* kEngineLibrary = "libQz.so";
  static constexpr const char* kSdkLibrary = "libqzsdkpls.so";

  // Loads both libraries from `folder` (empty: the running program's folder)
  // and binds every call. False, with the reason, when a library is missing
  // or lacks a call; nothing stays bound then.
  bool Load(const std::string& folder = std::string(), std::string* error = nullptr);
  bool Loaded() const { return engine_ != nullptr && sdk_ != nullptr; }

  // The folder of the running program.
  static std::string ProgramFolder();

#define VELTO_QZ_MEMBER(name) decltype(&::name) name = nullptr;
  VELTO_QZ_ENGINE_CALLS(VELTO_QZ_MEMBER)
  VELTO_QZ_SDK_CALLS(VELTO_QZ_MEMBER)
#undef VELTO_QZ_MEMBER

private:
  void Clear();

  // The libraries stay loaded for the life of the process: the engine's
  // worker threads may still run when a client goes away.
  void* engine_ = nullptr;
  void* sdk_ = nullptr;
};

}  // namespace velto::qz
