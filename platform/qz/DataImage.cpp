#include "DataImage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <tuple>

#include "IsoNames.h"
#include "Operation.h"
#include "QzEngine.h"

namespace velto::qz {
namespace {

constexpr std::size_t kNameMax = 255;  // bytes of one Rock Ridge name
constexpr std::int64_t kHugeFile = std::int64_t{1} << 32;
// The ring between libisofs's writer and the recording: 8 MiB.
constexpr std::size_t kFifoBlocks = 4096;
constexpr int kWeightVideoTs = 1 << 20;

// Splits a disc path into its names; "/a//b/" is "/a/b". False for a path
// that does not begin with "/", or holds "." or ".." or an over-long name.
bool Normalise(const std::string& discPath, bool folder, std::string& out) {
  if (discPath.empty() || discPath[0] != '/') return false;
  if (!folder && discPath.back() == '/') return false;
  out.clear();
  for (std::size_t at = 1; at <= discPath.size();) {
    std::size_t end = discPath.find('/', at);
    if (end == std::string::npos) end = discPath.size();
    const std::string name = discPath.substr(at, end - at);
    if (name == "." || name == ".." || name.size() > kNameMax) return false;
    if (!name.empty()) out += "/" + name;
    at = end + 1;
  }
  if (out.empty()) {
    if (!folder) return false;
    out.push_back('/');
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

IsoNode* AsNode(IsoDir* dir) { return reinterpret_cast<IsoNode*>(dir); }

void ForEachChild(IsoDir* dir, const std::function<void(IsoNode*)>& visit) {
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(dir, &iter) < 0) return;
  IsoNode* node = nullptr;
  while (iso_dir_iter_next(iter, &node) == 1) visit(node);
  iso_dir_iter_free(iter);
}

// The volume's time as the 16 digits libisofs records without a time zone.
std::string VolumeTime(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S00", &utc);
  return text;
}

// The order of a DVD-Video's files on the disc: by title set, each with its
// information file first, then its video objects, then the backup.
std::tuple<int, int, std::string> DvdOrder(const std::string& name) {
  int set = 100;
  if (name.rfind("VIDEO_TS.", 0) == 0) set = 0;
  if (name.size() == 12 && name.rfind("VTS_", 0) == 0) set = std::atoi(name.substr(4, 2).c_str());
  const std::string type = name.size() > 3 ? name.substr(name.size() - 3) : "";
  const int rank = type == "IFO" ? 0 : type == "VOB" ? 1 : type == "BUP" ? 2 : 3;
  return {set, rank, name};
}

class ImageStream : public SourceStream {
public:
  ImageStream(burn_source* source, std::shared_ptr<DataImage> image,
              std::shared_ptr<SourceFailure> failure)
      : source_(source), image_(std::move(image)), failure_(std::move(failure)) {}

  ~ImageStream() override {
    // Stops libisofs's writer when the sectors were not all read, and waits for it.
    if (!ended_) source_->cancel(source_);
    source_->free_data(source_);
    std::free(source_);
    image_->EndMaking();
  }

  bool Read(std::uint8_t* buffer, std::size_t bytes) override {
    for (std::size_t done = 0; done < bytes;) {
      const int piece = static_cast<int>(std::min<std::size_t>(bytes - done, 1 << 30));
      const int got = source_->read_xt(source_, buffer + done, piece);
      if (got <= 0) {
        ended_ = true;
        return false;
      }
      done += static_cast<std::size_t>(got);
      read_ += got;
    }
    ended_ = read_ >= source_->get_size(source_);
    return true;
  }

  bool SourceFailed() const override { return failure_->failed; }

private:
  burn_source* source_;
  std::shared_ptr<DataImage> image_;
  std::shared_ptr<SourceFailure> failure_;
  off_t read_ = 0;
  bool ended_ = false;
};

void SetWriteOptions(IsoWriteOpts* opts, int writeMode, bool huge, std::int64_t mastering,
                     int start, bool appended) {
  const bool level1 = (writeMode & QZ_MODE_ISO_LEVEL1) != 0 &&
                      (writeMode & (QZ_MODE_ISO_LEVEL2 | QZ_MODE_LONG_NAMES)) == 0;
  // Files of 4 GB and more need level 3 (a file in several extents).
  iso_write_opts_set_iso_level(opts, huge ? 3 : level1 ? 1 : 2);
  // ISO level 2 as the disc's own names takes the characters DOS takes
  // (QzCheckIsoName lets no others through); lower case becomes upper case.
  const bool level2Only = (writeMode & (QZ_MODE_ISO_LEVEL1 | QZ_MODE_LONG_NAMES | QZ_MODE_JOLIET |
                                        QZ_MODE_UDF | QZ_MODE_ISO_LEVEL2)) == QZ_MODE_ISO_LEVEL2;
  iso_write_opts_set_allow_7bit_ascii(opts, level2Only ? 1 : 0);
  // Rock Ridge on every disc: it is how a Linux system reads the names back.
  iso_write_opts_set_rockridge(opts, 1);
  // Rock Ridge 1.10 records no inode numbers, which libisofs would give
  // anew each time: so every making of one tree gives the same bytes.
  iso_write_opts_set_rrip_version_1_10(opts, 1);
  // Joliet where the file system asks for it; UDF, which libisofs cannot
  // write, has its long names in Joliet.
  const bool joliet = (writeMode & (QZ_MODE_JOLIET | QZ_MODE_UDF)) != 0;
  iso_write_opts_set_joliet(opts, joliet ? 1 : 0);
  iso_write_opts_set_joliet_longer_paths(opts, joliet ? 1 : 0);
  iso_write_opts_set_joliet_long_names(opts, joliet ? 1 : 0);
  iso_write_opts_set_iso1999(opts, (writeMode & QZ_MODE_LONG_NAMES) != 0 ? 1 : 0);
  iso_write_opts_set_always_gmt(opts, 1);
  iso_write_opts_set_dir_rec_mtime(opts, 1 | 2 | 4);  // each item's own time in every tree
  std::string uuid = VolumeTime(mastering);
  iso_write_opts_set_pvd_times(opts, static_cast<time_t>(mastering), static_cast<time_t>(mastering),
                               0, 0, uuid.data());
  iso_write_opts_set_sort_files(opts, 1);
  iso_write_opts_set_fifo_size(opts, kFifoBlocks);
  iso_write_opts_set_ms_block(opts, static_cast<uint32_t>(start));
  iso_write_opts_set_appendable(opts, appended ? 1 : 0);
}

}  // namespace

DataImage::DataImage(int writeMode, std::int64_t masteringTime)
    : writeMode_(writeMode), masteringTime_(masteringTime) {
  bench::EnsureIsoLibrary();
  if (iso_image_new("VELTODVD", &image_) < 0) {
    image_ = nullptr;
    return;
  }
  Describe(AsNode(iso_image_get_root(image_)), QZ_ATTRIBUTE_FOLDER, 0, true);
}

DataImage::~DataImage() {
  if (image_) iso_image_unref(image_);
}

void DataImage::Describe(IsoNode* node, int attributes, std::int64_t time, bool folder) {
  const auto when = static_cast<time_t>(time != 0 ? time : masteringTime_);
  iso_node_set_mtime(node, when);
  iso_node_set_atime(node, when);
  iso_node_set_ctime(node, when);
  const bool readOnly = (attributes & QZ_ATTRIBUTE_READ_ONLY) != 0;
  iso_node_set_permissions(node, folder ? 0755 : readOnly ? 0444 : 0644);
  // libisofs cannot set the ISO 9660 hidden flag; a hidden item leaves the
  // names Windows shows and keeps those a POSIX system reads.
  const bool hidden = (attributes & QZ_ATTRIBUTE_HIDDEN) != 0;
  iso_node_set_hidden(node, hidden ? LIBISO_HIDE_ON_JOLIET | LIBISO_HIDE_ON_1999 : 0);
}

IsoNode* DataImage::Find(const std::string& path) {
  if (path == "/") return AsNode(iso_image_get_root(image_));
  const auto found = nodes_.find(path);
  if (found != nodes_.end()) return found->second;
  IsoNode* node = nullptr;
  // Only an imported tree holds items that were not added here.
  if (!imported_ || iso_tree_path_to_node(image_, path.c_str(), &node) != 1) return nullptr;
  nodes_[path] = node;
  return node;
}

IsoDir* DataImage::Folder(const std::string& path, int& error) {
  if (IsoNode* node = Find(path)) {
    if (iso_node_get_type(node) == LIBISO_DIR) return reinterpret_cast<IsoDir*>(node);
    error = QZ_ERR_ARGUMENT;  // a file is in the way
    return nullptr;
  }
  IsoDir* parent = Folder(ParentOf(path), error);
  if (!parent) return nullptr;
  IsoDir* dir = nullptr;
  if (iso_tree_add_new_dir(parent, NameOf(path).c_str(), &dir) < 0) {
    error = QZ_ERR_ARGUMENT;
    return nullptr;
  }
  Describe(AsNode(dir), QZ_ATTRIBUTE_FOLDER, 0, true);
  nodes_[path] = AsNode(dir);
  madeFolders_.insert(path);
  return dir;
}

int DataImage::Place(const Added& added) {
  if (!added.folder) return PlaceFile(added);
  int error = QZ_OK;
  IsoDir* dir = Folder(added.path, error);
  if (!dir) return error;
  // A folder made as a parent takes the attributes and time of its own add.
  if (madeFolders_.erase(added.path) != 0)
    Describe(AsNode(dir), added.attributes, added.time, true);
  return QZ_OK;
}

int DataImage::PlaceFile(const Added& added) {
  int error = QZ_OK;
  IsoDir* parent = Folder(ParentOf(added.path), error);
  if (!parent) return error;
  if (IsoNode* existing = Find(added.path)) {
    if (iso_node_get_type(existing) == LIBISO_DIR) return QZ_ERR_ARGUMENT;
    const auto time = sourceTimes_.find(added.path);
    const std::int64_t existingTime =
        time != sourceTimes_.end() ? time->second : iso_node_get_mtime(existing);
    if ((writeMode_ & QZ_MODE_REPLACE_NEWER) == 0 || added.sourceTime <= existingTime)
      return QZ_OK;  // the first one stays
    nodes_.erase(added.path);
    sourceTimes_.erase(added.path);
    iso_node_remove(existing);
  }
  IsoStream* stream = NewSourceFileStream(added.source, added.size, failure_);
  if (!stream) return QZ_ERR_FAILED;
  IsoFile* file = nullptr;
  if (iso_tree_add_new_file(parent, NameOf(added.path).c_str(), stream, &file) < 0) {
    iso_stream_unref(stream);
    return QZ_ERR_ARGUMENT;
  }
  Describe(reinterpret_cast<IsoNode*>(file), added.attributes, added.time, false);
  nodes_[added.path] = reinterpret_cast<IsoNode*>(file);
  sourceTimes_[added.path] = added.sourceTime;
  return QZ_OK;
}

int DataImage::AddFolder(const std::string& discPath, int attributes, std::int64_t time) {
  std::lock_guard lock(mutex_);
  if (making_ > 0) return QZ_ERR_HANDLE_BUSY;
  Added added;
  added.folder = true;
  if (!Normalise(discPath, true, added.path)) return QZ_ERR_ARGUMENT;
  added.attributes = attributes;
  added.time = time;
  const int result = Place(added);
  if (result >= 0) added_.push_back(std::move(added));
  return result;
}

int DataImage::AddFile(const std::string& discPath, const std::string& source, int attributes,
                       std::int64_t time) {
  std::lock_guard lock(mutex_);
  if (making_ > 0) return QZ_ERR_HANDLE_BUSY;
  Added added;
  if (!Normalise(discPath, false, added.path) || source.empty()) return QZ_ERR_ARGUMENT;
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return QZ_ERR_NO_FILE;
  if (!S_ISREG(info.st_mode)) return QZ_ERR_ARGUMENT;
  added.source = source;
  added.attributes = attributes;
  added.time = time;
  added.size = info.st_size;
  added.sourceTime = info.st_mtime;
  const int result = PlaceFile(added);
  if (result >= 0) added_.push_back(std::move(added));
  return result;
}

int DataImage::Import(const std::vector<bench::TrackData>& tracks, int startBlock,
                      int nextWritable) {
  std::lock_guard lock(mutex_);
  if (making_ > 0) return QZ_ERR_HANDLE_BUSY;
  IsoImage* fresh = nullptr;
  if (iso_image_new("VELTODVD", &fresh) < 0) return QZ_ERR_FAILED;
  // Into a new tree, so that a disc that cannot be read changes nothing.
  if (bench::ImportDiscIso(fresh, tracks, startBlock) < 0) {
    iso_image_unref(fresh);
    return QZ_ERR_BAD_IMAGE;
  }
  iso_image_unref(image_);
  image_ = fresh;
  nodes_.clear();
  sourceTimes_.clear();
  madeFolders_.clear();
  imported_ = true;
  importNext_ = nextWritable;
  for (const Added& added : added_) Place(added);
  return QZ_OK;
}

bool DataImage::HoldsHugeFile() {
  bool huge = false;
  std::function<void(IsoDir*)> look = [&](IsoDir* dir) {
    ForEachChild(dir, [&](IsoNode* node) {
      if (iso_node_get_type(node) == LIBISO_DIR) look(reinterpret_cast<IsoDir*>(node));
      if (iso_node_get_type(node) == LIBISO_FILE)
        huge = huge || iso_stream_get_size(iso_file_get_stream(reinterpret_cast<IsoFile*>(node))) >=
                           kHugeFile;
    });
  };
  look(iso_image_get_root(image_));
  return huge;
}

int DataImage::ArrangeVideoTs() {
  IsoNode* videoTs = Find("/VIDEO_TS");
  if (!videoTs || iso_node_get_type(videoTs) != LIBISO_DIR) return QZ_OK;
  std::vector<std::pair<std::tuple<int, int, std::string>, IsoNode*>> files;
  bool good = true;
  ForEachChild(reinterpret_cast<IsoDir*>(videoTs), [&](IsoNode* node) {
    const std::string name = iso_node_get_name(node);
    good = good && iso_node_get_type(node) == LIBISO_FILE && IsUpperCaseLevel1Name(name);
    files.emplace_back(DvdOrder(name), node);
  });
  const bool hasIfo = std::any_of(files.begin(), files.end(), [](const auto& file) {
    return std::get<2>(file.first) == "VIDEO_TS.IFO";
  });
  if (IsoNode* audioTs = Find("/AUDIO_TS"); audioTs && iso_node_get_type(audioTs) == LIBISO_DIR) {
    ForEachChild(reinterpret_cast<IsoDir*>(audioTs),
                 [&](IsoNode* node) { good = good && iso_node_get_type(node) == LIBISO_FILE; });
  }
  if (!good || !hasIfo) return QZ_ERR_DVD_LAYOUT;
  // Players expect the files first on the disc, in their order.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < files.size(); ++i)
    iso_node_set_sort_weight(files[i].second, kWeightVideoTs - static_cast<int>(i));
  return QZ_OK;
}

int DataImage::Make(int writeMode, const VolumeTexts& texts, bool recording, int start,
                    SourceTrack& track) {
  std::lock_guard lock(mutex_);
  if (making_ > 0) return QZ_ERR_HANDLE_BUSY;
  if ((writeMode & QZ_MODE_NO_VIDEO_TS) == 0) {
    const int layout = ArrangeVideoTs();
    if (layout < 0) return layout;
  }
  // An imported session's files stay where they are: the new session goes
  // right after them. A file gets a whole, stand-alone file system.
  const bool appended = imported_ && recording;
  const int first = appended ? importNext_ : recording ? start : 0;
  iso_image_set_volume_id(image_, texts.label.c_str());
  iso_image_set_publisher_id(image_, texts.publisher.c_str());
  iso_image_set_data_preparer_id(image_, texts.preparer.c_str());
  iso_image_set_application_id(image_, texts.applicationId.c_str());
  IsoWriteOpts* opts = nullptr;
  if (iso_write_opts_new(&opts, 0) < 0) return QZ_ERR_FAILED;
  SetWriteOptions(opts, writeMode, HoldsHugeFile(), masteringTime_, first, appended);
  failure_->failed = false;
  burn_source* source = nullptr;
  const int result = iso_image_create_burn_source(image_, opts, &source);
  iso_write_opts_free(opts);
  if (result < 0 || !source) return QZ_ERR_FAILED;
  ++making_;
  track.track.length = static_cast<int>(source->get_size(source) / 2048);
  track.track.sectorSize = 2048;
  track.track.kind = (writeMode & QZ_MODE_XA) != 0 ? bench::kTrackMode2 : bench::kTrackMode1;
  track.track.start = first;
  track.stream = std::make_shared<ImageStream>(source, shared_from_this(), failure_);
  return QZ_OK;
}

void DataImage::EndMaking() {
  std::lock_guard lock(mutex_);
  making_ = std::max(0, making_ - 1);
}

std::int64_t DataImage::FileSize(const std::string& discPath) {
  std::lock_guard lock(mutex_);
  std::string path;
  if (!Normalise(discPath, false, path)) return -1;
  IsoNode* node = Find(path);
  if (!node || iso_node_get_type(node) != LIBISO_FILE) return -1;
  return iso_stream_get_size(iso_file_get_stream(reinterpret_cast<IsoFile*>(node)));
}

void DataImage::RemoveScratchFiles() {
  for (const std::string& path : scratchFiles_) ::unlink(path.c_str());
  scratchFiles_.clear();
}

DataImages& DataImages::Instance() {
  static DataImages images;
  return images;
}

int DataImages::Add(std::shared_ptr<DataImage> image) {
  std::lock_guard lock(mutex_);
  const int handle = next_++;
  images_[handle] = std::move(image);
  return handle;
}

std::shared_ptr<DataImage> DataImages::Find(int handle) {
  std::lock_guard lock(mutex_);
  const auto found = images_.find(handle);
  return found == images_.end() ? nullptr : found->second;
}

bool DataImages::Close(int handle) {
  std::shared_ptr<DataImage> image;
  {
    std::lock_guard lock(mutex_);
    const auto found = images_.find(handle);
    if (found == images_.end()) return false;
    image = found->second;
    images_.erase(found);
  }
  image->RemoveScratchFiles();
  return true;
}

}  // namespace velto::qz
