#pragma once
// The activity log: what every part of the program reports (start-up, jobs,
// rounds, recorder and engine errors, the end of the program, user notes),
// in order, with the rules for adding, trimming and placing entries. It is
// the model behind the log window's list and lives from start-up to the end
// of the program, whether the window is shown or not.

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <string>
#include <vector>

#include "LogFile.h"

namespace velto {

class ActivityLog : public QAbstractTableModel {
  Q_OBJECT

public:
  static constexpr int kDefaultLimit = 10000;
  // The job number of an entry, kept with it but not shown.
  static constexpr int JobRole = Qt::UserRole;

  explicit ActivityLog(QObject* parent = nullptr);

  // LogLimit of the settings (100, 500, 1000 or 10000).
  void SetLimit(int logLimit) { limit_ = logLimit; }
  int Limit() const { return limit_; }

  // Adds one entry. First, while the log holds more than the limit, the
  // oldest tenth of the limit (plus one) goes. An entry with a code up to
  // 400 is appended; above 400 (notes, engine errors) it goes in right
  // below the selected entry, or at the top. The new entry becomes the
  // selected one. Line breaks in the message become blanks.
  void Add(int job, int code, const std::string& message);

  // Appends the entries of a log file at the end (no limit applies). A
  // damaged line is skipped; a file that cannot be read adds nothing.
  // Returns the number of entries added, -1 when the file cannot be read.
  int Load(const std::string& path);
  // Writes every entry to path through a temporary file; false on failure,
  // the old file then stays as it was.
  bool Save(const std::string& path) const;
  // All entries in the file format.
  std::string Text() const;
  void Clear();

  int Count() const { return static_cast<int>(events_.size()); }
  const LogEvent& At(int row) const { return events_.at(static_cast<std::size_t>(row)); }
  // The selected entry, -1 when none is.
  int Selected() const { return selected_; }
  void Select(int row);

  // The pictures of the icon classes 1 to 4 (class 0 shows none).
  void SetIcons(std::array<QIcon, 5> icons) { icons_ = std::move(icons); }

  // The model of the list.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
  // An entry was added at row and selected; the list shows it.
  void EntryAdded(int row);

private:
  void TrimToLimit();
  void RemoveOldest(int count);
  int InsertionRow(int code) const;

  std::vector<LogEvent> events_;
  int limit_ = kDefaultLimit;
  int selected_ = -1;
  std::array<QIcon, 5> icons_;
};

// The head of an entry added now: " " + the code in three digits + " - " +
// the date, two blanks and the time in the user's short formats; empty for
// a code of 0 or less.
std::string LogHead(int code);

}  // namespace velto
