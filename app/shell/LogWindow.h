#pragma once
// The log window: a tool window over the main window that shows the
// activity log in its list, with menus to save, copy, clear and add a note.
// Its members are the names the rest of the program calls (LogAdd, LogSave,
// ...); the rules themselves live in ActivityLog.

#include <QDialog>
#include <QMainWindow>

#include <functional>
#include <string>

#include "ActivityLog.h"
#include "AppSettings.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace velto {

// Where the log window goes, in pixels: the stored place (twips), unless its
// left lies beyond the screen or its top too low on it (which includes a
// place never stored); the window then takes 540 x 310 pixels in the middle
// of the work area.
QRect LogWindowGeometry(const WindowPlace& place, const QRect& screen, const QRect& workArea);
// The window's place (pixels) as stored (twips).
WindowPlace LogWindowPlaceOf(const QRect& geometry);

class frmLog : public QMainWindow {
  Q_OBJECT

public:
  explicit frmLog(ActivityLog& log, QWidget* parent = nullptr);

  // Settings the window follows: grid lines and whole-row selection, the
  // size limit, and its place.
  void SetGridLines(bool on);
  void SetLogLimit(int logLimit) { log_.SetLimit(logLimit); }
  void PlaceWindow(const WindowPlace& place);
  // The main window's show-log command, which closing by the user runs
  // instead of closing (it hides the window).
  void SetShowLogCommand(std::function<void()> command) { showLogCommand_ = std::move(command); }

  void LogAdd(int job, int messageCode, const std::string& message);
  void LogLoad(const std::string& logFilename);
  void LogSave(const std::string& logFilename);
  void LogCopy();
  void LogSaveAs();
  void LogNote();
  // Asks, then empties the list; the file keeps the old entries until the next save.
  void LogClear();

  // At the end of the program: saves the log to its file, closes the window
  // and gives its place for the settings. The caller then gives the focus
  // back to the main window (unless the wizard is active).
  WindowPlace Unload();

  ActivityLog& Log() { return log_; }
  QTableView* lvwLog = nullptr;
  QMenu* mnuLog = nullptr;
  QMenu* mnuEdit = nullptr;
  QAction* mnuNote = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildMenus();
  void BuildList();
  void ShowEntry(int row);
  void ListSelectionChanged();

  ActivityLog& log_;
  std::function<void()> showLogCommand_;
  bool unloading_ = false;
};

// The user's note for the log: a multi-line text; OK stays disabled while it
// is empty.
class frmLogNote : public QDialog {
  Q_OBJECT

public:
  explicit frmLogNote(QWidget* owner = nullptr);
  // The note typed, empty when the dialog was cancelled.
  std::string Note() const;

  QLabel* lblNote = nullptr;
  QPlainTextEdit* txtNote = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  bool accepted_ = false;
};

// The caption of the note's label; the logged note begins with it.
inline constexpr char kNoteLabelCaption[] = "Gebruikers&notitie:";

// Asks the user for a note (through the question seam); empty when cancelled.
std::string AskLogNote(QWidget* owner);

}  // namespace velto
