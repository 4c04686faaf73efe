#pragma once
// New discs for the bench: blanks of any media, and written sample discs
// whose sectors hold known data (a small ISO 9660 file system on data
// tracks, a tone pattern on audio tracks) so that copies can be compared.

#include <cstdint>
#include <string>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

class Bench;

std::string NewDiscId(BenchState& state);

// A blank disc on the shelf; capacity 0 = the media's standard capacity,
// media code -1 = the bench's usual code for that media. Returns its id.
std::string AddBlank(BenchState& state, int media, int capacity = 0, int mediaCode = -1);

struct SampleSpec {
  // "data-cd", "data-dvd", "audio-cd", "appendable-cd", "appendable-dvd"
  std::string kind = "data-cd";
  int sectors = 0;                // data track length; 0 = the kind's default
  std::vector<int> trackLengths;  // audio track lengths; empty = the kind's default
  int media = 0;                  // media type; 0 = the kind's default
  std::string volumeId;           // data tracks; empty = "VELTO_SAMPLE"
  std::string title;
  // Audio CDs: the disc's UPC (13 digits, empty = none), an ISRC on every
  // track, and CD-Text (a title and performer for the disc, a title, a
  // performer and a composer for each track).
  std::string upc;
  bool isrc = false;
  bool cdText = false;
};

// The texts a sample audio CD carries: the disc's, then its tracks'.
std::string SampleIsrc(int track);

const std::vector<std::string>& SampleKinds();

// A new disc whose sector data is written before the bench's state is
// locked, in a folder of its own beside the discs' folders (the lock is held
// only while state is read or written): RegisterDisc then gives it its id
// and serial under the lock, moves its folder in place and puts it on the
// shelf. A prepared disc never registered takes its folder with it.
class PreparedDisc {
public:
  PreparedDisc() = default;
  ~PreparedDisc();
  PreparedDisc(const PreparedDisc&) = delete;
  PreparedDisc& operator=(const PreparedDisc&) = delete;

  Disc disc;           // its id and serial are given when it is registered
  std::string folder;  // its track files; empty once registered
};

bool PrepareSample(const Bench& bench, const SampleSpec& spec, PreparedDisc& prepared,
                   std::string* error = nullptr);
bool PrepareIsoDisc(const Bench& bench, const std::string& isoPath, int media, bool appendable,
                    PreparedDisc& prepared, std::string* error = nullptr);
// Its id, or "" with the reason when its folder cannot be moved in place.
std::string RegisterDisc(const Bench& bench, BenchState& state, PreparedDisc& prepared,
                         std::string* error = nullptr);

// A written sample disc on the shelf with its sector data in the bench
// folder, prepared and registered at once (the caller holds the lock). Returns its id, or "" with the reason when the kind is unknown or
// the data cannot be written.
std::string AddSample(const Bench& bench, BenchState& state, const SampleSpec& spec,
                      std::string* error = nullptr);

// A written data disc on the shelf whose one data track holds the bytes of
// an ISO 9660 image file (its last sector padded with zeros): a closed
// pressed disc, or with `appendable` a recordable one that takes more
// sessions. Media 0 = the smallest that holds the image. Returns its id, or
// "" with the reason when the file cannot be read or copied.
std::string AddIsoDisc(const Bench& bench, BenchState& state, const std::string& isoPath, int media,
                       bool appendable, std::string* error = nullptr);

// The content of sector `sector` (counted from 0) of a sample data track of
// `total` sectors: an ISO 9660 volume whose one file fills the track.
void SampleDataSector(int sector, int total, const std::string& volumeId, std::uint8_t* out2048);
// The content of sector `sector` of sample audio track `track`.
void SampleAudioSector(int track, int sector, std::uint8_t* out2352);

// A serial number for a newly written disc.
std::uint32_t NewDiscSerial(BenchState& state);

}  // namespace velto::bench
