/*
 * Exercises the event log, a list model that adds, trims, colours, saves and loads entries. An
 * addition first trims a list that is over its limit, then places the entry and selects it, so the
 * limit and the selection both affect where things end up. Each entry becomes one text line with a
 * padded head, a job number between bars and the message, and loading reads that form back. A
 * stopped clock and a temporary folder keep the results independent of the machine.
 */
#include "app/shell/ActivityLog.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>

#include "TempFolder.h"
#include "TestClocks.h"
#include "app/shell/LogEventCodes.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

class ActivityLogTest : public ::testing::Test {
protected:
  ActivityLogTest() { clock.now = 1173085620000; }  // 5 March 2007
  // The write function is global, so it is restored here even after a test that ended early;
  // otherwise later saves would fail too.
  ~ActivityLogTest() override { SetWriteFunctionForTesting(nullptr); }

  void Fill(int count) {
    for (int i = 0; i < count; ++i) log.Add(0, LogJobProcessing, "regel " + std::to_string(i));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (int row = 0; row < log.Count(); ++row) messages.push_back(log.At(row).message);
    return messages;
  }

  // The order of these members matters: installed refers to clock, so clock must be built first
  // and destroyed last.
  testing::StoppedClock clock;
  testing::ScopedClock installed{clock};
  testing::TempFolder folder;
  ActivityLog log;
};

// Trimming happens before the insertion and only when the count is already above the limit. At 101
// entries, 100 / 10 + 1 = 11 go, 90 stay and the new one makes 91; "regel 11" is then the oldest.
TEST_F(ActivityLogTest, AtTheLimitTheOldestTenthAndOneMoreGo) {
  log.SetLimit(100);
  Fill(100);
  log.Add(0, LogJobProcessing, "101e");  // 101: one over, nothing goes yet
  EXPECT_EQ(log.Count(), 101);
  log.Add(0, LogJobProcessing, "102e");
  EXPECT_EQ(log.Count(), 91);
  EXPECT_EQ(log.At(0).message, "regel 11");
  EXPECT_EQ(log.At(90).message, "102e");
  EXPECT_EQ(log.Selected(), 90);
}

// Load does not trim. The next Add removes 10000 / 10 + 1 = 1001 entries at a time until the limit
// is met: 12000, 10999, 9998, and 9999 with the new one.
TEST_F(ActivityLogTest, ALoadedLogIsKeptWholeAndTrimmedByTheNextEntry) {
  std::string text;
  for (int i = 0; i < 12000; ++i)
    text += " 124 - a                        |01|  regel " + std::to_string(i) + "\r\n";
  const std::string path = folder.Write("LogEvnts.dta", text);
  log.SetLimit(10000);
  EXPECT_EQ(log.Load(path), 12000);
  EXPECT_EQ(log.Count(), 12000);
  log.Add(0, LogProgramStarted, "gestart");
  EXPECT_EQ(log.Count(), 12000 - 2 * 1001 + 1);
  EXPECT_EQ(log.At(0).message, "regel 2002");
}

// The head is padded with blanks to 32 characters, so the job column starts at the same place in
// every line built from it. Code 0 gives an entry without head or icon.
TEST_F(ActivityLogTest, AnEntryLineHasTheCodeDateTimeJobAndText) {
  log.Add(3, LogJobStarted, "Taak 3 Gestart");
  const std::string line = log.Text();
  EXPECT_EQ(line.substr(0, 7), " 105 - ");
  const std::string head = log.At(0).head;
  // The search starts at 7 to pass over " 105 - " in front of the date.
  EXPECT_NE(head.find("  ", 7), std::string::npos);  // two blanks between date and time
  EXPECT_LE(head.size(), 32u);
  EXPECT_EQ(line.substr(0, 32), head + std::string(32 - head.size(), ' '));
  EXPECT_EQ(line.substr(32), "|03|  Taak 3 Gestart\r\n");
  EXPECT_EQ(log.At(0).iconClass, 1);

  log.Add(0, 0, "zonder kop");
  EXPECT_EQ(log.At(1).head, "");
  EXPECT_EQ(log.At(1).iconClass, 0);
}

// A note is inserted one row below the selection and becomes the selection itself. The recorder
// error goes to the end, but an engine error is placed as a note is: with the selection at -1 it
// lands in row 0.
TEST_F(ActivityLogTest, NotesGoBelowTheSelectionOtherEntriesToTheEnd) {
  Fill(3);
  log.Select(0);
  log.Add(0, LogUserNote, "notitie");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"regel 0", "notitie", "regel 1", "regel 2"}));
  EXPECT_EQ(log.Selected(), 1);
  log.Add(2, LogRecorderError, "recorderfout");
  EXPECT_EQ(log.At(4).message, "recorderfout");
  EXPECT_EQ(log.Selected(), 4);
  log.Select(-1);
  log.Add(0, LogEngineError, "enginefout");
  EXPECT_EQ(log.At(0).message, "enginefout");
}

// With limit 10 the 11 entries lose 10 / 10 + 1 = 2, rows 0 and 1. The selection pointed at row 1,
// so nothing is left to insert below and the note goes first.
TEST_F(ActivityLogTest, TrimmingTheSelectedEntryAwayPutsANoteAtTheTop) {
  log.SetLimit(10);
  Fill(11);
  log.Select(1);
  log.Add(0, LogUserNote, "notitie");  // the two oldest go, the selected among them
  EXPECT_EQ(log.At(0).message, "notitie");
}

// Job 0 has no colour of its own. Job 9 repeats the colour of job 1 while job 8 differs, so the
// colours come round again after eight jobs.
TEST_F(ActivityLogTest, JobsShowInTheirColours) {
  log.Add(0, LogProgramStarted, "programma");
  log.Add(1, LogJobStarted, "een");
  log.Add(9, LogJobStarted, "negen");
  log.Add(8, LogJobStarted, "acht");
  const auto colour = [&](int row) { return log.data(log.index(row, 1), Qt::ForegroundRole); };
  EXPECT_FALSE(colour(0).isValid());
  EXPECT_EQ(colour(1).value<QColor>(), QColor(0, 0, 255));
  EXPECT_EQ(colour(2).value<QColor>(), QColor(0, 0, 255));
  EXPECT_EQ(colour(3).value<QColor>(), QColor(128, 0, 128));
  EXPECT_EQ(log.data(log.index(3, 0), Qt::ForegroundRole), colour(3));
  EXPECT_EQ(log.data(log.index(2, 0), ActivityLog::JobRole).toInt(), 9);
  EXPECT_EQ(log.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Gebeurtenissenlogboek"));
  EXPECT_EQ(log.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Omschrijving"));
}

// An entry takes one line in the file, so a line break in a note becomes a blank. This already
// happens in Add, which is why the original and the loaded messages are equal.
TEST_F(ActivityLogTest, SavedAndLoadedEntriesKeepJobsColoursAndNotesWithLineBreaks) {
  log.Add(0, LogProgramStarted, "VeltoCD/DVD - Build 2.1.0");
  log.Add(4, LogRoundStarted, "Ronde 1 Gestart - 2 recorder(s)");
  log.Add(0, LogUserNote, "Gebruikersnotitie - eerste regel\r\ntweede regel");
  log.Add(12, LogRecorderError, "Fout 3 in sector 1200");
  const std::string path = folder.File("LogEvnts.dta");
  ASSERT_TRUE(log.Save(path));

  ActivityLog back;
  EXPECT_EQ(back.Load(path), 4);
  ASSERT_EQ(back.Count(), 4);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(back.At(row).head, log.At(row).head) << row;
    EXPECT_EQ(back.At(row).job, log.At(row).job) << row;
    EXPECT_EQ(back.At(row).message, log.At(row).message) << row;
    EXPECT_EQ(back.At(row).iconClass, log.At(row).iconClass) << row;
    EXPECT_EQ(back.data(back.index(row, 0), Qt::ForegroundRole),
              log.data(log.index(row, 0), Qt::ForegroundRole))
        << row;
  }
  EXPECT_EQ(back.At(2).message, "Gebruikersnotitie - eerste regel tweede regel");
  EXPECT_EQ(back.Text(), log.Text());
}

// Load returns the number of entries it added, not the total, and -1 if the file cannot be read.
// The line "kapot" is skipped without ending the load, and a head shorter than 32 characters is
// accepted because the bars mark the job.
TEST_F(ActivityLogTest, LoadingAppendsAndAFailedLoadKeepsTheList) {
  log.Add(0, LogProgramStarted, "al aanwezig");
  EXPECT_EQ(log.Load(folder.File("ontbreekt.dta")), -1);
  EXPECT_EQ(log.Count(), 1);
  const std::string path = folder.Write(
      "log.dta",
      " 199 - a                        |00|  oud\r\nkapot\r\n 109 - b  |05|  ook oud\r\n");
  EXPECT_EQ(log.Load(path), 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"al aanwezig", "oud", "ook oud"}));
  EXPECT_EQ(log.At(2).job, 5);
}

TEST_F(ActivityLogTest, AFailedSaveLeavesTheOldFile) {
  const std::string path = folder.Write("LogEvnts.dta", "oud\r\n");
  log.Add(0, LogProgramStarted, "nieuw");
  // Every write now reports an error, so Save must return false before the existing file is
  // replaced.
  SetWriteFunctionForTesting([](int, const void*, std::size_t) -> long { return -1; });
  EXPECT_FALSE(log.Save(path));
  EXPECT_EQ(folder.Read("LogEvnts.dta"), "oud\r\n");
}

TEST_F(ActivityLogTest, ClearingEmptiesTheList) {
  Fill(5);
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  // -1 means no selection, so a note added after this would go to row 0.
  EXPECT_EQ(log.Selected(), -1);
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace velto
