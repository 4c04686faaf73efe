// The data-job scanner on a folder tree of its own: the check and verify
// passes, the name rules, the exclusions and what a Linux file system holds
// that a disc cannot (links, pipes, names with "|" or line breaks).

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/CheckNamesWindow.h"
#include "app/editors/DataScanner.h"

namespace velto {
namespace {

// Runs the scanner's check and verify passes over a small folder tree, after plain tests of the
// name rules, the list of findings and the exclusions. Findings collect as text lines in the job's
// run state, where BadNames and Findings read them. The check pass shows them in a message that
// ScriptedAnswers must expect; the verify pass hands files to the RecordingVerifier that the
// fixture's Verify makes active for one scan. A hook called during the walk counts its pumps and
// can request an abort.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

namespace fs = std::filesystem;

// Records what the verify pass hands over and answers from a script.
class RecordingVerifier : public FileVerifier {
public:
  // The answer 1 lets the walk go on and -2 ends it. The call is recorded first, so stopAt = 2
  // stops with two calls on the list, and 0 matches no call.
  int VerifyFile(const std::string& discPath, const std::string& sourcePath) override {
    calls.emplace_back(discPath, sourcePath);
    return static_cast<int>(calls.size()) == stopAt ? -2 : 1;
  }
  std::vector<std::string> DiscPaths() const {
    std::vector<std::string> paths;
    for (const auto& call : calls) paths.push_back(call.first);
    return paths;
  }
  std::vector<std::pair<std::string, std::string>> calls;
  int stopAt = 0;
};

// The string constructor repeats a single byte, which will not do for characters that take two or
// three bytes in UTF-8.
std::string Repeat(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

class DataScannerTest : public testing::JobWindowTest {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    slot_ = AllocateJobSlot();
    Jobs().Record(slot_).Kind = JobKindData;
    Jobs().Record(slot_).CdFileSystem = 3;
    Settings().CheckReadable = -1;
    // The flag is raised at exactly one pump and then stays up until the test lowers it; 0 means
    // no abort.
    JobExecutionHooks().goEvents = [this](int) {
      ++pumps_;
      if (abortAtPump_ != 0 && pumps_ == abortAtPump_)
        Jobs().RunState(slot_).AbortRequested = FlagOn;
    };
    // The tree of most tests: a folder with a subfolder two deep, an empty
    // folder, and a letter elsewhere.
    tree_.Write("music/a.mp3", "aaa");
    tree_.Write("music/sub/b.txt", "bb");
    tree_.Write("music/sub/deeper/c.txt", "c");
    fs::create_directories(tree_.File("music/empty"));
    tree_.Write("letters/brief.txt", "Beste");
  }

  // Text and count describe the same list, so both must grow together.
  void AddEntry(const std::string& discPath, const std::string& source) {
    JobRecord& record = Jobs().Record(slot_);
    record.EntryList += discPath + "|" + source + "|\r\n";
    ++record.EntryCount;
  }
  // The pattern at the end of both paths makes the entry stand for the folder with everything
  // below it, not for a single file.
  void AddFolderEntry(const std::string& discPath, const std::string& folder) {
    AddEntry(discPath + "/*.*", tree_.File(folder) + "/*.*");
  }

  // Refers to the live text in the run state, so it follows the latest scan. Findings parses it
  // afresh on each call; keep its result to compare across scans.
  const std::string& BadNames() { return Jobs().RunState(slot_).BadNames; }
  std::vector<CheckNamesItem> Findings() { return CheckNamesItems(BadNames()); }

  // Runs the verify pass with a recording verifier.
  bool Verify(RecordingVerifier& verifier) {
    // The verifier is borrowed by pointer and active for as long as this object lives, which is
    // until the scan has returned.
    const ScopedFileVerifier active(&verifier);
    return ScanJobFiles(slot_, ScanVerify);
  }

  testing::TempFolder tree_;
  int slot_ = 0;
  int pumps_ = 0;
  int abortAtPump_ = 0;
};

// The superuser reads every file; while the object lives the test runs as
// an ordinary user who may still walk the tree.
class OrdinaryUser {
public:
  explicit OrdinaryUser(const testing::TempFolder& tree) : superuser_(::geteuid() == 0) {
    if (!superuser_) return;
    ::chmod(tree.Path().c_str(), 0755);
    // Changes the effective user alone, so the destructor can return to the superuser. The
    // folder's mode is opened up first, because afterwards the process may no longer own the tree.
    EXPECT_EQ(::seteuid(kNobody), 0);
  }
  ~OrdinaryUser() {
    if (superuser_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  // A copy would restore the superuser when it ends, while the first object still counts on
  // reduced rights.
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
  static constexpr uid_t kNobody = 65534;
  bool superuser_;
};

bool HasFinding(const std::vector<CheckNamesItem>& items, const std::string& name, int code) {
  for (const CheckNamesItem& item : items)
    if (item.name == name && item.code == code) return true;
  return false;
}

// --- The name rules ---

struct LengthCase {
  int fileSystem;
  int longest;
};

TEST(CheckNameForFileSystem, EachFileSystemHasItsLongestNameInCharacters) {
  // Systems 0 and 1 are absent because their length rule comes from the engine.
  for (const LengthCase& rule : {LengthCase{2, 212}, {3, 106}, {4, 128}, {5, 106}}) {
    SCOPED_TRACE(rule.fileSystem);
    EXPECT_EQ(CheckNameForFileSystem(rule.fileSystem, std::string(rule.longest, 'n')), 0);
    EXPECT_EQ(CheckNameForFileSystem(rule.fileSystem, std::string(rule.longest + 1, 'n')),
              kBadNameLength);
    // Two- and three-byte characters count once each.
    EXPECT_EQ(CheckNameForFileSystem(rule.fileSystem, Repeat("é", rule.longest)), 0);
    // For file system 3 this is 106 characters in 318 bytes, so a rule that counted bytes would
    // refuse it.
    EXPECT_EQ(CheckNameForFileSystem(rule.fileSystem, Repeat("日", rule.longest)), 0);
    EXPECT_EQ(CheckNameForFileSystem(rule.fileSystem, Repeat("日", rule.longest + 1)),
              kBadNameLength);
  }
}

TEST(CheckNameForFileSystem, CharactersNoDiscOrListCanCarryAreBadInEveryFileSystem) {
  // The last four are a control character in proper UTF-8, a byte that UTF-8 does not use, a
  // character cut off after its first byte, and a slash written in a forbidden two-byte form.
  const std::vector<std::string> names = {"a|b.txt",  "line\nbreak",     "cr\rname",   "tab\tname",
                                          "bell\x07", "del\x7F",         "c1\xC2\x85", "bad\xFF",
                                          "cut\xC3",  "overlong\xC0\xAF"};
  // Systems 0 and 1 are included although this plain test sets up no engine: these names are
  // refused before the engine would be asked.
  for (int fileSystem = 0; fileSystem <= 5; ++fileSystem) {
    for (const std::string& name : names) {
      SCOPED_TRACE(fileSystem);
      SCOPED_TRACE(name);
      EXPECT_EQ(CheckNameForFileSystem(fileSystem, name), kBadNameCharacter);
    }
  }
  EXPECT_EQ(CheckNameForFileSystem(3, "Ünïcode ok – 日本.txt"), 0);
}

TEST(BadNames, ShownNamesKeepEveryLineWhole) {
  // The literal is split because a hexadecimal escape takes in all the hex digits that follow, and
  // d is one. The carriage return and the stray byte each become a question mark.
  EXPECT_EQ(ShownName("a|b\nc\r\xFF"
                      "d"),
            "a?b?c??d");
  EXPECT_EQ(ShownName("één.txt"), "één.txt");
  std::string badNames;
  // Bars and line breaks separate the fields and lines of this list, so a name that kept its own
  // would be read back as the wrong items.
  AppendBadName(badNames, "/x/a|b", kBadNameCharacter);
  AppendBadName(badNames, "/x/line\nbreak", kBadNameCharacter);
  EXPECT_EQ(badNames, "/x/a?b|-4|\r\n/x/line?break|-4|\r\n");
  const std::vector<CheckNamesItem> items = CheckNamesItems(badNames);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].name, "/x/line?break");
  EXPECT_EQ(items[1].code, kBadNameCharacter);
}

TEST(BadNames, FindingsStopOnceTheListReachesTenThousandCharacters) {
  std::string badNames;
  const std::string name = "/" + std::string(90, 'x');  // a line of 97 characters
  while (badNames.size() < kBadNamesLimit) AppendBadName(badNames, name, kBadNameLength);
  // The limit is looked at before a line is added, so the last line stays whole. With a limit of
  // 10,000, 103 lines make 9,991 characters, the next brings the list to 10,088, and after that
  // nothing is added.
  const std::size_t full = badNames.size();
  EXPECT_LT(full, kBadNamesLimit + 97);
  AppendBadName(badNames, name, kBadNameLength);
  EXPECT_EQ(badNames.size(), full);

  // Characters, not bytes, are counted: 5,000 two-byte characters leave room.
  std::string wide = Repeat("é", 5000);
  // The text is 10,000 bytes but 5,000 characters long; a count in bytes would drop this finding.
  AppendBadName(wide, "/more", kSourceNotFound);
  EXPECT_NE(wide.find("/more|-11|"), std::string::npos);
}

TEST(Exclusions, SwapFilesAreReadFromTheKernelsList) {
  const std::string swaps =
      "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
      "/swapfile                               file\t\t2097148\t\t0\t\t-2\n"
      "/dev/sda3                               partition\t8388604\t\t0\t\t-3\n"
      "/var/my\\040swap                         file\t\t1024\t\t0\t\t-4\n";
  // The heading is skipped, the path ends at the first blank, and the kernel's octal code for a
  // blank, backslash 040, is turned back into one. Partitions are kept along with files.
  EXPECT_EQ(SwapFilesOf(swaps),
            (std::vector<std::string>{"/swapfile", "/dev/sda3", "/var/my swap"}));
  EXPECT_TRUE(SwapFilesOf("Filename Type Size Used Priority\n").empty());
}

TEST_F(DataScannerTest, ExclusionsAreExactPaths) {
  Jobs().RunState(slot_).TempDbPath = "/tmp/~QzJ1DB.tmp";
  Jobs().RunState(slot_).TempCaPath = "/tmp/~QzJ1CA.tmp";
  // The list is built from the run state at this moment, so the paths must be set first.
  BuildExcludedFiles(slot_);
  EXPECT_TRUE(IsExcludedFile("/tmp/~QzJ1DB.tmp"));
  EXPECT_TRUE(IsExcludedFile("/tmp/~QzJ1CA.tmp"));
  // Nothing in this test names that file, so it has to be excluded in its own right.
  EXPECT_TRUE(IsExcludedFile("/swapfile"));
  // Paths must match in full and in case; a longer name or the folder above is not excluded.
  EXPECT_FALSE(IsExcludedFile("/TMP/~QZJ1DB.TMP"));
  EXPECT_FALSE(IsExcludedFile("/tmp/~QzJ1DB.tmp.old"));
  EXPECT_FALSE(IsExcludedFile("/tmp"));
  EXPECT_FALSE(IsExcludedFile(""));
}

// --- The walk ---

TEST_F(DataScannerTest, TheVerifyPassVisitsEveryFileDepthFirstUnderItsDiscPath) {
  AddFolderEntry("/music", "music");
  AddEntry("/Brief/a.txt", tree_.File("letters/brief.txt"));
  // The same folder a second time under another disc path: its files must be handed over again,
  // with the new path.
  AddEntry("/2003/*.*", tree_.File("music/sub") + "/*.*");
  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  // A folder's own files come before those of its subfolders, unlike the build pass, which sends
  // subfolders first. The empty folder leaves no call.
  EXPECT_EQ(verifier.DiscPaths(),
            (std::vector<std::string>{"/music/a.mp3", "/music/sub/b.txt", "/music/sub/deeper/c.txt",
                                      "/Brief/a.txt", "/2003/b.txt", "/2003/deeper/c.txt"}));
  EXPECT_EQ(verifier.calls[3].second, tree_.File("letters/brief.txt"));
  EXPECT_EQ(verifier.calls[2].second, tree_.File("music/sub/deeper/c.txt"));
  EXPECT_TRUE(BadNames().empty());
}

TEST_F(DataScannerTest, AGoodJobPassesTheCheckWithoutAWord) {
  AddFolderEntry("/music", "music");
  AddEntry("/Brief/a.txt", tree_.File("letters/brief.txt"));
  testing::ScriptedAnswers answers;  // any question fails the test
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
  EXPECT_TRUE(BadNames().empty());
  EXPECT_GT(pumps_, 0) << "messages run while the walk goes on";
}

TEST_F(DataScannerTest, ABadFolderOfTheDiscPathSkipsTheEntryExceptWhenVerifying) {
  Jobs().Record(slot_).CdFileSystem = 2;
  // One character more than the 212 that file system 2 allows.
  const std::string longFolder(213, 'f');
  AddEntry("/" + longFolder + "/brief.txt", tree_.File("letters/brief.txt"));
  AddFolderEntry("/music", "music");
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage(longFolder + "|-1|", 0);
    EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck)) << "the check only informs";
    EXPECT_EQ(answers.LastQuestion().buttons, std::vector<std::string>{"OK"});
  }
  ASSERT_EQ(Findings().size(), 1u);
  EXPECT_EQ(Findings()[0].name, longFolder) << "the component alone is listed";

  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  ASSERT_FALSE(verifier.calls.empty());
  // The verify pass does not skip the entry, so its file comes first, under the full path with the
  // long folder.
  EXPECT_EQ(verifier.calls[0].first, "/" + longFolder + "/brief.txt");
}

TEST_F(DataScannerTest, AFolderWithATooLongNameIsListedAloneAndLeftOutWithItsContents) {
  Jobs().Record(slot_).CdFileSystem = 3;
  const std::string longName(107, 'l');
  // Two files at different depths below the bad folder: neither may add a finding, because the
  // folder is not entered.
  tree_.Write("music/" + longName + "/inner/x.txt", "x");
  tree_.Write("music/" + longName + "/y.txt", "y");
  AddFolderEntry("/music", "music");
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("/music/" + longName + "|-1|", 0);
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
  ASSERT_EQ(Findings().size(), 1u);
  // A folder found during the walk is listed with its whole disc path, whereas a bad folder in an
  // entry's own disc path is listed by its bare name.
  EXPECT_EQ(Findings()[0].name, "/music/" + longName);
}

TEST_F(DataScannerTest, AMissingSourceIsListedOnceAndTheOtherEntriesAreStillScanned) {
  AddEntry("/gone/*.*", tree_.File("gone") + "/*.*");
  AddEntry("/lost.txt", tree_.File("lost.txt"));
  AddFolderEntry("/music", "music");
  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  const std::vector<CheckNamesItem> findings = Findings();
  ASSERT_EQ(findings.size(), 2u);
  // Listed by source path, pattern included, since the source is what the user has to look for.
  // The calls counted below are the three files of music.
  EXPECT_TRUE(HasFinding(findings, tree_.File("gone") + "/*.*", kSourceNotFound));
  EXPECT_TRUE(HasFinding(findings, tree_.File("lost.txt"), kSourceNotFound));
  EXPECT_EQ(verifier.calls.size(), 3u);
}

TEST_F(DataScannerTest, UnreadableFilesAreListedAndLeftOutOfTheCheckButStillVerified) {
  const std::string unreadable = tree_.Write("music/secret.txt", "s");
  ::chmod(unreadable.c_str(), 0);
  AddFolderEntry("/music", "music");
  {
    // File modes do not hold back the superuser, so the scan has to run with ordinary rights. Each
    // block gives them back at its end.
    const OrdinaryUser user(tree_);
    testing::ScriptedAnswers answers;
    answers.ExpectMessage(unreadable + "|-10|", 0);
    EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
  }
  {
    const OrdinaryUser user(tree_);
    RecordingVerifier verifier;
    EXPECT_TRUE(Verify(verifier));
    // The three files of the tree and the unreadable one.
    EXPECT_EQ(verifier.calls.size(), 4u) << "the verifier reports what it cannot open";
  }
  // 0 switches the readability check off; SetUp had switched it on with -1.
  Settings().CheckReadable = 0;
  const OrdinaryUser user(tree_);
  testing::ScriptedAnswers answers;
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
  EXPECT_TRUE(BadNames().empty()) << "readability is checked only when the setting asks";
}

TEST_F(DataScannerTest, AFolderThatCannotBeListedIsUnreadable) {
  fs::create_directories(tree_.File("music/closed"));
  ::chmod(tree_.File("music/closed").c_str(), 0);
  AddFolderEntry("/music", "music");
  {
    const OrdinaryUser user(tree_);
    RecordingVerifier verifier;
    EXPECT_TRUE(Verify(verifier));
  }
  ::chmod(tree_.File("music/closed").c_str(), 0700);
  // Named by its source with the pattern, like a missing folder, but with the code for unreadable.
  EXPECT_TRUE(HasFinding(Findings(), tree_.File("music/closed") + "/*.*", kSourceUnreadable));
}

TEST_F(DataScannerTest, TheJobsTemporaryFilesAndSwapFilesAreNeverVisited) {
  // Both files really exist inside the recorded folder, so only the exclusion can keep them out.
  Jobs().RunState(slot_).TempDbPath = tree_.Write("music/~QzJ1DB.tmp", "db");
  Jobs().RunState(slot_).TempCaPath = tree_.Write("music/~QzJ1CA.tmp", "ca");
  AddFolderEntry("/music", "music");
  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  for (const auto& call : verifier.calls) EXPECT_EQ(call.first.find("~QzJ"), std::string::npos);
  EXPECT_EQ(verifier.calls.size(), 3u);
}

TEST_F(DataScannerTest, AnotherJobsWalkMeanwhileLeavesThisWalksExclusions) {
  // The job's own file comes last in its folder, after the other walk ran.
  Jobs().RunState(slot_).TempDbPath = tree_.Write("music/~zzJ1DB.tmp", "db");
  AddFolderEntry("/music", "music");
  const int other = AllocateJobSlot();
  Jobs().Record(other).Kind = JobKindData;
  Jobs().RunState(other).TempDbPath = tree_.File("other/~QzJ2DB.tmp");
  bool otherRan = false;
  // Starts a second job's scan from inside the first one's pump. That job has no entries, so its
  // scan prepares its own exclusions and has nothing to visit.
  JobExecutionHooks().goEvents = [&](int) {
    if (!otherRan) otherRan = ScanJobFiles(other, ScanCheck);
  };
  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  EXPECT_TRUE(otherRan);
  EXPECT_EQ(verifier.DiscPaths().back(), "/music/sub/deeper/c.txt");
}

TEST_F(DataScannerTest, LinksToFoldersAreNotFollowedSoALoopEnds) {
  // This link leads from sub back to music. Following it would go round through music/sub/up
  // without end.
  fs::create_directory_symlink("..", tree_.File("music/sub/up"));
  fs::create_directory_symlink(tree_.File("letters"), tree_.File("music/letters"));
  fs::create_symlink(tree_.File("letters/brief.txt"), tree_.File("music/brief-link.txt"));
  AddFolderEntry("/music", "music");
  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  // A link to a file counts as a file under the link's own name. Links to folders are passed over
  // without a finding.
  EXPECT_EQ(verifier.DiscPaths(),
            (std::vector<std::string>{"/music/a.mp3", "/music/brief-link.txt", "/music/sub/b.txt",
                                      "/music/sub/deeper/c.txt"}));
  EXPECT_TRUE(BadNames().empty());
}

TEST_F(DataScannerTest, AFolderLinkTheEntryNamesItselfIsFollowed) {
  // Links met on the way are passed over, but here the entry's source is the link itself, so the
  // walk starts in the folder behind it. The disc path stays the entry's own.
  fs::create_directory_symlink(tree_.File("music/sub"), tree_.File("sub-link"));
  AddFolderEntry("/linked", "sub-link");
  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  EXPECT_EQ(verifier.DiscPaths(),
            (std::vector<std::string>{"/linked/b.txt", "/linked/deeper/c.txt"}));
}

TEST_F(DataScannerTest, PipesSocketsAndDanglingLinksAreListedAsUnreadableAndNeverOpened) {
  const std::string pipe = tree_.File("music/pipe");
  // Opening a pipe to read waits until somebody writes to it, so a scanner that tried would hang
  // the test here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string socketPath = tree_.File("music/socket");
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address has a fixed, short field for the path. "Less than" leaves room for the closing
  // zero, which comes from the zero-filled structure because copy adds none.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  fs::create_symlink(tree_.File("nowhere"), tree_.File("music/dangling"));
  AddFolderEntry("/music", "music");
  testing::ScriptedAnswers answers;
  // Giving just the code lets any of the three findings satisfy the expectation, whatever their
  // order.
  answers.ExpectMessage("|-10|", 0);
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck)) << "a pipe must not hold up the walk";
  for (const std::string& path : {pipe, socketPath, tree_.File("music/dangling")})
    EXPECT_TRUE(HasFinding(Findings(), path, kSourceUnreadable)) << path;
  EXPECT_EQ(Findings().size(), 3u);

  RecordingVerifier verifier;
  EXPECT_TRUE(Verify(verifier));
  // Ordinary files without read permission do reach the verifier, but these three do not.
  EXPECT_EQ(verifier.calls.size(), 3u) << "only the three files are compared";
  ::close(socket);
}

TEST_F(DataScannerTest, NamesWithABarOrALineBreakAreListedAsBadCharacters) {
  tree_.Write("music/a|b.txt", "bar");
  tree_.Write("music/line\nbreak.txt", "break");
  AddFolderEntry("/music", "music");
  testing::ScriptedAnswers answers;
  // Linux allows both characters in a file name. They are listed with a question mark in their
  // place, so each finding remains one line.
  answers.ExpectMessage("/music/a?b.txt|-4|", 0);
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
  const std::vector<CheckNamesItem> findings = Findings();
  ASSERT_EQ(findings.size(), 2u) << BadNames();
  EXPECT_TRUE(HasFinding(findings, "/music/a?b.txt", kBadNameCharacter));
  EXPECT_TRUE(HasFinding(findings, "/music/line?break.txt", kBadNameCharacter));
}

TEST_F(DataScannerTest, AFileEntryIsCheckedByTheNameItGetsOnTheDisc) {
  Jobs().Record(slot_).CdFileSystem = 3;
  // The source, brief.txt, is short enough; the finding comes from the 111 characters of the name
  // in the disc path.
  const std::string longName = std::string(107, 'n') + ".txt";
  AddEntry("/" + longName, tree_.File("letters/brief.txt"));
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("/" + longName + "|-1|", 0);
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
}

TEST_F(DataScannerTest, FindingsBeyondTenThousandCharactersAreLeftOut) {
  Jobs().Record(slot_).CdFileSystem = 3;
  // Each name has 4 + 103 = 107 characters, one too many for file system 3. A finding line takes
  // 119 characters, so 120 of them would need 14,280, well past the limit.
  for (int i = 0; i < 120; ++i)
    tree_.Write("many/" + std::to_string(1000 + i) + std::string(103, 'x'), "");
  AddFolderEntry("/many", "many");
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("|-1|", 0);
  EXPECT_TRUE(ScanJobFiles(slot_, ScanCheck));
  const std::size_t lines = Findings().size();
  EXPECT_GE(BadNames().size(), kBadNamesLimit);
  EXPECT_LT(lines, 120u);
  // The dots after the count tell the user that the list was cut short.
  EXPECT_EQ(CheckNamesStatusText(static_cast<int>(lines), BadNames()),
            std::to_string(lines) + " object(en) ...");
}

TEST_F(DataScannerTest, StopEndsTheWalkAtTheNextMatch) {
  AddFolderEntry("/music", "music");
  AddEntry("/Brief/a.txt", tree_.File("letters/brief.txt"));
  abortAtPump_ = 1;
  RecordingVerifier verifier;
  EXPECT_FALSE(Verify(verifier));
  // The flag goes up at the first pump and takes effect at the next match, so one file is still
  // handed over.
  EXPECT_EQ(verifier.calls.size(), 1u);

  abortAtPump_ = 0;
  // The flag would otherwise end the second walk as well. The calls are cleared too, because
  // stopAt is compared with their number.
  Jobs().RunState(slot_).AbortRequested = FlagOff;
  verifier.calls.clear();
  verifier.stopAt = 2;
  EXPECT_FALSE(Verify(verifier)) << "the verifier may stop the walk";
  EXPECT_EQ(verifier.calls.size(), 2u);
}

TEST_F(DataScannerTest, TheVerifyPassNeedsAnOpenVerifier) {
  AddFolderEntry("/music", "music");
  // No verifier is active here, and the pass must fail instead of reporting success with nothing
  // compared.
  EXPECT_FALSE(ScanJobFiles(slot_, ScanVerify));
}

TEST_F(DataScannerTest, TheHookOfJobExecutionIsTheScanner) {
  AddEntry("/lost.txt", tree_.File("lost.txt"));
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("lost.txt|-11|", 0);
  ASSERT_TRUE(JobExecutionHooks().scanJobFiles);
  // The check returns true even with findings, so a caller has to look at the list itself to learn
  // whether the job may start.
  EXPECT_TRUE(JobExecutionHooks().scanJobFiles(slot_, ScanCheck));
  EXPECT_FALSE(BadNames().empty()) << "Start refuses a job with findings";
}

}  // namespace
}  // namespace velto
