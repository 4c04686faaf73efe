// The rules that accept or refuse the disc found in a recorder before a
// round: by the job's action, kind and record type, the accepted media
// codes and the space an appendable run starts at.

#include "app/engine/BlankDiscs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/shell/AppSettings.h"

namespace velto {
namespace {

// Packs a time into one number, a byte for each part: 97:24:50 gives 97 * 65536 + 24 * 256 + 50 =
// 6363186. Second and frame must stay below 256, or they carry into the part above.
constexpr std::int32_t AtipCode(int minute, int second, int frame) {
  return minute * 65536 + second * 256 + frame;
}

DiscInfo Disc(std::int32_t format, std::int32_t type, std::int32_t used, std::int32_t free,
              std::int32_t mediaCode = 0) {
  DiscInfo disc;
  disc.result = 1;
  disc.format = format;
  disc.discType = type;
  disc.usedSectors = used;
  disc.freeSectors = free;
  disc.mediaCode = mediaCode;
  return disc;
}

// The CD and DVD record types differ on purpose: a verdict then shows which of the two was
// consulted, since the CD value lets a data job append and the DVD value does not.
JobRecord Job(std::int32_t kind, std::int32_t action) {
  JobRecord job;
  job.Kind = kind;
  job.Action = action;
  job.CdRecordType = 1;   // track at once, left open
  job.DvdRecordType = 3;  // closed
  job.MultiSession = 2;
  return job;
}

class JudgeDiscTest : public ::testing::Test {
protected:
  // Settings() hands out shared state that a test may overwrite, so a copy is put back afterwards.
  // Without it the code list set by one test would go on refusing blanks in later ones.
  void SetUp() override { saved_ = Settings(); }
  void TearDown() override { Settings() = saved_; }

private:
  AppSettings saved_;
};

struct VerdictCase {
  const char* name;
  JobRecord job;
  DiscInfo disc;
  std::int32_t writableStart;
  std::int32_t waitMs;
  std::string status;
  // Empty means the verdict carries no code at all, which differs from 0, the code of a disc built
  // without one.
  std::optional<std::int32_t> atipCode;
};

TEST_F(JudgeDiscTest, AcceptsOrRefusesByTheJob) {
  const std::int32_t code = AtipCode(97, 24, 50);
  const JobRecord image = Job(JobKindImage, 2);
  const JobRecord verify = Job(JobKindImage, 5);
  const JobRecord data = Job(JobKindData, 2);
  JobRecord dataPlusRw = data;
  dataPlusRw.MultiSession = 0;  // DVD+RW left open counts as record type 2
  // Neighbouring rows change one thing at a time. An appendable disc must have used exactly the
  // sectors where writing is to start: 120000 against 120000 passes, 118000 does not, and neither
  // does a blank once the start is 120000. For format 213 the free space decides, 0 against 50
  // sectors. The two rows with format 248 share their sector counts and differ in disc type and
  // MultiSession.
  const VerdictCase cases[] = {
      {"blank", image, Disc(187, 5, 0, 359849, code), 0, kDiscAccepted, "Gereed, Leeg", code},
      {"written", image, Disc(209, 5, 1000, 0), 0, kDiscGivenUp, "Niet leeg", 0},
      {"verify blank", verify, Disc(187, 8, 0, 2295104), 0, kDiscGivenUp, "Gereed, Leeg", {}},
      {"verify written", verify, Disc(241, 8, 5000, 0), 0, kDiscAccepted, "Gereed, Beschreven", {}},
      {"data blank", data, Disc(187, 5, 0, 359849, code), 0, kDiscAccepted, "Gereed, Leeg", code},
      {"data appendable", data, Disc(216, 5, 120000, 200000), 120000, kDiscAccepted,
       "Gereed, Aanpasbaar", 0},
      {"data appendable elsewhere",
       data,
       Disc(216, 5, 118000, 200000),
       120000,
       kDiscGivenUp,
       "Afw. Aanpasbaar",
       {}},
      {"data blank after appendable",
       data,
       Disc(187, 5, 0, 359849),
       120000,
       kDiscGivenUp,
       "Afw. Aanpasbaar",
       {}},
      {"data closed", data, Disc(211, 5, 1000, 0), 0, kDiscGivenUp, "Niet aanpasbaar", {}},
      {"data mode 2 full", data, Disc(213, 5, 1000, 0), 1000, kDiscGivenUp, "Niet aanpasbaar", {}},
      {"data mode 2 open", data, Disc(213, 5, 1000, 50), 1000, kDiscAccepted, "Gereed, Aanpasbaar",
       0},
      // A DVD recorded closed (type 3) takes blanks only.
      {"data DVD closed", data, Disc(248, 8, 5000, 9000), 5000, kDiscGivenUp, "Niet leeg", 0},
      {"data DVD+RW open", dataPlusRw, Disc(248, 79, 5000, 9000), 5000, kDiscAccepted,
       "Gereed, Aanpasbaar", 0},
      // A pressed disc has no record type: the blank rule applies.
      {"data pressed", data, Disc(209, 4, 1000, 0), 1000, kDiscGivenUp, "Niet leeg", 0},
  };
  for (const VerdictCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    const DiscVerdict verdict = JudgeDisc(entry.disc, entry.job, entry.writableStart);
    EXPECT_EQ(verdict.waitMs, entry.waitMs);
    EXPECT_EQ(verdict.status, entry.status);
    EXPECT_EQ(verdict.atipCode, entry.atipCode);
    // Holds for the refused rows too: the flag is kept for a refusal over the media code, not for
    // a disc that is full or in the wrong state.
    EXPECT_FALSE(verdict.mediaCodeRefused);
  }
}

TEST_F(JudgeDiscTest, RefusesBlanksOfMediaCodesNotListed) {
  // An entry is written as six digits, minute, second and frame, and ended by a line break, so
  // 972701 matches AtipCode(97, 27, 1) below.
  Settings().AcceptedOsjCodes = "972701\r\n";
  const JobRecord job = Job(JobKindImage, 2);
  const DiscVerdict refused = JudgeDisc(Disc(187, 5, 0, 359849, AtipCode(97, 24, 0)), job, 0);
  EXPECT_EQ(refused.status, "Ongeldige OSJ");
  EXPECT_EQ(refused.waitMs, kDiscGivenUp);
  EXPECT_TRUE(refused.mediaCodeRefused);
  // The refused code is not handed on, although the disc did have one.
  EXPECT_FALSE(refused.atipCode);
  // Without a code (no ATIP) and with a listed one the blank is taken.
  EXPECT_EQ(JudgeDisc(Disc(187, 5, 0, 359849, 0), job, 0).waitMs, kDiscAccepted);
  EXPECT_EQ(JudgeDisc(Disc(187, 5, 0, 359849, AtipCode(97, 27, 1)), job, 0).waitMs, kDiscAccepted);
  // A verify-only job does not look at the code.
  EXPECT_EQ(JudgeDisc(Disc(209, 5, 100, 0, AtipCode(97, 24, 0)), Job(JobKindImage, 5), 0).status,
            "Gereed, Beschreven");
}

// Three different record types are set, so a disc type looked up in the wrong field gives a wrong
// number instead of passing by chance.
TEST(RecordType, FollowsTheDiscFamily) {
  JobRecord job;
  job.CdRecordType = 1;
  job.DdcdRecordType = 4;
  job.DvdRecordType = 3;
  job.MultiSession = 2;
  EXPECT_EQ(RecordTypeFor(job, 5), 1);
  EXPECT_EQ(RecordTypeFor(job, 6), 1);
  EXPECT_EQ(RecordTypeFor(job, 89), 4);
  EXPECT_EQ(RecordTypeFor(job, 8), 3);
  EXPECT_EQ(RecordTypeFor(job, 94), 3);
  EXPECT_EQ(RecordTypeFor(job, 79), 3);
  // With MultiSession at 2 type 79 took the DVD value 3; at 1 it gives 2 whatever DvdRecordType
  // says.
  job.MultiSession = 1;
  EXPECT_EQ(RecordTypeFor(job, 79), 2);
  EXPECT_EQ(RecordTypeFor(job, 77), 3) << "only the DVD+RW is recorded open";
  EXPECT_EQ(RecordTypeFor(job, 4), std::nullopt);
  EXPECT_EQ(RecordTypeFor(job, 7), std::nullopt);
}

}  // namespace
}  // namespace velto
