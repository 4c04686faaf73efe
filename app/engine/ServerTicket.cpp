#include "ServerTicket.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "app/shell/PathText.h"
#include "app/shell/TextTemplates.h"
#include "common/AtomicFile.h"
#include "common/RecordCodec.h"
#include "common/TextCase.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// The longest ticket a client writes: copies, eleven texts of at most
// 65,535 bytes each and eight numbers. Anything larger is no ticket.
constexpr std::uintmax_t kLongestTicketBytes = 4 + 11 * (2 + 0xFFFF) + 32;

const RecordLayout<ServerTicket>& TicketLayout() {
  using T = ServerTicket;
  static const auto layout = RecordLayout<T>()
                                 .Int32(&T::Copies)
                                 .Path(&T::ImagePath)
                                 .Path(&T::DiscFacePath)
                                 .Path(&T::TicketPath)
                                 .Int32s(&T::ReservedNumbers)
                                 .Texts(&T::ReservedTexts);
  return layout;
}

// A name in the folder, as a regular file that is no link.
bool IsPlainFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

bool HasTicketExtension(const std::string& name) {
  return name.size() > 3 && FoldCase(name.substr(name.size() - 3)) == ".go";
}

// Ticket names in the folder, in the order of their names.
std::vector<std::string> TicketsIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (HasTicketExtension(name) && IsPlainFile(it->path())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The last part of a path a client wrote, with "/" or "\" as its separator.
std::string LastPart(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool HasParentStep(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// A path of the ticket names this submission's own file of that extension,
// wherever the client's folder lay ("" allowed where the file is optional).
bool NamesOwnFile(const std::string& path, const std::string& ownName, bool optional) {
  if (path.empty()) return optional;
  return !HasParentStep(path) && FoldCase(LastPart(path)) == FoldCase(ownName);
}

std::function<void(const std::string&)>& RemovalObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

void RemoveSubmissionFile(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
  if (RemovalObserver()) RemovalObserver()(path.string());
}

std::string ReadBounded(const std::string& path, bool& readable) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  readable = !error;
  if (error || size > kLongestTicketBytes) return {};
  std::string bytes;
  readable = ReadWholeFile(path, bytes);
  return bytes;
}

// Tickets reported unreadable, by folder and name; passed over while they stay.
std::set<std::string>& ReportedTickets(const std::string& folder) {
  static std::map<std::string, std::set<std::string>> reported;
  return reported[folder];
}

TakenTicket Refuse(TakenTicket taken, const std::string& reason) {
  std::error_code error;
  fs::rename(taken.ticket, taken.ticket + ".refused", error);
  taken.outcome = TakenTicket::Outcome::Refused;
  taken.reason = reason;
  return taken;
}

TakenTicket Unreadable(const std::string& folder, TakenTicket taken) {
  ReportedTickets(folder).insert(FileNameOfPath(taken.ticket));
  taken.outcome = TakenTicket::Outcome::Unreadable;
  return taken;
}

TakenTicket Take(const std::string& folder, const std::string& name) {
  TakenTicket taken;
  taken.ticket = AddBackslash(folder) + name;
  bool readable = false;
  const std::string bytes = ReadBounded(taken.ticket, readable);
  if (!readable) return Unreadable(folder, taken);
  ServerTicket ticket;
  std::size_t used = 0;
  if (!GetRecord(bytes, TicketLayout(), ticket, &used) || used != bytes.size())
    return Refuse(taken, "de ticket is afgebroken of te lang");
  if (ticket.Copies < 1 || ticket.Copies > kMostTicketCopies)
    return Refuse(taken, FormatText("het aantal kopieën %1 ligt niet tussen 1 en 9999",
                                    ticket.Copies));
  const std::string image = WithExtension(taken.ticket, ".dcp");
  const std::string discFace = WithExtension(taken.ticket, ".qzf");
  if (!NamesOwnFile(ticket.ImagePath, FileNameOfPath(image), false) ||
      !NamesOwnFile(ticket.DiscFacePath, FileNameOfPath(discFace), true) ||
      !NamesOwnFile(ticket.TicketPath, name, false))
    return Refuse(taken, "de ticket noemt bestanden buiten zijn eigen inzending");
  std::error_code error;
  std::shared_ptr<const HeldFile> imageHeld = HeldFile::Hold(image);
  if (!imageHeld || !imageHeld->IsRegular()) {
    fs::remove(taken.ticket, error);
    taken.outcome = TakenTicket::Outcome::NoImage;
    return taken;
  }
  std::string takenName = taken.ticket;
  takenName.back() = 'r';
  fs::rename(taken.ticket, takenName, error);
  if (error) return Unreadable(folder, taken);
  taken.outcome = TakenTicket::Outcome::Taken;
  taken.image = image;
  taken.imageHeld = std::move(imageHeld);
  taken.discFace = IsPlainFile(discFace) ? discFace : std::string();
  taken.copies = ticket.Copies;
  return taken;
}

}  // namespace

std::shared_ptr<const HeldFile> HeldFile::Hold(const std::string& path) {
  // O_PATH opens nothing for reading: a pipe under the name cannot block.
  const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<const HeldFile>(new HeldFile(fd, info.st_dev, info.st_ino,
                                                      S_ISREG(info.st_mode)));
}

HeldFile::HeldFile(int fd, std::uint64_t device, std::uint64_t inode, bool regular)
    : fd_(fd), device_(device), inode_(inode), regular_(regular) {}

HeldFile::~HeldFile() { ::close(fd_); }

bool HeldFile::IsAt(const std::string& path) const {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

bool EncodeServerTicket(const ServerTicket& ticket, std::string& bytes) {
  bytes.clear();
  return PutRecord(bytes, TicketLayout(), ticket);
}

bool WriteServerTicket(const ServerTicket& ticket) {
  std::string bytes;
  if (!EncodeServerTicket(ticket, bytes)) return false;
  std::error_code error;
  fs::remove(ticket.TicketPath, error);
  // Written beside the ticket under another name and renamed in place: a
  // server never sees a ticket half written.
  return WriteFileAtomically(ticket.TicketPath, bytes);
}

std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::string NextSubmissionImage(const std::string& folder) {
  for (int n = 1;; ++n) {
    const std::string number = std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
    const std::string image = AddBackslash(folder) + FormatText("JJRJ%1.dcp", number);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(image, error))) return image;
  }
}

TakenTicket TakeFirstTicket(const std::string& folder) {
  const std::vector<std::string> names = TicketsIn(folder);
  std::set<std::string>& reported = ReportedTickets(folder);
  // A ticket reported once and gone since may come back as a new one.
  for (auto it = reported.begin(); it != reported.end();)
    it = std::count(names.begin(), names.end(), *it) ? std::next(it) : reported.erase(it);
  for (const std::string& name : names) {
    if (!reported.count(name)) return Take(folder, name);
  }
  return {};
}

void DeleteSubmission(const std::string& folder, const TakenTicket& taken) {
  if (folder.empty() || taken.image.empty()) return;
  std::error_code error;
  const fs::path own = fs::weakly_canonical(folder, error);
  const fs::path image(taken.image);
  if (error || fs::weakly_canonical(image.parent_path(), error) != own || error) return;
  // An image gone or replaced since the ticket was taken has freed its
  // number: whatever bears that name now may be a new submission's.
  if (!taken.imageHeld || !taken.imageHeld->IsAt(taken.image)) return;
  // While the image stays no client can take its number, so the files
  // listed now are all this submission's.
  const std::string base = FoldCase(image.stem().string()) + ".";
  const std::string imageName = image.filename().string();
  std::vector<fs::path> others;
  for (fs::directory_iterator it(own, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == imageName || FoldCase(name).rfind(base, 0) != 0) continue;
    std::error_code typeError;
    const fs::file_type type = fs::symlink_status(it->path(), typeError).type();
    if (type == fs::file_type::regular || type == fs::file_type::symlink)
      others.push_back(it->path());
  }
  for (const fs::path& path : others) RemoveSubmissionFile(path);
  RemoveSubmissionFile(own / imageName);
}

void SetSubmissionRemovalObserverForTesting(std::function<void(const std::string&)> observer) {
  RemovalObserver() = std::move(observer);
}

}  // namespace velto
