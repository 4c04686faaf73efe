#pragma once
// How an audio job's sources are recognised: a Wave, MP3 or WMA file by
// what the engine finds in it, a track of an audio CD by the ".cda" file the
// drive's root folder shows for it ("D:/Track07.cda", or the same file in a
// drive's mount folder).

#include <cstdint>
#include <string>

namespace velto {

struct AudioSource {
  std::string description;
  std::int32_t kind = 0;
  int track = 0;  // of an audio CD
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::uint32_t discId = 0;
};

// 1 accepted, 0 refused after a message (skip it), -1 refused and the user
// chose to stop adding (Cancel, offered when it is not the last source).
int IdentifyAudioFile(const std::string& path, bool isLast, AudioSource& source);

// The refusal of a file that is no acceptable audio file.
std::string NotRecognisedText(const std::string& path);

// A path in a drive's mount folder as the drive letter's root ("L:/TrackNN.cda"); any other as is.
std::string DriveLetterPath(const std::string& path);

}  // namespace velto
