#include "MountFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Bench.h"
#include "DiscIso.h"
#include "MountFileStore.h"
#include "common/AtomicFile.h"

namespace velto::bench {
namespace {

constexpr char kNothing[] = "-";
constexpr std::size_t kCopyBlock = 1 << 20;

char LetterOf(const Unit& unit) {
  const auto letter = static_cast<unsigned char>(unit.letter);
  return std::isalpha(letter) ? static_cast<char>(std::toupper(letter)) : ' ';
}

std::string MountRoot(const Bench& bench) { return bench.Folder() + "/mount"; }

std::string MarkerPath(const Bench& bench, char letter) {
  return MountRoot(bench) + "/." + std::string(1, letter) + ".disc";
}

bool BeginsWithAudio(const std::vector<Track>& tracks) {
  return !tracks.empty() && tracks.front().kind == kTrackAudio;
}

// The disc a unit shows: one in a closed tray that holds a data track or
// begins with audio.
const Disc* ShownDisc(const BenchState& state, const Unit& unit) {
  if (unit.tray.open || unit.tray.disc.empty()) return nullptr;
  const Disc* disc = FindDisc(state, unit.tray.disc);
  if (!disc || disc->damaged) return nullptr;
  if (BeginsWithAudio(disc->tracks)) return disc;
  for (const Track& track : disc->tracks) {
    if (HoldsUserData(track)) return disc;
  }
  return nullptr;
}

std::string KeyOf(const Disc* disc) {
  if (!disc) return kNothing;
  // Every recording writes new track files, so their names tell the disc's contents apart.
  std::string key = disc->id + "#" + std::to_string(disc->serial);
  for (const Track& track : disc->tracks)
    key +=
        "|" + track.file + ":" + std::to_string(track.start) + ":" + std::to_string(track.length);
  return key;
}

std::string ReadMarker(const Bench& bench, char letter) {
  std::string text;
  return ReadWholeFile(MarkerPath(bench, letter), text) ? text : std::string();
}

bool SafeName(const char* name) {
  const std::string text = name ? name : "";
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

void SetTimes(const std::string& path, IsoNode* node) {
  const timespec times[2] = {{iso_node_get_atime(node), 0}, {iso_node_get_mtime(node), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

const TrackData* TrackHolding(const std::vector<TrackData>& tracks, std::int64_t block,
                              std::int64_t blocks) {
  for (const TrackData& data : tracks) {
    const Track& track = data.track;
    if (track.sectorSize == 2048 && HoldsUserData(track) && block >= track.start &&
        block + blocks <= track.start + track.length)
      return &data;
  }
  return nullptr;
}

// Where the file's bytes lie in the track files; false when they are not
// all in plain 2048-byte tracks.
bool ExtentsOf(IsoFile* file, const std::vector<TrackData>& tracks,
               std::vector<FileExtent>& extents) {
  int count = 0;
  iso_file_section* sections = nullptr;
  if (iso_file_get_old_image_sections(file, &count, &sections, 0) < 0) return false;
  bool plain = true;
  for (int i = 0; i < count && plain; ++i) {
    const std::int64_t size = sections[i].size;
    const TrackData* data = TrackHolding(tracks, sections[i].block, (size + 2047) / 2048);
    plain = data != nullptr;
    if (plain)
      extents.push_back(
          {data->path, (static_cast<std::int64_t>(sections[i].block) - data->track.start) * 2048,
           size});
  }
  std::free(sections);
  return plain;
}

bool CopyStream(IsoFile* file, int out) {
  IsoStream* stream = iso_file_get_stream(file);
  if (!stream || iso_stream_open(stream) < 0) return false;
  std::vector<char> buffer(kCopyBlock);
  bool copied = true;
  for (;;) {
    const int got = iso_stream_read(stream, buffer.data(), buffer.size());
    if (got <= 0) {
      copied = got == 0;
      break;
    }
    if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
      copied = false;
      break;
    }
  }
  iso_stream_close(stream);
  return copied;
}

// A file in plain tracks is a link to the store's copy of its bytes; one
// the store cannot take is copied.
void ShowFile(IsoFile* file, const std::string& path, const std::vector<TrackData>& tracks,
              MountFileStore& store) {
  IsoNode* node = reinterpret_cast<IsoNode*>(file);
  std::vector<FileExtent> extents;
  const bool plain = ExtentsOf(file, tracks, extents);
  if (plain &&
      store.Link(extents, iso_node_get_atime(node), iso_node_get_mtime(node), path))
    return;
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (!plain || !CopyExtents(extents, out)) {
    // Extents in mode 2 tracks, or a copy that failed part-way: read through the file system.
    if (::ftruncate(out, 0) == 0 && ::lseek(out, 0, SEEK_SET) == 0) CopyStream(file, out);
  }
  ::close(out);
  SetTimes(path, node);
}

void CopyFolder(IsoDir* dir, const std::string& folder, const std::vector<TrackData>& tracks,
                MountFileStore& store) {
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(dir, &iter) < 0) return;
  IsoNode* node = nullptr;
  while (iso_dir_iter_next(iter, &node) == 1) {
    const char* name = iso_node_get_name(node);
    if (!SafeName(name)) continue;
    const std::string path = folder + "/" + name;
    // Only folders and files: a link on a disc could lead out of the mount folder.
    if (iso_node_get_type(node) == LIBISO_DIR) {
      if (::mkdir(path.c_str(), 0755) != 0) continue;
      CopyFolder(reinterpret_cast<IsoDir*>(node), path, tracks, store);
      SetTimes(path, node);
    } else if (iso_node_get_type(node) == LIBISO_FILE) {
      ShowFile(reinterpret_cast<IsoFile*>(node), path, tracks, store);
    }
  }
  iso_dir_iter_free(iter);
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Minutes, seconds and frames of a sector count, as a little-endian word (frame first).
std::uint32_t Msf(int sectors) {
  const int frames = sectors % 75, seconds = sectors / 75 % 60, minutes = sectors / 4500;
  return static_cast<std::uint32_t>(frames | seconds << 8 | minutes << 16);
}

// An audio CD shows one "TrackNN.cda" per audio track, the way a drive
// letter's root shows it: a 44-byte RIFF "CDDA" file with the track number,
// the disc identifier, and the track's start and length (as sectors, then as
// minutes, seconds and frames).
void WriteTrackFiles(const std::vector<TrackData>& tracks, std::uint32_t serial,
                     const std::string& folder) {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const Track& track = tracks[i].track;
    if (track.kind != kTrackAudio) continue;
    std::string data = "RIFF";
    PutLe(data, 36, 4);
    data += "CDDAfmt ";
    PutLe(data, 24, 4);
    PutLe(data, 1, 2);
    PutLe(data, static_cast<std::uint32_t>(i + 1), 2);
    PutLe(data, serial, 4);
    PutLe(data, static_cast<std::uint32_t>(track.start), 4);
    PutLe(data, static_cast<std::uint32_t>(track.length), 4);
    PutLe(data, Msf(track.start + 150), 4);
    PutLe(data, Msf(track.length), 4);
    char name[32];
    std::snprintf(name, sizeof name, "/Track%02d.cda", static_cast<int>(i + 1));
    WriteFileAtomically(folder + name, data);
  }
}

// The files of the newest session that holds a readable file system.
void FillFolder(const std::vector<TrackData>& tracks, const std::string& folder,
                MountFileStore& store) {
  EnsureIsoLibrary();
  for (const int start : IsoSessionStarts(tracks)) {
    IsoImage* image = nullptr;
    if (iso_image_new("mount", &image) < 0) return;
    const bool read = ImportDiscIso(image, tracks, start) >= 0;
    if (read) CopyFolder(iso_image_get_root(image), folder, tracks, store);
    iso_image_unref(image);
    if (read) return;
  }
}

// The wish of one letter from the state as saved now, with the disc's tracks.
std::string CurrentKey(const Bench& bench, char letter, std::vector<TrackData>& tracks,
                       std::uint32_t& serial) {
  std::string key = kNothing;
  tracks.clear();
  bench.Read([&](const BenchState& state) {
    for (const Unit& unit : state.units) {
      if (LetterOf(unit) != letter) continue;
      const Disc* disc = ShownDisc(state, unit);
      key = KeyOf(disc);
      if (disc) tracks = DiscTrackData(bench, *disc);
      if (disc) serial = disc->serial;
    }
  });
  return key;
}

void Replace(const Bench& bench, char letter) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const std::string root = MountRoot(bench);
  fs::create_directories(root, ignored);
  ScopedFileLock lock(root + "/." + std::string(1, letter));
  std::vector<TrackData> tracks;
  std::uint32_t serial = 0;
  const std::string key = CurrentKey(bench, letter, tracks, serial);
  const std::string target = root + "/" + std::string(1, letter);
  if (ReadMarker(bench, letter) == key && fs::is_directory(target, ignored)) return;
  const std::string fresh = root + "/." + std::string(1, letter) + ".new";
  const std::string old = root + "/." + std::string(1, letter) + ".old";
  fs::remove_all(fresh, ignored);
  fs::create_directories(fresh, ignored);
  std::vector<Track> plain;
  for (const TrackData& data : tracks) plain.push_back(data.track);
  MountFileStore store(root);
  if (BeginsWithAudio(plain))
    WriteTrackFiles(tracks, serial, fresh);
  else if (!tracks.empty())
    FillFolder(tracks, fresh, store);
  fs::remove_all(old, ignored);
  if (fs::exists(target, ignored)) fs::rename(target, old, ignored);
  fs::rename(fresh, target, ignored);
  fs::remove_all(old, ignored);
  store.Trim();
  // The marker need not outlive a crash of the machine: the folder's files
  // are not flushed either, and a marker lost makes the next call fill the
  // folder again. Saved under the letter's lock, over its last spare.
  WriteFileReusingSpare(MarkerPath(bench, letter), key, nullptr, false);
}

}  // namespace

std::string MountFolder(const std::string& benchFolder, char letter) {
  std::string folder = benchFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return folder + "/mount/" + std::string(1, upper) + "/";
}

std::vector<MountWish> MountWishes(const BenchState& state) {
  std::vector<MountWish> wishes;
  for (const Unit& unit : state.units) {
    const char letter = LetterOf(unit);
    if (letter != ' ') wishes.push_back({letter, KeyOf(ShownDisc(state, unit))});
  }
  return wishes;
}

void KeepMountFolders(const Bench& bench, const std::vector<MountWish>& wishes) {
  std::error_code ignored;
  for (const MountWish& wish : wishes) {
    const std::string target = MountRoot(bench) + "/" + std::string(1, wish.letter);
    if (ReadMarker(bench, wish.letter) == wish.key &&
        std::filesystem::is_directory(target, ignored))
      continue;
    Replace(bench, wish.letter);
  }
}

}  // namespace velto::bench
