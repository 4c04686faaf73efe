#pragma once
// A data image: the tree of folders and files of an ISO 9660 file system
// (with Joliet and Rock Ridge names), kept by libisofs and made into sectors
// when it is recorded or saved. Items are named by their disc paths ("/"
// separators, beginning with "/"); file contents stay in the source files
// until the image is made. Making the same tree twice gives the same bytes,
// so every pass of a recording (test, record, verify) works from the one
// tree without keeping its sectors anywhere.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SourceFiles.h"
#include "platform/bench/DiscIso.h"

namespace velto::qz {

struct SourceTrack;

// The volume's texts, as recorded in its descriptors.
struct VolumeTexts {
  std::string label, publisher, preparer, applicationId;
};

class DataImage : public std::enable_shared_from_this<DataImage> {
public:
  // masteringTime: seconds since 1970; items added with time 0 get it.
  DataImage(int writeMode, std::int64_t masteringTime);
  ~DataImage();
  DataImage(const DataImage&) = delete;
  DataImage& operator=(const DataImage&) = delete;

  bool Valid() const { return image_ != nullptr; }

  // The engine's results: 1 added (or kept, see AddFile), else an error.
  // A folder's missing parents are made with it; one that exists stays.
  int AddFolder(const std::string& discPath, int attributes, std::int64_t time);
  // A file whose disc path already names a file replaces it only when the
  // image's write mode asks for that (QZ_MODE_REPLACE_NEWER) and the new
  // source was written later than the first; otherwise the first stays and
  // the call succeeds.
  int AddFile(const std::string& discPath, const std::string& source, int attributes,
              std::int64_t time);
  // Reads the file system beginning at `startBlock` of a disc into the tree,
  // under what was added so far; a recording then appends its session at
  // `nextWritable` and the disc shows the files of both.
  int Import(const std::vector<bench::TrackData>& tracks, int startBlock, int nextWritable);

  // Starts making the image's sectors for a file system beginning at sector
  // `start` (a recording; an imported image always at its disc's next
  // writable sector) or, for a file, at sector 0. Fills the track's stream,
  // length, kind and start. -3 while the image is being made already, -1012
  // when a VIDEO_TS folder cannot get the DVD-Video layout.
  int Make(int writeMode, const VolumeTexts& texts, bool recording, int start, SourceTrack& track);

  // The size of the file at a disc path, -1 when there is none.
  std::int64_t FileSize(const std::string& discPath);

  void SetScratchFiles(std::vector<std::string> paths) { scratchFiles_ = std::move(paths); }
  void RemoveScratchFiles();

  // The stream of a finished or stopped making gives the image back.
  void EndMaking();

private:
  struct Added {
    bool folder = false;
    std::string path;  // normalised: "/a/b"
    std::string source;
    int attributes = 0;
    std::int64_t time = 0;
    std::int64_t size = 0;
    std::int64_t sourceTime = 0;
  };

  int Place(const Added& added);
  int PlaceFile(const Added& added);
  IsoNode* Find(const std::string& path);
  IsoDir* Folder(const std::string& path, int& error);
  void Describe(IsoNode* node, int attributes, std::int64_t time, bool folder);
  int ArrangeVideoTs();
  bool HoldsHugeFile();

  std::mutex mutex_;
  IsoImage* image_ = nullptr;
  int writeMode_;
  std::int64_t masteringTime_;
  std::shared_ptr<SourceFailure> failure_ = std::make_shared<SourceFailure>();
  int making_ = 0;
  bool imported_ = false;
  int importNext_ = 0;
  std::vector<Added> added_;                         // replayed over an imported tree
  std::unordered_map<std::string, IsoNode*> nodes_;  // what was added or looked up, by path
  std::unordered_map<std::string, std::int64_t> sourceTimes_;  // files added: their source's time
  std::unordered_set<std::string> madeFolders_;                // folders made only as parents
  std::vector<std::string> scratchFiles_;
};

// The process's data images by handle.
class DataImages {
public:
  static DataImages& Instance();
  int Add(std::shared_ptr<DataImage> image);
  std::shared_ptr<DataImage> Find(int handle);
  // Forgets the image and deletes its scratch files; a recording or save
  // still working from it finishes first.
  bool Close(int handle);

private:
  std::mutex mutex_;
  std::map<int, std::shared_ptr<DataImage>> images_;
  int next_ = 1;
};

}  // namespace velto::qz
