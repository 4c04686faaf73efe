/*
 * Loads the engine and SDK libraries at run time through QzEngineClient and calls them through the
 * members it binds. The first test follows one whole session: load, start the SDK and the engine,
 * question a disc through a handle, then send a raw drive command through the SDK and shut it
 * down. The second points the client at an empty folder and checks that a failed load leaves
 * nothing to call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "QzEngineClient.h"
#include "TempFolder.h"

namespace velto::testing {
namespace {

TEST(QzEngineClientTest, BindsEveryCallOfBothLibrariesBesideTheProgram) {
  TempFolder folder;
  ::setenv("VELTODVD_BENCH", folder.File("bench").c_str(), 1);
  qz::QzEngineClient engine;
  std::string error;
  ASSERT_TRUE(engine.Load(std::string(), &error)) << error;
  int32_t mode = QZ_ACCESS_SPTI;
  EXPECT_EQ(engine.VeltoSDK_Init(&mode), QZ_SDK_STARTED);
  EXPECT_EQ(mode, QZ_ACCESS_SPTI);
  EXPECT_EQ(engine.QzEngineStart(1), QZ_OK);
  EXPECT_EQ(engine.QzScanBuses(), 6);
  const int handle = engine.QzOpenHandle();
  int format = 0;
  // The outputs a caller does not want are passed as null, and the call must still succeed.
  EXPECT_EQ(engine.QzDiscInfo(handle, engine.QzUnitByIndex(0), 0, &format, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
            QZ_OK);
  EXPECT_EQ(format, 209);
  EXPECT_EQ(engine.QzCheckIsoName("README.TXT", 1, 0, 0), QZ_OK);
  EXPECT_EQ(engine.QzCloseHandle(handle), QZ_OK);

  // The SDK addresses units by drive letter.
  const int sdk = engine.VeltoSDK_GetHandle();
  ASSERT_GE(sdk, 0);
  const VeltoSdkUnit unit{'E', -1};
  // GET CONFIGURATION (0x46) asking from feature 0x0108, the drive's serial number. Bytes 7 and 8
  // hold the room for the answer, 0x0064 or 100 bytes, which must match the size of data.
  const uint8_t getConfiguration[10] = {0x46, 0, 0x01, 0x08, 0, 0, 0, 0, 0x64, 0};
  uint8_t data[100] = {};
  int32_t status = -1, key = -1, moved = -1;
  EXPECT_EQ(engine.VeltoSDK_Command(sdk, &unit, 10, getConfiguration, 100, data, 1, 100, &status,
                                    &key, &moved),
            1);
  // The serial number follows an 8-byte header and the 4-byte head of the feature, hence offset
  // 12.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 12), 10), "VLT1002A7Q");
  const VeltoSdkUnit missing{'Z', -1};
  EXPECT_LT(engine.VeltoSDK_Command(sdk, &missing, 10, getConfiguration, 100, data, 1, 100, nullptr,
                                    nullptr, nullptr),
            0);
  // These SDK calls answer 1 for success, unlike the engine's QZ_OK.
  EXPECT_EQ(engine.VeltoSDK_ReleaseHandle(sdk), 1);
  EXPECT_EQ(engine.VeltoSDK_End(), 1);
  ::unsetenv("VELTODVD_BENCH");
}

TEST(QzEngineClientTest, MissingLibraryIsReportedAndNothingStaysBound) {
  TempFolder empty;
  qz::QzEngineClient engine;
  std::string error;
  EXPECT_FALSE(engine.Load(empty.Path(), &error));
  EXPECT_NE(error.find("libQz.so"), std::string::npos) << error;
  EXPECT_FALSE(engine.Loaded());
  // The calls are pointers held by the client, so after a failed load they must be null, not left
  // pointing into a library.
  EXPECT_EQ(engine.QzOpenHandle, nullptr);
}

}  // namespace
}  // namespace velto::testing
