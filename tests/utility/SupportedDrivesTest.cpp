/*
 * Builds supported-drive files in memory, writes them to a temporary folder and compares the text
 * listing made from them. The builder starts with the two marker records, so a test only adds
 * drives and then passes the bytes to the fixture, which calls the routine and checks its guard
 * bytes. Layout, order, line length and the limit on lines are each tested.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

// A supported-drive file: marker records whose vendor text lies at offsets
// 100 and 164 (so records of 64 bytes), then the drive records.
class SupportedDriveFile {
public:
  // The filler is not zero; its last four bytes make room for the first record's value.
  SupportedDriveFile() : bytes_(100, '\x7F') {
    AddRecord("DRAVIK", "", 0);
    AddRecord("DRAVIK", "", 0);
  }
  // A record whose vendor text starts 100 + 64 k bytes into the file.
  SupportedDriveFile& AddRecord(const std::string& vendor, const std::string& model,
                                std::int32_t value) {
    const std::size_t vendorAt = bytes_.size();
    bytes_.resize(vendorAt + 64, '\0');
    // The value lies in the four bytes before the vendor, low byte first, which is the tail of the
    // record before. A model longer than 51 characters would therefore be damaged when another
    // record is added.
    for (int i = 0; i < 4; ++i)
      bytes_[vendorAt - 4 + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)));
    bytes_.replace(vendorAt, vendor.size(), vendor);
    // Nine bytes after the vendor's start, so a vendor of up to eight characters keeps its
    // terminating zero.
    bytes_.replace(vendorAt + 9, model.size(), model);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

private:
  std::string bytes_;
};

class GetQzDrivesTest : public ::testing::Test {
protected:
  // The listing; the buffer's guard bytes must stay untouched.
  std::string Listing(const std::string& bytes, std::int32_t* count) {
    // The # fill shows both a write past the end and a missing terminator.
    std::vector<char> buffer(QZSUB_DRIVE_LIST_SIZE + 8, '#');
    *count = GetQzDrives(buffer.data(), folder.Write("Drives.dat", bytes).c_str());
    EXPECT_EQ(std::string(buffer.end() - 8, buffer.end()), "########");
    return buffer.data();
  }
  velto::testing::TempFolder folder;
};

TEST_F(GetQzDrivesTest, ListsTheRecordsAfterTheMarkersSortedWithoutRegardToCase) {
  SupportedDriveFile file;
  file.AddRecord("PLEXTOR", "PX-716A", 3)
      .AddRecord("DRAVIK", "skipped", 1)
      .AddRecord(" ACME", "DVD-1", -2)
      .AddRecord("asus", "DRW-24", 17)
      .AddRecord("", "after the end", 5)
      .AddRecord("LITEON", "never read", 5);
  std::int32_t count = 0;
  // A marker name among the drives is skipped, and a vendor starting with a blank is listed as [no
  // brand]. The record "after the end" closes the list, so LITEON is not reached. In plain byte
  // order PLEXTOR would come before asus.
  EXPECT_EQ(Listing(file.Bytes(), &count),
            "[no brand],DVD-1,-2\r\nasus,DRW-24,17\r\nPLEXTOR,PX-716A,3\r\n");
  EXPECT_EQ(count, 3);
}

TEST_F(GetQzDrivesTest, TheFirstDriveRecordsVendorLiesTwoRecordsAfterTheFirstMarker) {
  SupportedDriveFile file;
  file.AddRecord("TEAC", "CD-W552", 9);
  // Checks the builder itself: 100 + 2 * 64 = 228.
  ASSERT_EQ(file.Bytes().compare(228, 4, "TEAC"), 0);
  std::int32_t count = 0;
  EXPECT_EQ(Listing(file.Bytes(), &count), "TEAC,CD-W552,9\r\n");
}

TEST_F(GetQzDrivesTest, ALongLineIsCutButKeepsItsLineEnd) {
  SupportedDriveFile file;
  file.AddRecord("VENDOR", std::string(54, 'm'), 123456);
  std::int32_t count = 0;
  const std::string listing = Listing(file.Bytes(), &count);
  // VENDOR, a comma and the model take 61 characters, and CR LF makes 63. The value no longer fits
  // and is lost.
  EXPECT_EQ(listing, "VENDOR," + std::string(54, 'm') + "\r\n");
  EXPECT_EQ(listing.size(), 63u);
}

TEST_F(GetQzDrivesTest, AFileWithoutTwoMarkersOrNoFileGivesNothing) {
  std::int32_t count = 0;
  // The only marker ends the file right after its terminator, with no full record behind it.
  EXPECT_EQ(Listing(std::string(100, 'x') + std::string("DRAVIK\0", 7), &count), "");
  EXPECT_EQ(count, 0);
  char buffer[QZSUB_DRIVE_LIST_SIZE] = "old";
  EXPECT_EQ(GetQzDrives(buffer, folder.File("missing.dat").c_str()), 0);
  // The old text is cleared even when the file cannot be opened.
  EXPECT_STREQ(buffer, "");
}

TEST_F(GetQzDrivesTest, StopsAfterAThousandLinesWithinTheBuffer) {
  SupportedDriveFile file;
  for (int i = 0; i < 1200; ++i)
    file.AddRecord("V" + std::to_string(i % 10), std::string(40, 'm') + std::to_string(i), i);
  std::int32_t count = 0;
  const std::string listing = Listing(file.Bytes(), &count);
  EXPECT_EQ(count, 1000);
  EXPECT_LT(listing.size(), static_cast<std::size_t>(QZSUB_DRIVE_LIST_SIZE));
}

}  // namespace
