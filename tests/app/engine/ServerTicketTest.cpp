// The server folder as a server reads it: the ticket record's bytes, the
// ticket taken or refused, the files of one submission, and nothing touched
// outside the folder whatever a ticket says.

#include "app/engine/ServerTicket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class ServerFolder : public ::testing::Test {
protected:
  // A whole submission as a client leaves it: image, then ticket.
  std::string Submit(const std::string& base, std::int32_t copies, bool withImage = true) {
    // The ticket names this image even when withImage is false, which gives a ticket whose image
    // is absent.
    const std::string image = folder_.File(base + ".dcp");
    if (withImage) folder_.Write(base + ".dcp", "image");
    ServerTicket ticket;
    ticket.Copies = copies;
    ticket.ImagePath = image;
    ticket.TicketPath = folder_.File(base + ".go");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(WriteServerTicket(ticket));
    return ticket.TicketPath;
  }
  // Writes the encoded record under base, whatever TicketPath in the ticket says.
  std::string WriteTicket(const std::string& base, const ServerTicket& ticket) {
    std::string bytes;
    EXPECT_TRUE(EncodeServerTicket(ticket, bytes));
    return folder_.Write(base + ".go", bytes);
  }
  bool Exists(const std::string& name) const {
    std::error_code error;
    // Looks at the link itself and not at its target, so a symbolic link counts as present even
    // when it points nowhere.
    return fs::exists(fs::symlink_status(folder_.File(name), error));
  }

  TempFolder folder_;
};

TEST(ServerTicketRecord, IsWrittenFieldByFieldWithoutHeader) {
  ServerTicket ticket;
  ticket.Copies = 3;
  ticket.ImagePath = "/srv/JJRJ001.dcp";
  ticket.TicketPath = "/srv/JJRJ001.go";
  std::string bytes;
  ASSERT_TRUE(EncodeServerTicket(ticket, bytes));
  // 4 + (2 + a) + 2 + (2 + b) + 32 + 16 for a ticket without a disc face.
  EXPECT_EQ(bytes.size(), 4u + (2 + 16) + 2 + (2 + 15) + 32 + 16);
  // Copies takes four bytes, lowest first, so 3 is 03 00 00 00. The path's length follows in two
  // bytes: 16 is 10 00. The explicit 6 is needed because a string built from the literal alone
  // would end at its first zero byte.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x03\x00\x00\x00\x10\x00", 6));
  // The path begins at 4 + 2 = 6 and has no terminator; its length prefix alone says where it
  // ends.
  EXPECT_EQ(bytes.substr(6, 16), "/srv/JJRJ001.dcp");
}

TEST_F(ServerFolder, AGoodTicketIsTakenAndRenamed) {
  Submit("JJRJ001", 3);
  folder_.Write("JJRJ001.qzf", "face");
  const TakenTicket taken = TakeFirstTicket(folder_.Path());
  ASSERT_EQ(taken.outcome, TakenTicket::Outcome::Taken);
  EXPECT_EQ(taken.copies, 3);
  EXPECT_EQ(taken.image, folder_.File("JJRJ001.dcp"));
  // Submit sets no disc face in the ticket, so this one is found by its name beside the image.
  EXPECT_EQ(taken.discFace, folder_.File("JJRJ001.qzf"));
  EXPECT_FALSE(Exists("JJRJ001.go"));
  EXPECT_TRUE(Exists("JJRJ001.gr"));
  // The renamed .gr file no longer counts as a ticket, so the same submission cannot be taken
  // twice.
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).outcome, TakenTicket::Outcome::None);
}

TEST_F(ServerFolder, TheFirstTicketByNameIsTakenFirst) {
  // Submitted in reverse, so that taking tickets by age would fail; the copies tell which ticket
  // came back.
  Submit("JJRJ002", 1);
  Submit("JJRJ001", 2);
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).copies, 2);
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).copies, 1);
}

TEST_F(ServerFolder, ATicketWithoutItsImageIsDeletedQuietly) {
  Submit("JJRJ001", 1, false);
  // NoImage is an outcome of its own, apart from Refused, and the ticket is removed and not put
  // aside.
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).outcome, TakenTicket::Outcome::NoImage);
  EXPECT_FALSE(Exists("JJRJ001.go"));
}

TEST_F(ServerFolder, BadTicketsAreRefusedAndPutAsideTouchingNothingElse) {
  TempFolder outside;
  const std::string victim = outside.Write("x", "keep me");
  const auto ticketFor = [&](std::int32_t copies, const std::string& image) {
    ServerTicket ticket;
    ticket.Copies = copies;
    ticket.ImagePath = image;
    ticket.TicketPath = folder_.File("JJRJ001.go");
    return ticket;
  };
  struct Case {
    const char* what;
    std::function<void()> write;
  };
  const std::string ownImage = folder_.File("JJRJ001.dcp");
  // Every case writes the same ticket name and spoils one thing only: the copies, a path, or the
  // length of the record.
  const Case cases[] = {
      {"no copies", [&] { WriteTicket("JJRJ001", ticketFor(0, ownImage)); }},
      {"negative copies", [&] { WriteTicket("JJRJ001", ticketFor(-4, ownImage)); }},
      {"too many copies", [&] { WriteTicket("JJRJ001", ticketFor(10000, ownImage)); }},
      {"an image up the tree", [&] { WriteTicket("JJRJ001", ticketFor(1, "../x")); }},
      {"an image elsewhere", [&] { WriteTicket("JJRJ001", ticketFor(1, victim)); }},
      {"a disc face elsewhere",
       [&] {
         ServerTicket ticket = ticketFor(1, ownImage);
         // POSIX does not treat backslashes as separators, but a path that climbs in this spelling
         // must be refused all the same.
         ticket.DiscFacePath = folder_.File("..\\..\\JJRJ001.qzf");
         WriteTicket("JJRJ001", ticket);
       }},
      {"cut short",
       [&] {
         std::string bytes;
         EncodeServerTicket(ticketFor(1, ownImage), bytes);
         // Five bytes are missing at the end, so the record stops inside its last part.
         folder_.Write("JJRJ001.go", bytes.substr(0, bytes.size() - 5));
       }},
      {"trailing bytes",
       [&] {
         std::string bytes;
         EncodeServerTicket(ticketFor(1, ownImage), bytes);
         // The record must fill the file exactly: four bytes too many are refused just like five
         // too few.
         folder_.Write("JJRJ001.go", bytes + "more");
       }},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    // With the image in place, a refusal can only come from the ticket; without it the outcome
    // could be NoImage.
    folder_.Write("JJRJ001.dcp", "image");
    entry.write();
    const TakenTicket taken = TakeFirstTicket(folder_.Path());
    EXPECT_EQ(taken.outcome, TakenTicket::Outcome::Refused);
    EXPECT_FALSE(taken.reason.empty());
    EXPECT_FALSE(Exists("JJRJ001.go"));
    EXPECT_TRUE(Exists("JJRJ001.go.refused")) << "put aside, not taken again";
    EXPECT_TRUE(Exists("JJRJ001.dcp")) << "the image stays";
    EXPECT_EQ(TakeFirstTicket(folder_.Path()).outcome, TakenTicket::Outcome::None);
    // Cleared so that the next case has to put its own ticket aside to pass.
    fs::remove(folder_.File("JJRJ001.go.refused"));
  }
  std::string kept;
  // Read once after all the cases, so a change made by any one of them shows here.
  ASSERT_TRUE(ReadWholeFile(victim, kept));
  EXPECT_EQ(kept, "keep me");
}

TEST_F(ServerFolder, AnUnreadableTicketIsReportedOnceAndPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string first = Submit("JJRJ001", 1);
  Submit("JJRJ002", 2);
  fs::permissions(first, fs::perms::none);
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).outcome, TakenTicket::Outcome::Unreadable);
  // The unreadable ticket still comes first by name, so this call has to pass over it to reach
  // JJRJ002.
  const TakenTicket next = TakeFirstTicket(folder_.Path());
  EXPECT_EQ(next.outcome, TakenTicket::Outcome::Taken);
  EXPECT_EQ(next.copies, 2);
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).outcome, TakenTicket::Outcome::None);
  // Throws if the file is gone, so this also shows that the unreadable ticket was left under its
  // own name.
  fs::permissions(first, fs::perms::owner_all);
}

TEST_F(ServerFolder, ALinkNamedLikeATicketIsNoTicket) {
  TempFolder outside;
  const std::string target = outside.Write("secret.go", "x");
  fs::create_symlink(target, folder_.File("JJRJ001.go"));
  // The image is present, so None cannot be put down to a missing image.
  folder_.Write("JJRJ001.dcp", "image");
  EXPECT_EQ(TakeFirstTicket(folder_.Path()).outcome, TakenTicket::Outcome::None);
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(ServerFolder, TheSubmissionsFilesAndOnlyTheseAreDeleted) {
  TempFolder outside;
  const std::string target = outside.Write("JJRJ001.dcp", "elsewhere");
  // Three names belong to the submission. The other three must stay: a longer number, another
  // number, and the bare name without an extension.
  for (const char* name : {"JJRJ001.qzf", "JJRJ001.go1", "JJRJ001.go2", "JJRJ0010.dcp",
                           "JJRJ002.dcp", "JJRJ001"})
    folder_.Write(name, "x");
  // The link carries the submission's name, so the link goes, while the file it points to outside
  // must stay.
  fs::create_symlink(target, folder_.File("JJRJ001.lnk"));
  Submit("JJRJ001", 1);
  const TakenTicket taken = TakeFirstTicket(folder_.Path());
  ASSERT_EQ(taken.outcome, TakenTicket::Outcome::Taken);
  DeleteSubmission(folder_.Path(), taken);
  for (const char* gone : {"JJRJ001.dcp", "JJRJ001.qzf", "JJRJ001.go1", "JJRJ001.go2",
                           "JJRJ001.gr", "JJRJ001.lnk"})
    EXPECT_FALSE(Exists(gone)) << gone;
  for (const char* kept : {"JJRJ0010.dcp", "JJRJ002.dcp", "JJRJ001"}) EXPECT_TRUE(Exists(kept));
  EXPECT_TRUE(fs::exists(target)) << "a link is removed, never followed";

  // An image outside the folder deletes nothing at all.
  Submit("JJRJ003", 1);
  TakenTicket third = TakeFirstTicket(folder_.Path());
  ASSERT_EQ(third.outcome, TakenTicket::Outcome::Taken);
  // The folder given is not the one that holds the image, so even the genuine files of the
  // submission stay.
  DeleteSubmission(outside.Path(), third);
  EXPECT_TRUE(Exists("JJRJ003.dcp"));
  // Now the folder is right but the image lies elsewhere: neither that image nor the .gr ticket in
  // the folder may go.
  third.image = outside.File("JJRJ001.dcp");
  DeleteSubmission(folder_.Path(), third);
  EXPECT_TRUE(fs::exists(third.image));
  EXPECT_TRUE(Exists("JJRJ003.gr"));
}

// A client picks its number by the images in the folder, so it may submit
// under a number again the moment that image is gone. Whatever the server
// still deletes then must not be the new submission's.
class SubmissionNumberReused : public ServerFolder {
protected:
  // The image comes first, since it is the image that takes the number; the ticket is not in the
  // list because it is written last.
  static constexpr const char* kFiles[] = {".dcp", ".qzf", ".go1", ".go2"};

  // A whole submission as a client writes it: image, disc face, pictures,
  // then the ticket last.
  void SubmitWhole(const std::string& base, const std::string& content) {
    for (const char* extension : kFiles) folder_.Write(base + extension, content);
    // Passes false for the image, or Submit would overwrite the content just written with its own.
    Submit(base, 2, false);
  }
  // The content "old" marks these files, so that ExpectNewSubmissionWhole can tell them from a
  // later submission under the same names.
  TakenTicket TakeWhole(const std::string& base) {
    SubmitWhole(base, "old");
    const TakenTicket taken = TakeFirstTicket(folder_.Path());
    EXPECT_EQ(taken.outcome, TakenTicket::Outcome::Taken);
    return taken;
  }
  void ExpectNewSubmissionWhole(const std::string& base) {
    for (const char* extension : kFiles)
      EXPECT_EQ(folder_.Read(base + extension), "new") << base << extension;
    EXPECT_TRUE(Exists(base + ".go"));
  }
  // The observer refers to local variables of the test body, so it must not stay installed after
  // the test, however that ends.
  void TearDown() override { SetSubmissionRemovalObserverForTesting(nullptr); }
};

TEST_F(SubmissionNumberReused, AClientSubmittingDuringTheDeletionKeepsItsFiles) {
  // Several submissions, so that the folder's listing order cannot put the
  // image last by chance for all of them.
  for (const char* base : {"JJRJ001", "JJRJ002", "JJRJ003", "JJRJ004", "JJRJ005", "JJRJ006"}) {
    SCOPED_TRACE(base);
    const TakenTicket taken = TakeWhole(base);
    int removals = 0;
    // Stays -1 until the number is seen free, which also makes the observer submit only once in
    // each round.
    int removalsBeforeFree = -1;
    SetSubmissionRemovalObserverForTesting([&](const std::string&) {
      ++removals;
      // Images from earlier rounds stay in the folder, so the current number is the first free one
      // as soon as its image is gone. In the second round JJRJ001 is held, and JJRJ002 is answered
      // once its image is removed.
      if (removalsBeforeFree >= 0 || NextSubmissionImage(folder_.Path()) != taken.image) return;
      removalsBeforeFree = removals;
      // Submits at the earliest moment a client could, while DeleteSubmission is still running.
      // Any file it removed by name after this would be a new one.
      SubmitWhole(base, "new");
    });
    DeleteSubmission(folder_.Path(), taken);
    SetSubmissionRemovalObserverForTesting(nullptr);
    EXPECT_EQ(removals, 5) << "image, disc face, two pictures and the taken ticket";
    EXPECT_EQ(removalsBeforeFree, removals) << "the number stays taken until the last file is gone";
    ExpectNewSubmissionWhole(base);
    EXPECT_FALSE(Exists(std::string(base) + ".gr"));
    // The new submission keeps its number; its ticket waits for no server here.
    EXPECT_NE(NextSubmissionImage(folder_.Path()), taken.image);
    // This ticket sorts before the next round's and would be taken in its place.
    fs::remove(folder_.File(std::string(base) + ".go"));
  }
}

TEST_F(SubmissionNumberReused, AnImageReplacedSinceTheTicketWasTakenIsNoLongerTheServers) {
  const TakenTicket taken = TakeWhole("JJRJ001");
  // The image went while the job ran, and a client submitted under its number.
  fs::remove(taken.image);
  // The new image has the same path as the old one, so the name alone cannot show that it was
  // replaced.
  SubmitWhole("JJRJ001", "new");
  DeleteSubmission(folder_.Path(), taken);
  ExpectNewSubmissionWhole("JJRJ001");
  EXPECT_TRUE(Exists("JJRJ001.gr")) << "left: nothing under a freed number is the server's to delete";
}

TEST_F(ServerFolder, TheNextImageTakesTheFirstFreeNumber) {
  EXPECT_EQ(NextSubmissionImage(folder_.Path()), folder_.File("JJRJ001.dcp"));
  folder_.Write("JJRJ001.dcp", "x");
  folder_.Write("JJRJ003.dcp", "x");
  folder_.Write("JJRJ002.go", "a ticket alone does not take the number");
  // With 1 and 3 held by images, the gap at 2 is used and not the number after the highest. The
  // slash at the end of the folder must not show up in the result.
  EXPECT_EQ(NextSubmissionImage(folder_.Path() + "/"), folder_.File("JJRJ002.dcp"));
  for (int n = 2; n <= 999; ++n) {
    // Pads to three digits: 7 becomes 007, 42 becomes 042 and 999 stays as it is.
    const std::string number = (n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
    folder_.Write("JJRJ" + number + ".dcp", "x");
  }
  // Three digits are the least and not the limit, so after 999 the number grows to four.
  EXPECT_EQ(NextSubmissionImage(folder_.Path()), folder_.File("JJRJ1000.dcp"));
}

TEST(ServerTicketNames, TheExtensionIsReplacedInTheNameOnly) {
  EXPECT_EQ(WithExtension("/srv/JJRJ001.dcp", ".go"), "/srv/JJRJ001.go");
  // The only dot is in the folder's name, so the extension is added to the file name and nothing
  // is cut off.
  EXPECT_EQ(WithExtension("/srv.d/JJRJ001", ".qzf"), "/srv.d/JJRJ001.qzf");
  EXPECT_EQ(WithExtension("JJRJ001.gr", ".dcp"), "JJRJ001.dcp");
}

}  // namespace
}  // namespace velto
