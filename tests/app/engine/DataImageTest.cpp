// The data image's calls over the engine client: every text reaches the
// engine whole and comes back as the engine left it, a text too long for
// any buffer is refused before the engine is asked; and the job end's
// closing of a data job's image.

#include "app/engine/DataImage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedDataImage.h"
#include "app/shell/EditionConfig.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Checks two sides of the data image code. The ClientCalls tests point three entries of a
// QzEngineClient at the static functions of Received, call ClientDataImageEngine, and compare what
// Received copied out of the buffers with the strings passed in and handed back. Received is
// static state shared by those tests, so its call count is set to zero before each one. The
// remaining tests work on job records and run states, with ScriptedDataImage in the engine's
// place.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// What the engine found in its buffers, reading each no further than the
// size it was told.
struct Received {
  // Counts Save and NewImage together. SetUp resets just this field, so the texts below keep an
  // earlier test's values until a call overwrites them.
  static inline int calls = 0;
  static inline std::int32_t textSize = 0;
  static inline std::string path, label, publisher, applicationId, tree, catalog;

  // strnlen stops at size, so a buffer without a terminating zero gives a string of size
  // characters instead of a read past its end.
  static std::string Read(const char* buffer, std::size_t size) {
    return std::string(buffer, ::strnlen(buffer, size));
  }
  static std::int32_t Save(std::int32_t, std::int32_t, char* fileBuffer, std::int32_t,
                           char* labelBuffer, char* publisherBuffer, char*, char* applicationBuffer,
                           std::int32_t size) {
    ++calls;
    textSize = size;
    const auto bounded = static_cast<std::size_t>(size);
    // The path buffer has the fixed size QZ_PATH_SIZE, while the text buffers share the size
    // passed as the last argument.
    path = Read(fileBuffer, QZ_PATH_SIZE);
    label = Read(labelBuffer, bounded);
    publisher = Read(publisherBuffer, bounded);
    applicationId = Read(applicationBuffer, bounded);
    // The engine hands back the label as the disc carries it.
    for (char* c = labelBuffer; *c; ++c) *c = static_cast<char>(std::toupper(*c));
    return QZ_OK;
  }
  static std::int32_t NewImage(std::int32_t, std::int32_t, std::int32_t, char* treeBuffer,
                               char* catalogBuffer) {
    ++calls;
    tree = Read(treeBuffer, QZ_PATH_SIZE);
    catalog = Read(catalogBuffer, QZ_PATH_SIZE);
    // Overwrites the catalog path and leaves the tree path alone, so a test can tell a string that
    // was copied back from one that was not.
    std::strcpy(catalogBuffer, "/tmp/elders.tmp");
    return 3;
  }
};

class ClientCalls : public ::testing::Test {
protected:
  void SetUp() override {
    Received::calls = 0;
    client_.QzSaveDataImageTrack = &Received::Save;
    client_.QzSaveDataImageDisc = &Received::Save;
    client_.QzNewDataImage = &Received::NewImage;
  }
  std::int32_t Save(std::string& file, DataImageTexts& texts) {
    return engine_.SaveDataImage(DataImageFile::Track, 1, 2, file, 0, texts);
  }

  qz::QzEngineClient client_;
  // Built from client_, which therefore has to stay declared above it.
  ClientDataImageEngine engine_{client_};
};

TEST_F(ClientCalls, ShortTextsTravelInTheEnginesUsualBuffers) {
  std::string file = "/home/u/beeld.iso";
  DataImageTexts texts{"Foto", "Uitgever", "Samensteller", "VeltoCD/DVD - Build 1.0.005"};
  ASSERT_EQ(Save(file, texts), QZ_OK);
  EXPECT_EQ(Received::textSize, kDataImageTextSize);
  EXPECT_EQ(Received::path, "/home/u/beeld.iso");
  EXPECT_EQ(Received::publisher, "Uitgever");
  EXPECT_EQ(Received::applicationId, "VeltoCD/DVD - Build 1.0.005");
  EXPECT_EQ(texts.volumeLabel, "FOTO") << "taken back as the engine left it";
  EXPECT_EQ(texts.publisher, "Uitgever");
}

TEST_F(ClientCalls, LongTextsAndPathsReachTheEngineWhole) {
  std::string file = "/" + std::string(600, 'd') + "/beeld.dcp";
  const std::string publisher(100, 'p');
  DataImageTexts texts{"Foto", publisher, "Samensteller", ""};
  ASSERT_EQ(Save(file, texts), QZ_OK);
  // The longest text has 100 characters and needs one byte more for its terminating zero: 100 + 1
  // = 101. One size goes to the engine for all the texts, so the longest one sets it.
  EXPECT_EQ(Received::textSize, 101);
  EXPECT_EQ(Received::publisher, publisher);
  EXPECT_EQ(Received::path, file);
  EXPECT_EQ(texts.publisher, publisher) << "nothing cut on the way back";
}

TEST_F(ClientCalls, TextsNoBufferHoldsAreRefusedBeforeTheEngineIsAsked) {
  std::string file = "/beeld.iso";
  // With its terminating zero this text needs QZ_PATH_SIZE + 1 bytes, one more than a buffer of
  // that size has.
  DataImageTexts texts{"Foto", std::string(QZ_PATH_SIZE, 'p'), "", ""};
  EXPECT_EQ(Save(file, texts), QZ_ERR_ARGUMENT);
  std::string longFile(QZ_PATH_SIZE, 'f');
  DataImageTexts fitting{"Foto", "", "", ""};
  EXPECT_EQ(Save(longFile, fitting), QZ_ERR_ARGUMENT);
  std::string tree(QZ_PATH_SIZE, 't');
  std::string catalog = "/tmp/ca.tmp";
  EXPECT_EQ(engine_.NewDataImage(1, 0, 0, tree, catalog), QZ_ERR_ARGUMENT);
  EXPECT_EQ(Received::calls, 0);
}

TEST_F(ClientCalls, TheImagesPathsComeBackAsTheEngineTookThem) {
  std::string tree = "/tmp/~QzJ1DB.tmp";
  std::string catalog = "/tmp/~QzJ1CA.tmp";
  EXPECT_EQ(engine_.NewDataImage(1, 0, 0, tree, catalog), 3);
  EXPECT_EQ(Received::tree, "/tmp/~QzJ1DB.tmp");
  EXPECT_EQ(Received::catalog, "/tmp/~QzJ1CA.tmp");
  EXPECT_EQ(tree, "/tmp/~QzJ1DB.tmp");
  EXPECT_EQ(catalog, "/tmp/elders.tmp");
}

// --- The job end's close ---

class DataImageClose : public testing::JobTablesTest {
protected:
  testing::ScriptedDataImage images;
};

TEST(DataApplicationId, IsTheJobsOwnOrTheEditionsTitleWithTheBuild) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_TITLE"] = "Brander 7";
  ScopedEditionForTesting edition(table);
  JobRecord record;
  // rfind with start position 0 can match at the beginning alone, so 0 means the text starts with
  // this prefix. The build number after it is left open.
  EXPECT_EQ(DataApplicationId(record).rfind("Brander 7 - Build ", 0), 0u)
      << DataApplicationId(record);
  record.ApplicationId = "Archief";
  EXPECT_EQ(DataApplicationId(record), "Archief");
}

// The first close sets the data job's handle to 0, and the second one then makes no engine call.
// The copy job's handle 7 shows that the job's kind decides, not a handle other than 0.
TEST_F(DataImageClose, OnlyADataJobsImageIsClosedAndOnlyOnce) {
  const int data = OpenJob(JobKindData);
  std::string tree, catalog;
  Jobs().RunState(data).ImageHandle = images.NewDataImage(1, 0, 0, tree, catalog);
  const int copy = OpenJob(JobKindCopy);
  Jobs().RunState(copy).ImageHandle = 7;

  CloseJobDataImage(copy);
  EXPECT_EQ(Jobs().RunState(copy).ImageHandle, 7) << "no data image";
  CloseJobDataImage(data);
  CloseJobDataImage(data);
  EXPECT_EQ(images.Count("QzCloseImage"), 1);
  EXPECT_TRUE(images.openImages.empty());
  EXPECT_EQ(Jobs().RunState(data).ImageHandle, 0);
}

}  // namespace
}  // namespace velto
