#pragma once
// frmJobVideo: the window of a Video CD job, a list lvwVList of up to 32
// MPEG-1 files. Each file is examined by the utility library's MPEG analysis
// when it is added: files that are no Video CD stream are refused, and the
// others keep the size of their future track and their playing time. The
// track files are made when the job starts; the window only keeps the list.

#include <cstdint>
#include <string>

#include "TrackListJobWindow.h"

namespace velto {

// The track list's columns.
enum VideoListColumn {
  kVideoColumnTrack = 0,
  kVideoColumnType,
  kVideoColumnLength,
  kVideoColumnSize
};

class frmJobVideo : public TrackListJobWindow {
  Q_OBJECT

public:
  explicit frmJobVideo(int slot, QWidget* parent = nullptr);

  std::int32_t UpdateTrackList(int first, int last) override;
  void AddTracks(int position, const std::string& list, int count) override;

  void Command_Add() override;
  void Command_AddFinder() override;

  QTreeWidget* lvwVList() const { return List(); }

protected:
  std::string RefusedNameText(const std::string& path) const override;
};

// The question when a file is no Video CD stream (or cannot be opened).
std::string NotVideoCdText(const std::string& path);
// The size in sectors a Video CD of the job's tracks takes: the template's
// track, each track after its pregap, and the empty sectors that end the disc.
std::int32_t VideoCdDiscSectors(std::int32_t templateSectors, std::int32_t trackSectors,
                                int trackCount);

}  // namespace velto
