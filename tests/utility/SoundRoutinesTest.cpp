#include <gtest/gtest.h>

#include <QFile>

#include "TestApplication.h"
#include "utility/QzSub.h"

namespace {

// The sound routines never wait and never fail the caller: with an audio
// output they play, without one the bell rings; a stop always succeeds.
TEST(SoundRoutinesTest, PlayOrBeepAndStop) {
  velto::testing::EnsureApplication();
  EXPECT_EQ(SoundATune(1012), 1);
  EXPECT_EQ(SoundATune(0), 1);
  EXPECT_EQ(SoundAFile(""), 1);
  EXPECT_EQ(SoundAFile(nullptr), 1);
}

TEST(SoundRoutinesTest, TheLibraryCarriesItsThreeSounds) {
  velto::testing::EnsureApplication();
  for (int id : {1001, 1012, 1014})
    EXPECT_TRUE(QFile::exists(QString(":/qzsub/sounds/%1.wav").arg(id))) << id;
}

}  // namespace
