#include <gtest/gtest.h>

#include "app/tools/MergeFields.h"
#include "tests/support/TempFolder.h"

namespace velto {
namespace {

using testing::TempFolder;

std::string Merged(std::string text, int copy, int round, const std::string& folder = {}) {
  MergeDiscFaceFields(text, copy, round, folder);
  return text;
}

TEST(MergeFields, CountersAndUnknownFields) {
  const struct {
    const char* text;
    int copy, round;
    const char* merged;
  } cases[] = {
      {"Serie {c3,1,1}", 7, 1, "Serie 007"},
      {"{c4,100,5}", 3, 1, "0110"},
      {"{c0,0,0}", 3, 1, "3"},
      {"{r2,1,1}", 1, 4, "04"},
      {"{c 2 , 10 , 2 }x", 2, 1, "12x"},
      {"{c3,1,1\r\nnext", 2, 1, "002\nnext"},  // a carriage return closes the field
      {"{c3,1,1", 5, 1, "005"},                // so does the end of the text
      {"{x} {D} a{", 1, 1, "{x} {D} a{"},
      {"{c", 1, 1, "{c"},
      {"{c2,1,1,9,9,9,9,9,9,9}", 2, 1, "02"},  // beyond eight parameters only eight count
      {"{{c2,1,1}}", 3, 1, "{03}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Merged(c.text, c.copy, c.round), c.merged) << c.text;
}

TEST(MergeFields, CsvColumnsByCopyAndRound) {
  TempFolder folder;
  folder.Write("list.csv", "Name,City,Code\r\n\"Ann, Jr\",Delft,7\r\nBob,Gouda\r\nCor,Ede,9\r\n");
  folder.Write("one.csv", "Single\r\nValue\r\n");
  const std::string csv = folder.File("list.csv");
  const struct {
    std::string text;
    int copy, round;
    std::string merged;
  } cases[] = {
      {"{m2," + csv + ",1}", 2, 1, "Delft"},
      {"{m1," + csv + ",2}", 1, 1, "Ann, Jr"},
      {"{e3," + csv + ",1}", 9, 4, "9"},
      // a row with fewer fields than asked gives an empty field
      {"[{m3," + csv + ",1}]", 3, 1, "[]"},
      // beyond the columns of the first line, or the records of the file: as typed
      {"{m4," + csv + ",1}", 1, 1, "{m4," + csv + ",1}"},
      {"{m1," + csv + ",1}", 9, 1, "{m1," + csv + ",1}"},
      {"{m2," + folder.File("one.csv") + ",1}", 2, 1, "{m2," + folder.File("one.csv") + ",1}"},
      {"{m1,/no/such.csv,1}", 1, 1, "{m1,/no/such.csv,1}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Merged(c.text, c.copy, c.round), c.merged) << c.text;
  // A relative path is taken from the disc face's folder.
  EXPECT_EQ(Merged("{m2,list.csv,1}", 1, 1, folder.Path()), "City");
}

}  // namespace
}  // namespace velto
