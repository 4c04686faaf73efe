// The entry list of a data job as plain text and rules: the line format,
// paths becoming entries, the whole-line duplicate rule, names the list
// cannot hold, deleting and moving entries, counting a real folder tree
// (with a link loop and a pipe in it) and the status line.

#include "app/editors/DataEntries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "TempFolder.h"

namespace velto {
namespace {

using testing::TempFolder;

// A drop policy that never changes.
DropPolicy Always(int policy) {
  // The lambda copies the number, so it stays valid after this function has returned.
  return [policy] { return policy; };
}

// An entry line is the disc path, "|", the source and a closing "|", and "\r\n" ends it in the
// list text. The checks go both ways, from text to entries and from an entry back to its line.
TEST(DataEntryList, LinesKeepDiscPathAndSourceApart) {
  const std::string text = "/music/*.*|/home/u/music/*.*|\r\n/a.txt|/home/u/a.txt|\r\n";
  const std::vector<DataEntry> entries = ParseEntryList(text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (DataEntry{"/music/*.*", "/home/u/music/*.*"}));
  EXPECT_EQ(entries[1], (DataEntry{"/a.txt", "/home/u/a.txt"}));
  // Splitting and joining must give back the identical text, so a list that is read and written
  // again doesn't change.
  EXPECT_EQ(JoinEntryLines(SplitEntryLines(text)), text);
  // A single line comes without "\r\n"; JoinEntryLines adds that when it builds the list.
  EXPECT_EQ(EntryLineOf(entries[1]), "/a.txt|/home/u/a.txt|");
  // A source holding a comma is one field: only "|" separates.
  EXPECT_EQ(ParseEntryLine("/a,b.txt|/h/a,b.txt|").source, "/h/a,b.txt");
  // Empty lines and a missing last line end do not make entries.
  EXPECT_EQ(SplitEntryLines("\r\n/a|/b|\r\n\r\n/c|/d|").size(), 2u);
  EXPECT_TRUE(IsFolderSource("/x/*.*"));
  EXPECT_FALSE(IsFolderSource("/x/a.txt"));
  EXPECT_EQ(WithoutFolderContents("/x/*.*"), "/x");
}

// A "|" in a name would end its field early and a CR or LF would end its line, so each of the
// three makes a name unfit. Blanks and commas are fine.
TEST(DataEntryList, NamesWithASeparatorDoNotFit) {
  EXPECT_TRUE(FitsEntryList("/home/u/a b,c.txt"));
  EXPECT_FALSE(FitsEntryList("/home/u/a|b.txt"));
  EXPECT_FALSE(FitsEntryList("/home/u/a\nb.txt"));
  EXPECT_FALSE(FitsEntryList("/home/u/a\rb.txt"));
  const std::string message = RefusedNamesMessage({"/x/a|b", "/x/c\nd"});
  EXPECT_NE(message.find("/x/a|b"), std::string::npos);
  EXPECT_NE(message.find("/x/c d"), std::string::npos) << "a line break is shown as a blank";
}

// The folder part keeps its trailing slash, so a name can be put straight behind it. A path
// without any slash comes back whole, as "x.txt" does, and an empty one stays empty.
TEST(DataEntryPaths, PathOfFileAndLastComponent) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/Docs/x.txt", "/Docs/"}, {"/Docs/*.*", "/Docs/"}, {"/x.txt", "/"},
      {"/a/b/c/*.*", "/a/b/c/"}, {"x.txt", "x"},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathOfFile(c.path), c.folder) << c.path;
  EXPECT_EQ(LastComponent("/Docs/x.txt"), "x.txt");
  EXPECT_EQ(LastComponent("/Docs/*.*"), "*.*");
  // A path that starts with a plain "/" is left as it is, leading slash included.
  EXPECT_EQ(PathWithoutRoot("/home/u/a.txt"), "/home/u/a.txt");
}

// Every test gets a fixture object of its own and with it a temp_ of its own. Folder and File
// return full paths on disk, which the tests use both as input and to build the expected sources.
class DataEntryTree : public ::testing::Test {
protected:
  std::string Folder(const std::string& name) const {
    const std::string path = temp_.File(name);
    std::filesystem::create_directories(path);
    return path;
  }
  // The content is filler; only the number of bytes matters, and only to the tests that measure
  // sizes.
  std::string File(const std::string& name, std::size_t bytes = 1) const {
    return temp_.Write(name, std::string(bytes, 'x'));
  }
  TempFolder temp_;
};

TEST_F(DataEntryTree, APathBecomesAFolderOrAFileCandidate) {
  const std::string music = Folder("music");
  const std::string file = File("docs/a.txt");
  const std::optional<PathCandidate> folder = CandidateForPath(music + "/");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->folder);
  EXPECT_EQ(folder->source, music + "/*.*");
  // The partial disc path keeps only the last component, the full one repeats the whole path on
  // disk. Both are worked out here, and the drop policy picks between them later.
  EXPECT_EQ(folder->partialDiscPath, "/music/*.*");
  EXPECT_EQ(folder->fullDiscPath, music + "/*.*");
  const std::optional<PathCandidate> plain = CandidateForPath(file);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->folder);
  EXPECT_EQ(plain->source, file);
  EXPECT_EQ(plain->partialDiscPath, "/a.txt");
  EXPECT_EQ(plain->fullDiscPath, file);

  // A path that does not exist gives no candidate, so callers must test the optional before using
  // it.
  EXPECT_FALSE(CandidateForPath(temp_.File("gone.txt")));
  EXPECT_FALSE(CandidateForPath("/")) << "the root would put the whole computer on the disc";
  const std::string pipe = temp_.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(CandidateForPath(pipe)) << "a pipe is no file to record";
}

TEST_F(DataEntryTree, CollectingFollowsTheDropPolicy) {
  const std::string music = Folder("music");
  const std::string file = File("docs/a.txt");
  // A null disc path stands for the full path on disk, which is known only once the temporary
  // folder exists; the loop fills it in.
  const struct {
    int policy;
    const char* folderDisc;
    const char* fileDisc;
  } cases[] = {
      {kDropPartialPath, "/music/*.*", "/a.txt"},
      {kDropFullPath, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // No question function is needed here, because neither of these policies asks.
    const AddOutcome outcome = CollectEntries({music, file}, "", Always(c.policy), nullptr);
    ASSERT_EQ(outcome.lines.size(), 2u);
    const std::string folderDisc = c.folderDisc ? c.folderDisc : music + "/*.*";
    const std::string fileDisc = c.fileDisc ? c.fileDisc : file;
    EXPECT_EQ(outcome.lines[0], folderDisc + "|" + music + "/*.*|");
    EXPECT_EQ(outcome.lines[1], fileDisc + "|" + file + "|");
  }
  // Asked: the user's destination becomes the disc path.
  const AddOutcome asked =
      CollectEntries({file}, "", Always(kDropAsk), [](const PathCandidate& candidate) {
        EXPECT_EQ(candidate.partialDiscPath, "/a.txt");
        return std::optional<std::string>("/Brieven/a.txt");
      });
  ASSERT_EQ(asked.lines.size(), 1u);
  EXPECT_EQ(asked.lines[0], "/Brieven/a.txt|" + file + "|");
}

// An empty answer to the question ends the whole batch, not just the path it was asked for. Lines
// gathered before it are still returned, next to the cancelled flag.
TEST_F(DataEntryTree, CancelAtTheThirdOfFiveKeepsTheFirstTwo) {
  std::vector<std::string> paths;
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
    paths.push_back(File(name));
  int asked = 0;
  const AddOutcome outcome =
      CollectEntries(paths, "", Always(kDropAsk), [&](const PathCandidate& candidate) {
        // The third call gives no value, the others accept the proposed path. The second arm is
        // written as an optional because a plain string and nullopt have no common type.
        return ++asked == 3 ? std::nullopt : std::optional<std::string>(candidate.partialDiscPath);
      });
  EXPECT_TRUE(outcome.cancelled);
  // Files 4 and 5 are never asked about.
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(outcome.lines.size(), 2u);
  EXPECT_EQ(outcome.lines[1], "/2.txt|" + paths[1] + "|");
}

// "Niet meer vragen" ticked at the first question holds for the rest of the
// same batch.
TEST_F(DataEntryTree, ThePolicyIsReadAgainForEveryPath) {
  std::vector<std::string> paths;
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) paths.push_back(File(name));
  int policy = kDropAsk;
  int asked = 0;
  // The policy function reads the local variable by reference, so the change made inside the first
  // question is seen when the second path is handled.
  const AddOutcome outcome = CollectEntries(
      paths, "", [&] { return policy; },
      [&](const PathCandidate&) {
        ++asked;
        policy = kDropFullPath;
        return std::optional<std::string>("/Eerste.txt");
      });
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(outcome.lines.size(), 3u);
  EXPECT_EQ(outcome.lines[0], "/Eerste.txt|" + paths[0] + "|");
  // Under the full path policy the disc path equals the source, so the same path stands on both
  // sides of the "|".
  EXPECT_EQ(outcome.lines[1], paths[1] + "|" + paths[1] + "|");
  EXPECT_EQ(outcome.lines[2], paths[2] + "|" + paths[2] + "|");
}

// An entry counts as a duplicate only when its complete line, disc path and source together, is
// already in the list. The list grows through the test, and each call is checked against all that
// was added before it.
TEST_F(DataEntryTree, DuplicatesAreWholeLines) {
  const std::string file = File("a/b.txt");
  const std::string backup = File("a/b.txt.bak");
  const std::string music = Folder("music");
  std::string list =
      JoinEntryLines(CollectEntries({backup}, "", Always(kDropFullPath), nullptr).lines);
  // "/a/b.txt" is part of the listed "/a/b.txt.bak", yet a different entry.
  AddOutcome outcome = CollectEntries({file}, list, Always(kDropFullPath), nullptr);
  ASSERT_EQ(outcome.lines.size(), 1u);
  list += JoinEntryLines(outcome.lines);
  // The same file a second time adds nothing.
  EXPECT_TRUE(CollectEntries({file}, list, Always(kDropFullPath), nullptr).lines.empty());
  // The same folder under two disc paths is two entries.
  list += JoinEntryLines(CollectEntries({music}, list, Always(kDropPartialPath), nullptr).lines);
  EXPECT_EQ(CollectEntries({music}, list, Always(kDropFullPath), nullptr).lines.size(), 1u);
  EXPECT_TRUE(CollectEntries({music}, list, Always(kDropPartialPath), nullptr).lines.empty());
  // Paths that are not there are passed over silently.
  const AddOutcome missing =
      CollectEntries({temp_.File("gone")}, list, Always(kDropFullPath), nullptr);
  // A missing path leaves no trace in the outcome: no line, no refusal and no cancel.
  EXPECT_TRUE(missing.lines.empty());
  EXPECT_TRUE(missing.refused.empty());
  EXPECT_FALSE(missing.cancelled);
}

TEST_F(DataEntryTree, NamesTheListCannotHoldAreRefused) {
  const std::string bar = File("a|b.txt");
  const std::string broken = File("c\nd.txt");
  const std::string good = File("good.txt");
  // The good file stands between the two bad ones to show that a refusal does not stop the batch.
  // Refused paths come back in full and in the order given.
  const AddOutcome outcome =
      CollectEntries({bar, good, broken}, "", Always(kDropPartialPath), nullptr);
  ASSERT_EQ(outcome.lines.size(), 1u);
  EXPECT_EQ(outcome.lines[0], "/good.txt|" + good + "|");
  EXPECT_EQ(outcome.refused, (std::vector<std::string>{bar, broken}));
}

// Line numbers count from 1 and refer to the list as it was before deleting, so their order makes
// no difference. Repeated numbers and numbers past the end, such as the second 4 and the 9, have
// no effect.
TEST(DataEntryChanges, DeletingLinesTwoAndFourOfFive) {
  const std::vector<std::string> lines = {"1", "2", "3", "4", "5"};
  EXPECT_EQ(DeleteEntryLines(lines, {4, 2}), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(DeleteEntryLines(lines, {2, 4, 4, 9}), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_TRUE(DeleteEntryLines({"1"}, {1}).empty());
}

TEST(DataEntryChanges, MovingSeveralEntriesKeepsTheirOwnNames) {
  const std::vector<DataEntry> files = {
      {"/a.txt", "/h/a.txt"}, {"/x/b.txt", "/h/b.txt"}, {"/c.txt", "/h/c.txt"}};
  // With several entries only the folder of the destination counts: "/Docs/x.txt" gives "/Docs/",
  // and each entry's own last component is put behind it. The source text is not used, as one
  // source can't serve them all.
  const std::vector<DataEntry> moved = MovedEntries(files, "/Docs/x.txt", "ignored");
  EXPECT_EQ(moved, (std::vector<DataEntry>{{"/Docs/a.txt", "/h/a.txt"},
                                           {"/Docs/b.txt", "/h/b.txt"},
                                           {"/Docs/c.txt", "/h/c.txt"}}));
  // A folder's contents land in the destination's folder.
  const std::vector<DataEntry> mixed = {{"/f/*.*", "/h/f/*.*"}, {"/a.txt", "/h/a.txt"}};
  // The same rule covers a folder entry, since its last component is "*.*".
  EXPECT_EQ(MovedEntries(mixed, "/Docs/*.*", ""),
            (std::vector<DataEntry>{{"/Docs/*.*", "/h/f/*.*"}, {"/Docs/a.txt", "/h/a.txt"}}));
  // One entry takes the destination and the corrected source.
  EXPECT_EQ(MovedEntries({{"/a.txt", "/h/a.txt"}}, "/B/new.txt", "/h2/a.txt\r\n"),
            (std::vector<DataEntry>{{"/B/new.txt", "/h2/a.txt"}}));
}

// Each size is rounded up to whole sectors of 2048 bytes, or 2 KB. So 2049 bytes take two sectors,
// 4 KB, and 5121 bytes take three, 6 KB. The last case is beyond 32 bits and guards against a
// narrower type.
TEST(DataEntryMeasure, SizesAreWholeSectors) {
  const struct {
    std::int64_t bytes;
    std::int64_t kilobytes;
  } cases[] = {{0, 0},    {1, 2},    {1024, 2},         {2048, 2},
               {2049, 4}, {3072, 4}, {5 * 1024 + 1, 6}, {4294967296LL, 4194304}};
  for (const auto& c : cases) EXPECT_EQ(SizeOnDiscKB(c.bytes), c.kilobytes) << c.bytes;
}

TEST_F(DataEntryTree, MeasuringATreeWithALinkLoopAndAPipe) {
  const std::string root = Folder("tree");
  File("tree/a.txt", 1);              // 2 KB
  File("tree/sub/b.bin", 5000);       // 6 KB
  File("tree/sub/deeper/c.bin", 10);  // 2 KB
  Folder("tree/empty");
  // A link back up the tree: counted as a folder, never walked.
  std::filesystem::create_directory_symlink(root, root + "/sub/loop");
  // A link to a file counts its target; a link to nothing counts nothing.
  std::filesystem::create_symlink(root + "/a.txt", root + "/link.txt");
  std::filesystem::create_symlink(root + "/gone", root + "/dangling");
  const std::string pipe = root + "/sub/pipe";
  // Opening a pipe that has no writer would block, so the walk has to pass it by; it adds to
  // neither count.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  const FolderMeasure tree = MeasureFolder(root + "/*.*");
  EXPECT_TRUE(tree.found);
  // The folder being measured is not counted itself.
  EXPECT_EQ(tree.folders, 4) << "sub, deeper, empty and the link";
  EXPECT_EQ(tree.files, 4) << "a.txt, b.bin, c.bin and link.txt";
  // Each file is rounded up on its own before adding. The 5012 bytes taken together would fit in 6
  // KB, but the four files need 12.
  EXPECT_EQ(tree.kilobytes, 2 + 6 + 2 + 2);

  const FolderMeasure one = MeasureFolder(root + "/sub/b.bin");
  EXPECT_TRUE(one.found);
  EXPECT_EQ(one.files, 1);
  EXPECT_EQ(one.folders, 0);
  EXPECT_EQ(one.kilobytes, 6);

  const FolderMeasure empty = MeasureFolder(root + "/empty/*.*");
  EXPECT_TRUE(empty.found) << "an empty folder is there";
  EXPECT_EQ(empty.files, 0);

  EXPECT_FALSE(MeasureFolder(root + "/gone/*.*").found);
  EXPECT_FALSE(MeasureFolder(root + "/gone.txt").found);
  EXPECT_FALSE(MeasureFolder(pipe).found) << "a pipe is no file";
  int calls = 0;
  // The callback answers true twice and false the third time, which stops the walk. A partial
  // count is reported as not found, so it can't pass for the real size.
  EXPECT_FALSE(MeasureFolder(root + "/*.*", [&] { return ++calls < 3; }).found)
      << "a stopped walk is not found";
  // After the false answer the callback is not called again.
  EXPECT_EQ(calls, 3);
}

TEST_F(DataEntryTree, ALinkToAFolderIsAnEntryOfItsOwn) {
  const std::string music = Folder("music");
  File("music/a.mp3", 1);
  std::filesystem::create_directory_symlink(music, music + "/again");
  const std::string link = temp_.File("shortcut");
  std::filesystem::create_directory_symlink(music, link);
  const std::optional<PathCandidate> candidate = CandidateForPath(link);
  ASSERT_TRUE(candidate);
  EXPECT_TRUE(candidate->folder);
  // The disc name comes from the link itself, not from the folder it points to, which is called
  // "music".
  EXPECT_EQ(candidate->partialDiscPath, "/shortcut/*.*");
  // The chosen link is opened; the loop inside it is not walked.
  const FolderMeasure measure = MeasureFolder(candidate->source);
  EXPECT_TRUE(measure.found);
  // The one file is a.mp3 and the one folder is the link "again". Walking that link would count
  // a.mp3 once more.
  EXPECT_EQ(measure.files, 1);
  EXPECT_EQ(measure.folders, 1);
}

TEST_F(DataEntryTree, AnUnreadableFolderOnTheWayFailsTheWholeMeasure) {
  // Permission bits do not hold back the superuser, so the folder locked below would be read and
  // the check would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  const std::string root = Folder("tree");
  File("tree/a.txt");
  const std::string locked = Folder("tree/locked");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // The readable a.txt does not save the result. EXPECT is used so that a failure still reaches
  // the chmod below, which makes the folder accessible again for cleaning up.
  EXPECT_FALSE(MeasureFolder(root + "/*.*").found);
  ::chmod(locked.c_str(), 0700);
}

TEST(DataEntryShow, DvdFoldersInTheRoot) {
  EXPECT_TRUE(IsDvdRootFolderEntry("/VIDEO_TS/*.*"));
  EXPECT_TRUE(IsDvdRootFolderEntry("/video_ts/*.*"));
  EXPECT_TRUE(IsDvdRootFolderEntry("/Audio_TS/*.*"));
  EXPECT_FALSE(IsDvdRootFolderEntry("/DVD/VIDEO_TS/*.*"));
  EXPECT_FALSE(IsDvdRootFolderEntry("/VIDEO_TS"));
}

TEST(DataEntryShow, TheStatusLineCountsAndSizes) {
  // Without entries the line is empty, whatever the other counts say.
  EXPECT_EQ(EntriesStatusText(0, 5, 5, 300), "");
  // The last argument is a number of 2 KB sectors, so 300 gives 600KB. Thousands are grouped with
  // a dot.
  EXPECT_EQ(EntriesStatusText(3, 1234, 5, 300),
            "3 object(en) - 1.234 map(pen)  5 bestand(en) - Totale hoeveelheid gegevens op "
            "schijf: 600KB");
  // Larger amounts are shown in MB with a decimal comma: 250307 sectors are 500614 KB, and divided
  // by 1024 that is 488,88.
  EXPECT_EQ(EntriesStatusText(1, 10, 1000, 250307),
            "1 object(en) - 10 map(pen)  1.000 bestand(en) - Totale hoeveelheid gegevens op "
            "schijf: 488,88MB");
}

}  // namespace
}  // namespace velto
