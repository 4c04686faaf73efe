#include "app/shell/LogFile.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

LogEvent Event(std::string head, int job, std::string message, int iconClass) {
  return {std::move(head), job, std::move(message), iconClass};
}

TEST(LogFile, AnEntryIsOneLineOfFixedFields) {
  const LogEvent event = Event(" 105 - 5-3-2007  9:07", 3, "Taak 3 Gestart", 1);
  EXPECT_EQ(LogLine(event), " 105 - 5-3-2007  9:07           |03|  Taak 3 Gestart\r\n");
  EXPECT_EQ(LogLine(Event("", 0, "zonder kop", 0)), std::string(32, ' ') + "|00|  zonder kop\r\n");
  // A longer head is written whole.
  const std::string longHead = " 305 - " + std::string(40, 'x');
  EXPECT_EQ(LogLine(Event(longHead, 12, "m", 3)), longHead + "|12|  m\r\n");
}

TEST(LogFile, ALineReadsBackAsTheEntry) {
  const LogEvent event = Event(" 305 - 5-3-2007  9:07", 7, "Fout 3 in sector 12 | tweede", 3);
  std::string line = LogLine(event);
  line.resize(line.size() - 2);
  const auto back = ParseLogLine(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->head, event.head);
  EXPECT_EQ(back->job, 7);
  EXPECT_EQ(back->message, event.message);
  EXPECT_EQ(back->iconClass, 3);
}

TEST(LogFile, HeadsPaddedWithMultiByteCharactersKeepTheirWidthInCharacters) {
  const LogEvent event = Event(" 101 - é", 0, "m", 1);
  const std::string line = LogLine(event);
  EXPECT_EQ(line.find('|'), 32u + 1);  // é is two bytes, one character
}

TEST(LogFile, IconClassesAndColours) {
  const std::pair<int, int> classes[] = {{-5, 0},  {0, 0},   {99, 0},  {105, 1}, {207, 2},
                                         {305, 3}, {401, 4}, {888, 4}, {1234, 4}};
  for (const auto& [code, iconClass] : classes) EXPECT_EQ(IconClassOfCode(code), iconClass) << code;
  EXPECT_EQ(CodeOfHead(" 207 - 1-1-2020  10:00"), 207);
  EXPECT_EQ(CodeOfHead(""), 0);

  EXPECT_FALSE(LogColourOfJob(0));
  EXPECT_EQ(LogColourOfJob(1), 0x0000FFu);
  EXPECT_EQ(LogColourOfJob(9), LogColourOfJob(1));
  EXPECT_EQ(LogColourOfJob(8), 0x800080u);
  EXPECT_EQ(LogColourOfJob(7), 0x000080u);
}

TEST(LogFile, LineBreaksInAMessageBecomeBlanks) {
  EXPECT_EQ(OneLineMessage("een\r\ntwee\ndrie\rvier"), "een twee drie vier");
  const std::string line = LogLine(Event(" 401 - x", 0, "a\r\nb", 4));
  EXPECT_EQ(line.find("\r\n"), line.size() - 2);
}

TEST(LogFile, ADamagedLineIsSkippedAndTheRestKept) {
  const std::string text =
      " 101 - a                        |00|  eerste\r\n"
      "zonder streep\r\n"
      " 102 - b                        |0x|  job is geen getal\r\n"
      " 103 - c                        |01\r\n"
      " 105 - d                        |03|  vierde\r\n";
  const ParsedLog parsed = ParseLogText(text);
  ASSERT_EQ(parsed.events.size(), 2u);
  EXPECT_EQ(parsed.events[0].message, "eerste");
  EXPECT_EQ(parsed.events[1].message, "vierde");
  EXPECT_EQ(parsed.events[1].job, 3);
  EXPECT_EQ(parsed.damagedLines, 3);
  EXPECT_FALSE(parsed.droppedTail);
}

TEST(LogFile, AnUnterminatedLastLineIsDropped) {
  const ParsedLog parsed = ParseLogText(
      " 101 - a                        |00|  eerste\r\n"
      " 199 - b                        |00|  half");
  ASSERT_EQ(parsed.events.size(), 1u);
  EXPECT_TRUE(parsed.droppedTail);
}

TEST(LogFile, AnOlderFileInWindowsCharactersStillReads) {
  const ParsedLog parsed =
      ParseLogText(" 107 - a                        |02|  Ronde 1 Be\xEBindigd\r\n");
  ASSERT_EQ(parsed.events.size(), 1u);
  EXPECT_EQ(parsed.events[0].message,
            "Ronde 1 Be\xC3\xAB"
            "indigd");
}

}  // namespace
}  // namespace velto
