#pragma once
// frmJobData: the window of a data job. Besides the frame it holds the
// volume label and the multisession choice, the entry list lvwDList (one
// row per line of the record's entry list, keyed by its line number), the
// drag hint and, over the status bar, the status line and capacity bar.
//
// Entries come from the file dialog, the folder browser, the clipboard's
// file list, drops on the list and the wizard; the rules for turning paths
// into entries, counting them and moving them are DataEntries.h's. While
// the job is queued or running nothing here changes the job.

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataEntries.h"
#include "JobWindowBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace velto {

class CapacityBarBox;

// What the data window needs of parts built beside it; an empty member is
// skipped.
struct DataJobHost {
  // Opens the file-system verifier (frmFileVerify) for the job's slot.
  std::function<void(int slot)> showFileVerify;
  // The wizard's copy of the entry list and its status line while the
  // wizard is up.
  std::function<QTreeWidget*()> wizardEntryList;
  std::function<QLabel*()> wizardDataStatus;
};
DataJobHost& DataJobServices();

// The entry list's columns.
enum DataListColumn {
  kColumnDiscPath = 0,
  kColumnSource,
  kColumnFolders,
  kColumnFiles,
  kColumnSize,
  kDataListColumns
};
// Row data: the key (line number), the picture number, the size in KB (the
// row's tag) and the counts.
constexpr int kEntryKeyRole = Qt::UserRole + 10;
constexpr int kEntryIconRole = Qt::UserRole + 11;
constexpr int kEntrySizeRole = Qt::UserRole + 12;
constexpr int kEntryFoldersRole = Qt::UserRole + 13;
constexpr int kEntryFilesRole = Qt::UserRole + 14;
// The row's pictures.
constexpr int kEntryIconMissing = 1;
constexpr int kEntryIconFolder = 2;
constexpr int kEntryIconFile = 3;
constexpr int kEntryIconDvdFolder = 4;

// The local files of the clipboard's file list, in order; empty when it
// holds none.
std::vector<std::string> GetClipboardFiles();
// The clipboard's files for a paste; when it holds none the user is told
// how to copy some there, and none are given.
std::vector<std::string> ClipboardFilesToPaste();

class frmJobData : public JobWindowBase {
  Q_OBJECT

public:
  explicit frmJobData(int slot, QWidget* parent = nullptr);

  QTreeView* EntryListView() override { return lvwDList_; }

  // The list routines of Start, the wizard and the image builder.
  bool UpdateEntriesList(const std::string& entryList, int index, bool add) override;
  void UpdateEntriesTotal() override;
  // The wizard's way in: the paths as CR LF lines (the count only informs).
  void AddEntries(const std::string& paths, int count);
  // Adds the paths as one batch: drops, the dialogs and the wizard.
  void AddPaths(const std::vector<std::string>& paths);

  void Command_Paste() override;
  void Command_AddFolder() override;
  void Command_Add() override;
  void Command_Delete() override;
  void Command_DeleteAll() override;
  void Command_Modify() override;
  void Command_Properties() override;
  void Command_FileVerify() override;
  void Command_CheckNames() override;
  void Command_Options() override;
  void Command_Refresh() override;

  QTreeWidget* lvwDList() const { return lvwDList_; }
  QLineEdit* txtVolume() const { return txtVolume_; }
  QPushButton* btnNow() const { return btnNow_; }
  QPushButton* btnDateTimeDefault() const { return btnDateTimeDefault_; }
  QComboBox* cmbMultiSession() const { return cmbMultiSession_; }
  QLabel* pctDragHere() const { return pctDragHere_; }
  CapacityBarBox* pctUsed() const { return pctUsed_; }
  // The row of a line number; nullptr when none has it.
  QTreeWidgetItem* RowOfKey(int key) const;
  // The list's sort: a click on a column's header sorts by it, a second
  // click the other way round.
  void lvwDList_ColumnClick(int column);

protected:
  void LoadKindControls() override;
  void MoveKindControls(int deltaTwips) override;
  void EnableKindControls(bool enable) override;
  void LayoutKindControls() override;
  int ReservedBelowTwips() const override;

private:
  // The drop hint's width: its design's, or what its text needs.
  int DropHintWidthTwips() const;
  void BuildControls();
  void BuildEntryList();
  void LoadEntries();
  void txtVolume_Change();
  void cmbMultiSession_Click();
  void SetVolumeLabel(const std::string& label);

  // The window is still the slot's, after something let messages run.
  bool StillOpen() const;
  // The list may change now: the job is editable and no walk is under way.
  bool CanEdit() const;
  void ClearTotals();
  void RebuildList();
  void FinishListChange();
  // Writes one row for the line; false when its source is missing.
  bool WriteRow(QTreeWidget* list, QTreeWidgetItem* row, int key, const DataEntry& entry);
  void AddToTotals(const FolderMeasure& measure);
  void SubtractRow(const QTreeWidgetItem* row);
  std::vector<QTreeWidgetItem*> SelectedRows() const;
  std::optional<std::string> AskDestination(const PathCandidate& candidate);
  void TellRefused(const std::vector<std::string>& names);
  void SelectAfterDelete(int row);
  void SortAgain();

  QLabel* lblVolumeString_ = nullptr;
  QLineEdit* txtVolume_ = nullptr;
  QPushButton* btnNow_ = nullptr;
  QPushButton* btnDateTimeDefault_ = nullptr;
  QLabel* cmbMultiSessionString_ = nullptr;
  QComboBox* cmbMultiSession_ = nullptr;
  QTreeWidget* lvwDList_ = nullptr;
  QLabel* pctDragHere_ = nullptr;
  QStatusBar* sbrJob_ = nullptr;
  CapacityBarBox* pctUsed_ = nullptr;

  // A walk over the entries is under way (it lets messages through).
  bool walking_ = false;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace velto
