/*
 * Checks how drives' speed lists become the entries of a speed combo box, and how a speed code is
 * selected in the box and read back from it. The entry tests compare only the texts, through
 * Texts, while the combo tests fill real QComboBox widgets and go by index and code. The tests
 * that fill a box for all drives add their drives to the shared Drives() table and empty it before
 * and after, so that no drive passes from one test to another.
 */
#include "app/engine/SpeedCombo.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "EngineTestSupport.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

std::vector<std::string> Texts(const std::vector<SpeedEntry>& entries) {
  std::vector<std::string> texts;
  for (const SpeedEntry& entry : entries) texts.push_back(entry.text);
  return texts;
}

TEST(SpeedEntries, AreTheDrivesSpeedsFromTheHighestDown) {
  DriveSpeedLists lists;
  lists.cdR = {4, 8, 16, 48, 100};
  lists.cdRw = {4, 10, 24};
  lists.dvdR = {2, 4, 8, 16};
  lists.dvdRw = {2, 4};
  DriveInfo cdRecorder;
  // Both bits are set, so the CD-R and CD-RW lists are merged: 24x and 10x come from cdRw alone,
  // and the 4 that both lists hold appears once. The 100 in cdR gets no entry, and neither does
  // the 2 of the DVD lists.
  cdRecorder.Capabilities = 2 | 4;
  EXPECT_EQ(Texts(SpeedEntries(&cdRecorder, lists)),
            (std::vector<std::string>{"Max", "48x", "24x", "16x", "10x", "8x", "4x"}));
  DriveInfo dvdRecorder;
  dvdRecorder.Capabilities = 0x200 | 0x400;
  EXPECT_EQ(Texts(SpeedEntries(&dvdRecorder, lists)),
            (std::vector<std::string>{"Max", "16x", "8x", "4x", "2x"}));
  DriveInfo classesOnly;
  // The model outweighs the capabilities: bit 2 is set and cdR is filled, yet no numbered speed is
  // offered.
  classesOnly.Model = kModelSpeedClassesOnly;
  classesOnly.Capabilities = 2;
  EXPECT_EQ(Texts(SpeedEntries(&classesOnly, lists)),
            (std::vector<std::string>{"Max", "Medium", "Min"}));
  EXPECT_EQ(Texts(SpeedEntries(nullptr, lists)), std::vector<std::string>{"Max"});
}

TEST(SpeedCombo, SelectsByCodeAndFallsBackToMax) {
  QComboBox combo;
  // A box without entries still gives a usable code, SpeedMax.
  EXPECT_EQ(GetComboSpeed(&combo), SpeedMax);
  FillSpeedEntries(&combo, {{"Max", SpeedMax}, {"48x", 48}, {"16x", 16}});
  SelectComboSpeed(&combo, 16);
  EXPECT_EQ(combo.currentIndex(), 2);
  EXPECT_EQ(GetComboSpeed(&combo), 16);
  SelectComboSpeed(&combo, 20);  // a speed the drive does not have
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(GetComboSpeed(&combo), SpeedMax);
  SelectComboSpeed(&combo, SpeedMax);
  EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(SpeedEntries, OfSeveralDrivesAreTheirUnion) {
  DriveSpeedLists cdLists;
  cdLists.cdR = {4, 16, 48};
  DriveSpeedLists dvdLists;
  dvdLists.dvdR = {4, 8, 16};
  DriveInfo cdRecorder;
  cdRecorder.Capabilities = 2;
  DriveInfo dvdRecorder;
  dvdRecorder.Capabilities = 0x200;
  DriveInfo classesOnly;
  classesOnly.Model = kModelSpeedClassesOnly;
  EXPECT_EQ(Texts(SpeedEntriesForDrives({{&cdRecorder, cdLists}, {&dvdRecorder, dvdLists}})),
            (std::vector<std::string>{"Max", "48x", "16x", "8x", "4x"}));
  // The class entries come straight after Max, ahead of the numbered speeds. The second drive has
  // no capability bits, so its list adds nothing and 8x is absent.
  EXPECT_EQ(Texts(SpeedEntriesForDrives({{&cdRecorder, cdLists}, {&classesOnly, dvdLists}})),
            (std::vector<std::string>{"Max", "Medium", "Min", "48x", "16x", "4x"}));
  EXPECT_EQ(Texts(SpeedEntriesForDrives({})), std::vector<std::string>{"Max"});
}

TEST(SpeedCombo, OrFirstTakesTheHighestSpeedForMax) {
  QComboBox combo;
  EXPECT_EQ(GetComboSpeedOrFirst(&combo), SpeedMax);
  FillSpeedEntries(&combo, {{"Max", SpeedMax}});
  // Set explicitly, so that the check does not depend on which entry the fill leaves selected.
  combo.setCurrentIndex(0);
  EXPECT_EQ(GetComboSpeedOrFirst(&combo), SpeedMax) << "nothing but Max to offer";
  FillSpeedEntries(&combo, {{"Max", SpeedMax}, {"48x", 48}, {"16x", 16}});
  combo.setCurrentIndex(0);
  // Max is replaced by the entry below it, here 48, while a numbered choice such as 16 comes back
  // unchanged.
  EXPECT_EQ(GetComboSpeedOrFirst(&combo), 48);
  combo.setCurrentIndex(2);
  EXPECT_EQ(GetComboSpeedOrFirst(&combo), 16);
  FillSpeedEntries(&combo, {{"Max", SpeedMax}, {"Medium", kSpeedMedium}, {"Min", kSpeedMin}});
  combo.setCurrentIndex(0);
  // With classes the entry below Max is Medium, so its code is the answer.
  EXPECT_EQ(GetComboSpeedOrFirst(&combo), kSpeedMedium);
}

TEST(SpeedCombo, AllDrivesOfferTheClassesWhenAnyDriveIsSetByClass) {
  Drives().Clear();
  QComboBox combo;
  FillAllDrivesSpeedCombo(&combo);
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0).toStdString(), "Max");
  DriveInfo plain;
  plain.Capabilities = 2;
  Drives().Add(plain, KindCdR);
  DriveInfo classesOnly;
  classesOnly.Model = kModelSpeedClassesOnly;
  Drives().Add(classesOnly, KindCdR);
  FillAllDrivesSpeedCombo(&combo);
  // One drive set by class is enough for Medium and Min to appear, though the plain drive came
  // first.
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(1).toStdString(), "Medium");
  EXPECT_EQ(combo.itemData(2).toInt(), kSpeedMin);
  Drives().Clear();
}

TEST(SpeedCombo, AJobWithoutRecorderOffersMaxAlone) {
  QComboBox combo;
  FillSpeedCombo(&combo, -1);
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0).toStdString(), "Max");
  FillSpeedCombo(&combo, 5);  // beyond the drive table
  EXPECT_EQ(combo.count(), 1);
}

}  // namespace
}  // namespace velto
