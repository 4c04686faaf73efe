/*
 * Decides whether a path is a source an audio job can take, and describes it in an AudioSource.
 * IdentifyAudioFile sends ".cda" names to IdentifyCdTrack, which asks the engine about the disc in
 * the drive, and has the engine inspect all other files. A refusal goes through Refuse, which
 * turns the user's answer into "skip this one" or "stop adding". DriveLetterPath has to run first
 * for a path in a mount folder, since IdentifyCdTrack reads the drive letter and track number from
 * fixed places in the text.
 */
#include "AudioSources.h"

#include <cctype>

#include "JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"
#include "platform/win/DriveRoots.h"

namespace velto {
namespace {

constexpr char kNoCdaTrack[] =
    "Het bestand '%1' is geen geldige CDA-audiotrack.%n%nHet is overgeslagen.";
constexpr char kNotRecognised[] =
    "Het bestand '%1' is niet herkend als acceptabel audiobestand. Een geldig audiobestand is een "
    "44,1-KHz, 16-bits, stereo Wave- of MP3-bestand of een Microsoft WMA-bestand als u de juiste "
    "ondersteuning hebt geïnstalleerd op uw systeem.%n%nHet bestand is overgeslagen.";

// Cancel is offered while more sources follow and gives -1; for the last source there is nothing
// left to stop, so the box has just OK and the result is 0.
int Refuse(const char* text, const std::string& path, bool isLast) {
  const int answer =
      ShowMessage(FormatText(text, path), MbIconInformation | (isLast ? MbOk : MbOkCancel));
  return answer == IdCancel ? -1 : 0;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Gives a pointer into the drive table, or null when no drive has this letter. The letter may be
// in either case.
const DriveInfo* DriveOfLetter(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  for (int drive = 0; drive < Drives().DriveCount(); ++drive)
    if (Drives()[drive].Letter == upper) return &Drives()[drive];
  return nullptr;
}

int IdentifyCdTrack(const std::string& path, bool isLast, AudioSource& source) {
  const DriveInfo* drive = path.empty() ? nullptr : DriveOfLetter(path[0]);
  // In "D:/Track07.cda" the digits stand at indexes 8 and 9, so "07" gives track 7. A shorter
  // path, or anything but two digits there, gives 0 and is refused below.
  const std::string digits = path.size() >= 10 ? path.substr(8, 2) : "";
  const int track = digits.size() == 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
                            std::isdigit(static_cast<unsigned char>(digits[1]))
                        ? std::stoi(digits)
                        : 0;
  qz::QzEngineClient* engine = JobEngine();
  if (!drive || track < 1 || track > 99 || !engine) return Refuse(kNoCdaTrack, path, isLast);
  const std::int32_t handle = engine->QzOpenHandle();
  std::int32_t serial = 0, session = 0, mode = -1, pregap = 0, start = 0, length = 0;
  // A failed disc query skips the track query and its error is passed on in info. The handle is
  // closed in both cases before the results are judged.
  const std::int32_t disc = engine->QzDiscInfo(handle, drive->UnitId, 0, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, &serial, nullptr, nullptr);
  const std::int32_t info =
      disc < 0 ? disc
               : engine->QzTrackInfo(handle, track - 1, &session, &mode, &pregap, &start, &length);
  engine->QzCloseHandle(handle);
  // The engine counts tracks from 0, hence track - 1 above. A mode other than 0 is refused here,
  // and mode starts at -1 so that an unfilled value does not pass.
  if (disc < 0 || info < 0 || mode != 0) return Refuse(kNoCdaTrack, path, isLast);
  source.description = "Track van audio-CD";
  source.kind = kTrackFromCd;
  source.track = track;
  source.start = start;
  source.length = length;
  // Keeps the same 32 bits without a sign, so the decimal text AddTracks stores has no minus: a
  // serial of -1 becomes 4294967295.
  source.discId = static_cast<std::uint32_t>(serial);
  return 1;
}

}  // namespace

std::string NotRecognisedText(const std::string& path) { return FormatText(kNotRecognised, path); }

std::string DriveLetterPath(const std::string& path) {
  for (int drive = 0; drive < Drives().DriveCount(); ++drive) {
    const DriveInfo& info = Drives()[drive];
    if (!info.HasLetter()) continue;
    const std::string root = DriveRootFolder(static_cast<char>(info.Letter));
    // rfind with position 0 tests whether the path begins with the root. If letter L had the root
    // "/media/cd/", then "/media/cd/Track07.cda" would become "L:/Track07.cda". The first drive
    // that matches wins.
    if (path.rfind(root, 0) == 0)
      return std::string(1, static_cast<char>(info.Letter)) + ":/" + path.substr(root.size());
  }
  return path;
}

int IdentifyAudioFile(const std::string& path, bool isLast, AudioSource& source) {
  // Clears what an earlier call may have left, so a field not set below reads as zero or empty.
  source = AudioSource{};
  const std::string extension = Lower(path.size() >= 4 ? path.substr(path.size() - 4) : path);
  if (extension == ".cda") return IdentifyCdTrack(path, isLast, source);
  std::int32_t format = 0, valid = 0, channels = 0, rate = 0, length = 0;
  // Without an engine, valid stays 0 and the file is refused as not recognised.
  if (qz::QzEngineClient* engine = JobEngine())
    engine->QzAudioFileInfo(path.c_str(), &format, &valid, &channels, &rate, &length);
  source.length = length;
  if (valid != 0 && format == QZ_AUDIO_WAVE) {
    source.description = "Wave 44,1 KHz 16-bits stereo";
    source.kind = kTrackWave;
    return 1;
  }
  // An MP3 file needs two channels and a rate of 22050 or 44100 Hz, so one at 48000 Hz or in mono
  // is refused. For Wave and WMA the engine's valid flag decides.
  if (valid != 0 && format == QZ_AUDIO_MP3 && (rate == 22050 || rate == 44100) && channels == 2) {
    source.description = "MP3-bestand";
    source.kind = kTrackMp3;
    return 1;
  }
  if (valid != 0 && format == QZ_AUDIO_WMA) {
    source.description = "Microsoft Audio";
    source.kind = kTrackWma;
    return 1;
  }
  return Refuse(kNotRecognised, path, isLast);
}

}  // namespace velto
