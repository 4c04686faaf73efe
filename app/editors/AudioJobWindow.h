#pragma once
// frmJobAudio: the window of an audio job. Its track list lvwAList holds
// Wave, MP3 and WMA files, tracks of audio CDs and one ISO image as the data
// track of a mixed-mode disc; besides the list's common commands it sets the
// tracks' pregaps, the disc's options and its CD-Text.

#include <cstdint>
#include <string>

#include "TrackListJobWindow.h"

namespace velto {

// The track list's columns.
enum AudioListColumn {
  kColumnTrack = 0,
  kColumnType,
  kColumnPregap,
  kColumnStart,
  kColumnLength,
  kColumnIsrc,
  kAudioListColumns
};

class frmJobAudio : public TrackListJobWindow {
  Q_OBJECT

public:
  explicit frmJobAudio(int slot, QWidget* parent = nullptr);

  std::int32_t UpdateTrackList(int first, int last) override;
  void AddTracks(int position, const std::string& list, int count) override;

  void Command_Add() override;
  void Command_AddFromCD() override;
  void Command_AddFinder() override;
  void Command_Pregap() override;
  void Command_Options() override;
  void Command_CDText() override;

  QTreeWidget* lvwAList() const { return List(); }

protected:
  std::int32_t SpeedAtLoad() const override;
  bool TrackMayMove(int from, int to) override;
  std::string RefusedNameText(const std::string& path) const override;
  bool SourcePresent(const TrackEntry& entry) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void lblSpeed_DblClick(Qt::KeyboardModifiers keys);
};

}  // namespace velto
