#pragma once
// frmJobAudio: the window of an audio job. Besides the frame it holds the
// track list lvwAList (one row per track, then a grey end row that stands
// for the end of the disc), the drag hint, and over the status bar the
// status line and capacity bar. The record is the master copy: the list is
// rebuilt from it after every change.

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "ListJobWindow.h"

class QLabel;
class QStatusBar;

namespace velto {

class CapacityBarBox;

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

class frmJobAudio : public ListJobWindow {
  Q_OBJECT

public:
  explicit frmJobAudio(int slot, QWidget* parent = nullptr);

  std::int32_t UpdateTrackList(int first, int last) override;
  // Inserts up to `count` sources of the CR LF list before track `position`
  // (from 1; TrackCount + 1 appends).
  void AddTracks(int position, const std::string& list, int count);

  void Command_Add() override;
  void Command_AddFromCD() override;
  void Command_Paste() override;
  void Command_Delete() override;
  void Command_DeleteAll() override;
  void Command_Up() override;
  void Command_Down() override;
  void Command_Play() override;
  void Command_Pregap() override;
  void Command_Options() override;
  void Command_CDText() override;
  void Command_Refresh() override;

  QTreeWidget* lvwAList() const { return List(); }
  QLabel* pctDragHere() const { return pctDragHere_; }
  CapacityBarBox* pctUsed() const { return pctUsed_; }
  // The selected tracks (from 1), in order.
  std::vector<int> SelectedTracks() const;

protected:
  std::int32_t SpeedAtLoad() const override;
  void LoadKindControls() override;
  void MoveKindControls(int deltaTwips) override;
  void LayoutKindControls() override;
  int ReservedBelowTwips() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool StillOpen() const;
  int InsertPosition() const;
  void AddFromDialog(const char* title, const char* filter);
  void AfterChange(int first, int last);
  void SelectRow(int row);
  void MoveTrack(int from, int to);
  void OnListMouse(QEvent* event);
  void ShowListMenu();
  bool MainActionEnabled(const char* name) const;

  QLabel* pctDragHere_ = nullptr;
  QStatusBar* sbrJob_ = nullptr;
  CapacityBarBox* pctUsed_ = nullptr;
};

}  // namespace velto
