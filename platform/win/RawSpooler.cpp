/*
 * Chooses a destination for a raw print job and returns an object that carries the bytes there. A
 * configured sink folder is final: if its file cannot be opened there is no job, so output meant
 * for capture never reaches a printer. A port that cannot be opened still falls through to a CUPS
 * queue of the same name. Both job kinds keep a failure flag that, once set, stops further writes
 * and makes Finish fail. CUPS jobs use the calling thread's default connection, so one job's calls
 * belong on one thread, without other CUPS requests between them.
 */
#include "RawSpooler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace velto::win {
namespace {

// Bytes appended to a file or written to a device.
class FileJob : public RawPrintJob {
public:
  // Takes ownership of the open descriptor.
  explicit FileJob(int fd) : fd_(fd) {}
  ~FileJob() override { Close(); }

  bool Write(const void* data, std::size_t length) override {
    const auto* bytes = static_cast<const char*>(data);
    // A write may take only part of the data: if 600 of 1000 bytes go out, the next round sends
    // the remaining 400.
    while (!broken_ && length > 0) {
      const ssize_t written = ::write(fd_, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      // Zero counts as failure too, otherwise the loop could spin without progress.
      if (written <= 0) broken_ = true;
      if (written > 0) {
        bytes += written;
        length -= static_cast<std::size_t>(written);
      }
    }
    return !broken_;
  }

  // Close comes first so that the descriptor is released even when a write has failed.
  bool Finish() override { return Close() && !broken_; }
  void Cancel() override {
    broken_ = true;
    Close();
  }

private:
  bool Close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    // Forgotten even if closing failed, because the number may soon belong to another file that a
    // second close would hit.
    fd_ = -1;
    return closed;
  }

  int fd_;
  bool broken_ = false;
};

// One raw document of a job in a CUPS queue.
class CupsJob : public RawPrintJob {
public:
  CupsJob(std::string queue, int job) : queue_(std::move(queue)), job_(job) {}
  ~CupsJob() override {
    // A job dropped without Finish is cancelled, so a partial document does not stay in the queue.
    if (open_) Cancel();
  }

  bool Write(const void* data, std::size_t length) override {
    if (broken_ || !open_) return false;
    broken_ = cupsWriteRequestData(CUPS_HTTP_DEFAULT, static_cast<const char*>(data), length) !=
              HTTP_STATUS_CONTINUE;
    return !broken_;
  }

  bool Finish() override {
    if (!open_) return false;
    if (broken_) {
      Cancel();
      return false;
    }
    // Cleared before the request, so the destructor will not cancel a job that Finish has handed
    // over.
    open_ = false;
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str()) == IPP_STATUS_OK;
  }

  void Cancel() override {
    if (!open_) return;
    open_ = false;
    broken_ = true;
    // The open document request has to end before the same connection can carry the cancel
    // request.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job_, 0);
  }

private:
  std::string queue_;
  int job_;
  bool open_ = true;
  bool broken_ = false;
};

bool IsSafeNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '.' || c == '_' || c == '-';
}

std::string SinkFolder() {
  const char* folder = std::getenv(kPrinterSinkFolderVariable);
  return folder ? folder : "";
}

// "LPT1" or "lpt1:" gives 1; anything else nothing.
std::optional<int> ParallelPortNumber(const std::string& name) {
  std::string rest = name;
  if (!rest.empty() && rest.back() == ':') rest.pop_back();
  if (rest.size() < 4 || rest.size() > 6) return std::nullopt;
  // Clearing bit 0x20 turns lower case ASCII letters into upper case, so "lpt" matches as well.
  for (std::size_t i = 0; i < 3; ++i)
    if ((rest[i] & ~0x20) != "LPT"[i]) return std::nullopt;
  int number = 0;
  for (std::size_t i = 3; i < rest.size(); ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    number = number * 10 + (rest[i] - '0');
  }
  if (number < 1) return std::nullopt;
  return number;
}

std::unique_ptr<RawPrintJob> StartSinkJob(const std::string& printer) {
  const std::string path = PrinterSinkPath(printer);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<FileJob>(fd);
}

std::unique_ptr<RawPrintJob> StartPortJob(int port) {
  const std::string device = "/dev/lp" + std::to_string(port - 1);
  struct stat info {};
  // Only a character device counts, so an ordinary file at that path is not written to.
  if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return nullptr;
  const int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<FileJob>(fd);
}

bool CupsQueueExists(const std::string& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  return true;
}

std::unique_ptr<RawPrintJob> StartCupsJob(const std::string& queue,
                                          const std::string& documentName) {
  if (queue.empty() || !CupsQueueExists(queue)) return nullptr;
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), documentName.c_str(), 0, nullptr);
  if (job <= 0) return nullptr;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, documentName.c_str(),
                        CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    // The job already exists in the queue at this point and would otherwise remain there without a
    // document.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return nullptr;
  }
  return std::make_unique<CupsJob>(queue, job);
}

}  // namespace

std::string PrinterSinkPath(const std::string& printer) {
  const std::string folder = SinkFolder();
  if (folder.empty()) return {};
  std::string name = printer;
  // "LPT1:" gives "LPT1.prn" and "Office/2" gives "Office_2.prn"; different names can therefore
  // share one file.
  if (!name.empty() && name.back() == ':') name.pop_back();
  for (char& c : name)
    if (!IsSafeNameCharacter(c)) c = '_';
  // No name may climb out of the folder or hide itself.
  if (name.empty() || name.front() == '.') name.insert(0, "_");
  return folder + "/" + name + ".prn";
}

std::unique_ptr<RawPrintJob> StartRawPrintJob(const std::string& printer,
                                              const std::string& documentName) {
  if (!SinkFolder().empty()) return StartSinkJob(printer);
  if (const auto port = ParallelPortNumber(printer))
    if (auto job = StartPortJob(*port)) return job;
  return StartCupsJob(printer, documentName);
}

}  // namespace velto::win
