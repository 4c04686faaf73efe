/*
 * Keeps the log entries in one vector and presents them to Qt's views as a two-column table. Add
 * trims first and only then asks InsertionRow for a place, because trimming shifts selected_. Each
 * change to events_ is wrapped in the model's begin and end calls, which keeps attached views in
 * step. Load and Text pass entries through the log file's text format.
 */
#include "ActivityLog.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>

#include <cstdio>

#include "LogEventCodes.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"

namespace velto {
namespace {

enum Column { HeadColumn = 0, MessageColumn = 1, ColumnCount = 2 };

}  // namespace

std::string LogHead(int code) {
  if (code <= 0) return {};
  char number[16];
  // Code 7 gives "007"; a code of four digits is written in full.
  std::snprintf(number, sizeof number, "%03d", code);
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::Instance().NowMs());
  const QLocale locale;  // the program's locale (ChooseProgramLocale)
  const QString when = locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
                       locale.toString(now.time(), QLocale::ShortFormat);
  return std::string(" ") + number + " - " + when.toStdString();
}

ActivityLog::ActivityLog(QObject* parent) : QAbstractTableModel(parent) {}

void ActivityLog::Add(int job, int code, const std::string& message) {
  TrimToLimit();
  LogEvent event;
  event.head = LogHead(code);
  event.job = job;
  event.message = OneLineMessage(message);
  event.iconClass = IconClassOfCode(code);
  const int row = InsertionRow(code);
  beginInsertRows({}, row, row);
  events_.insert(events_.begin() + row, std::move(event));
  endInsertRows();
  selected_ = row;
  // Sent after selected_ is set, so a receiver that asks for Selected() gets the new row.
  emit EntryAdded(row);
}

// With a limit of 1000, an Add that finds 1001 entries removes 101 and leaves 900. The loop
// repeats because Load can push the log far past the limit, and the added 1 makes each pass remove
// something even for a limit below 10.
void ActivityLog::TrimToLimit() {
  // Trimming a tenth at a time keeps the list from being shifted on every entry.
  while (Count() > limit_) RemoveOldest(std::max(limit_, 0) / 10 + 1);
}

void ActivityLog::RemoveOldest(int count) {
  count = std::min(count, Count());
  if (count <= 0) return;
  beginRemoveRows({}, 0, count - 1);
  events_.erase(events_.begin(), events_.begin() + count);
  endRemoveRows();
  // The selection follows its entry: after 11 removals row 50 becomes 39, while a removed row 5
  // leaves nothing selected.
  selected_ = selected_ >= count ? selected_ - count : -1;
}

// As Add selects what it inserts, several notes in a row end up below one another in the order
// they were made.
int ActivityLog::InsertionRow(int code) const {
  if (code <= kLastAppendedLogCode) return Count();
  return selected_ >= 0 ? selected_ + 1 : 0;
}

int ActivityLog::Load(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return -1;
  ParsedLog parsed = ParseLogText(bytes);
  const int added = static_cast<int>(parsed.events.size());
  // Qt expects the last inserted row not to lie before the first, so an empty load must not
  // announce an insertion.
  if (added == 0) return 0;
  beginInsertRows({}, Count(), Count() + added - 1);
  events_.insert(events_.end(), std::make_move_iterator(parsed.events.begin()),
                 std::make_move_iterator(parsed.events.end()));
  endInsertRows();
  return added;
}

std::string ActivityLog::Text() const {
  std::string text;
  for (const LogEvent& event : events_) text += LogLine(event);
  return text;
}

bool ActivityLog::Save(const std::string& path) const { return WriteFileAtomically(path, Text()); }

void ActivityLog::Clear() {
  beginResetModel();
  events_.clear();
  selected_ = -1;
  endResetModel();
}

void ActivityLog::Select(int row) { selected_ = row >= 0 && row < Count() ? row : -1; }

// Rows have no children, so a valid parent reports none; otherwise a view could take the table for
// a tree.
int ActivityLog::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

int ActivityLog::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ActivityLog::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const LogEvent& event = At(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(index.column() == HeadColumn ? event.head : event.message);
    case Qt::DecorationRole:
      if (index.column() == HeadColumn && !icons_[event.iconClass].isNull())
        return QVariant::fromValue(icons_[event.iconClass]);
      return {};
    case Qt::ForegroundRole:
      if (auto colour = LogColourOfJob(event.job))
        return QVariant::fromValue(QColor::fromRgb(*colour));
      return {};
    case JobRole:
      return event.job;
    default:
      return {};
  }
}

QVariant ActivityLog::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case HeadColumn:
      return QStringLiteral("Gebeurtenissenlogboek");
    case MessageColumn:
      return QStringLiteral("Omschrijving");
    default:
      return {};
  }
}

}  // namespace velto
