#pragma once
// The server folder: a client drops a submission into it (a whole-disc image
// "JJRJ001.dcp", optionally a disc face "JJRJ001.qzf" with its pictures
// "JJRJ001.go1" and "JJRJ001.go2", and last the ticket "JJRJ001.go"); a
// server job in standby takes the first ticket, renames it "JJRJ001.gr",
// records the image and deletes the submission's files afterwards.
//
// The folder is shared, so what lies in it is not trusted: a ticket is read
// with the bounded record reader and only its copies are used; the files a
// server opens, renames or deletes are found by the ticket's own name in
// its own folder, never by a path a ticket holds; a ticket whose paths name
// anything but its own submission, whose copies lie outside 1..9999 or that
// is cut short is refused and renamed aside so it is not taken again.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velto {

constexpr std::int32_t kMostTicketCopies = 9999;

// The ticket record: no magic, no header.
struct ServerTicket {
  std::int32_t Copies = 0;
  std::string ImagePath;     // the image as the client named it
  std::string DiscFacePath;  // "" without a disc face
  std::string TicketPath;    // the ticket itself, as the client named it
  std::array<std::int32_t, 8> ReservedNumbers{};
  std::array<std::string, 8> ReservedTexts;

  bool operator==(const ServerTicket&) const = default;
};

// The record's bytes; false when a path is too long to be stored.
bool EncodeServerTicket(const ServerTicket& ticket, std::string& bytes);
// Deletes any file at the ticket's own path and writes the ticket there.
bool WriteServerTicket(const ServerTicket& ticket);

// The submission's image: "JJRJ%1.dcp" in the folder with the first number
// (at least three digits) whose image does not exist.
std::string NextSubmissionImage(const std::string& folder);
// The path with its extension (after the last dot of its name) replaced.
std::string WithExtension(const std::string& path, const std::string& extension);

// A file held open by the server: while it is open its inode is not given
// to another file, so a file put under its name since is told apart.
class HeldFile {
public:
  // Holds what is at the path itself (a link is not followed); null when
  // nothing can be held there.
  static std::shared_ptr<const HeldFile> Hold(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  // The path names this very file still.
  bool IsAt(const std::string& path) const;
  bool IsRegular() const { return regular_; }

private:
  HeldFile(int fd, std::uint64_t device, std::uint64_t inode, bool regular);
  int fd_;
  std::uint64_t device_;
  std::uint64_t inode_;
  bool regular_;
};

// What the standby poll found in the folder.
struct TakenTicket {
  enum class Outcome {
    None,        // no ticket (or no folder)
    Taken,       // renamed ".gr": the job records image with copies
    NoImage,     // a ticket without its image, deleted
    Refused,     // a bad ticket, renamed aside; reason says why
    Unreadable,  // could not be read or renamed; reported once, then passed over
  };
  Outcome outcome = Outcome::None;
  std::string ticket;  // the ticket's path in the folder
  std::string image;
  std::shared_ptr<const HeldFile> imageHeld;  // the image taken, held until deleted
  std::string discFace;  // "" when the submission has none
  std::int32_t copies = 0;
  std::string reason;
};

// Takes the first ticket of the folder (by name) that has not been
// reported unreadable before. A refused ticket becomes "<name>.refused".
TakenTicket TakeFirstTicket(const std::string& folder);

// Deletes the files of a taken submission (the image's name without its
// extension followed by "." and anything) from the folder, and only when
// the image lies in that folder and is still the file that was taken. The
// image goes last: a client picks its number by the images that exist, so
// the number stays taken until the submission's last file is gone and a
// new submission under it is never touched. Links are removed, never
// followed; errors are ignored.
void DeleteSubmission(const std::string& folder, const TakenTicket& taken);

// Tests watch each file the deletion removes, right after it is gone.
void SetSubmissionRemovalObserverForTesting(std::function<void(const std::string&)> observer);

}  // namespace velto
