#pragma once
// The frame of the job windows whose job is a list of tracks (audio CDs and
// Video CDs): the track list with a grey end row that stands for the end of
// the disc, the drag hint, the status line and capacity bar over the status
// bar, and what the user does to the tracks that is the same for both kinds:
// adding from the file dialog and the clipboard, deleting, moving up and
// down, playing, and the keys and mouse of the list. The record is the master
// copy: the list is rebuilt from it after every change. Each kind adds its
// own tracks (AddTracks) and fills the rows (UpdateTrackList).

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "ListJobWindow.h"

class QLabel;
class QStatusBar;

namespace velto {

class CapacityBarBox;
struct TrackEntry;

class TrackListJobWindow : public ListJobWindow {
  Q_OBJECT

public:
  TrackListJobWindow(int slot, JobWindowTraits traits, const char* listName, const char* dragHint,
                     const QStringList& columns, QWidget* parent = nullptr);

  // Inserts up to `count` sources of the CR LF list before track `position`
  // (from 1; TrackCount + 1 appends).
  virtual void AddTracks(int position, const std::string& list, int count) = 0;

  void Command_Paste() override;
  void Command_Delete() override;
  void Command_DeleteAll() override;
  void Command_Up() override;
  void Command_Down() override;
  void Command_Play() override;
  void Command_Refresh() override;

  QLabel* pctDragHere() const { return pctDragHere_; }
  CapacityBarBox* pctUsed() const { return pctUsed_; }
  // The selected tracks (from 1), in order.
  std::vector<int> SelectedTracks() const;

protected:
  void LoadKindControls() override;
  void MoveKindControls(int deltaTwips) override;
  void LayoutKindControls() override;
  int ReservedBelowTwips() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // What UpdateTrackList does for every kind: the list holds a row per
  // track and the end row (the track count, clamped, is given back); a
  // row's first cell shows the track's number and source; a missing
  // source's row shows the missing mark and empty cells.
  int MatchRowsToTracks();
  // The row's first cell (when shown); false when the track's source is
  // missing, and then (when shown) the missing mark.
  bool ShowTrackSource(QTreeWidgetItem* row, int track, const TrackEntry& entry, bool shown);
  // Whether the track's source can be recorded from.
  virtual bool SourcePresent(const TrackEntry& entry) const;
  // What UpdateTrackList ends with: the grey end row after `count` tracks,
  // and the status line ("n track(s) - Totale lengte: total"), the drag hint
  // and the capacity bar of `sectors`.
  void ShowEndRow(int count);
  void ShowTotal(int count, std::int32_t sectors, const std::string& total);
  // A track may move from one place to the other (from 1); a refusal tells why.
  virtual bool TrackMayMove(int from, int to) { return true; }
  // The refusal of a file name that cannot stand in a CR LF list.
  virtual std::string RefusedNameText(const std::string& path) const = 0;
  // Room for a new, empty track at the position (from 1): the tracks from
  // there move one place on and the count grows. The caller checked the room.
  TrackEntry& InsertTrack(int position);
  // The CR LF list of the paths and their count; refused names are left out.
  std::string SourceList(const std::vector<std::string>& paths, int& count);

  bool StillOpen() const;
  int InsertPosition() const;
  // The multi-select file dialog, then the chosen files added at the insert position.
  void AddFromDialog(const char* title, const char* filter);
  // Adds the paths at the insert position with the busy text meanwhile.
  void AddPaths(const std::vector<std::string>& paths);
  // The file finder in its multi-selection mode for files of the kind
  // (kFindAudio, kFindVideo), then the chosen files added.
  void AddFromFinder(int kind);
  void AfterChange(int first, int last);
  void SelectRow(int row);
  // The row's picture by its key ("00I" a missing source, "" none).
  static void SetTrackPicture(QTreeWidgetItem* row, const std::string& key);

private:
  void MoveTrack(int from, int to);
  // Files dropped onto the list, at most 101 names, added after the drop
  // ends.
  void AddDroppedFiles(std::vector<std::string> names);

  int columns_ = 0;
  QLabel* pctDragHere_ = nullptr;
  QStatusBar* sbrJob_ = nullptr;
  CapacityBarBox* pctUsed_ = nullptr;
};

// A two-digit track number ("07").
std::string TwoDigits(int number);
// Cuts the first line off a CR LF list.
std::string PopSource(std::string& list);

}  // namespace velto
