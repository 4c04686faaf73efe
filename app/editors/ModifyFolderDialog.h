#pragma once
// frmModifyFolder: where entries of a data job land on the disc. Mode 0
// changes the place of entries already in the list; mode 1 asks for the
// place of a path being added, and offers to stop asking from now on. The
// dialog gives back the destination (empty when cancelled) and the list of
// sources, which the user may correct when there is exactly one.
//
// Its rules are plain functions: the three proposals of the buttons and the
// check of OK, which corrects what it can and refuses what it cannot.

#include <QDialog>

#include <functional>
#include <string>
#include <string_view>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace velto {

constexpr int kModifyExistingEntries = 0;
constexpr int kModifyWhileAdding = 1;

// What the buttons propose for the first source, and which of them apply.
struct DestinationProposals {
  std::string root;
  std::string partial;
  std::string full;
  bool partialEnabled = false;
  bool fullEnabled = false;
};
DestinationProposals ProposeDestinations(std::string_view firstSource);

// The characters a place on the disc must not hold ("/" separates its folders).
inline constexpr std::string_view kForbiddenNameCharacters = "\\:*?\"<>|";

enum class DestinationRefusal {
  None,
  BadSource,      // the one source does not exist: the entries get the focus
  RefusedSource,  // the one source holds a character the list cannot keep
  BadCharacters,  // the destination holds a forbidden character
};

struct DestinationCheck {
  DestinationRefusal refusal = DestinationRefusal::None;
  std::string message;      // the refusal's message
  std::string destination;  // corrected
  std::string entries;      // corrected, CR LF lines
  bool corrected = false;   // something the user typed was changed
};

// What a path names on disk.
enum class PathOnDisk { Missing, File, Folder };
using PathProbe = std::function<PathOnDisk(const std::string& path)>;
// The probe of the real file system.
PathOnDisk ProbePath(const std::string& path);

// OK's check, with the probe that looks at the disk.
DestinationCheck CheckDestination(int count, std::string_view destination, std::string_view entries,
                                  const PathProbe& probe);

class frmModifyFolder : public QDialog {
  Q_OBJECT

public:
  // entries: the sources as CR LF lines.
  frmModifyFolder(int mode, int count, const std::string& destination, const std::string& entries,
                  QWidget* parent = nullptr);

  // After the dialog: the destination ("" when cancelled) and the sources.
  const std::string& Destination() const { return destination_; }
  const std::string& Entries() const { return entries_; }

  QPlainTextEdit* txtEntries = nullptr;
  QLineEdit* txtFolder = nullptr;
  QPushButton* btnRoot = nullptr;
  QPushButton* btnPartialPath = nullptr;
  QPushButton* btnFullPath = nullptr;
  QRadioButton* optNoAskPutRoot = nullptr;
  QRadioButton* optNoAskPutFullPath = nullptr;
  QRadioButton* optKeepAsking = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdOK_Click();

private:
  void BuildControls(int count);
  void LoadProposals(const std::string& entries);
  std::string EntriesText() const;

  int mode_;
  int count_;
  DestinationProposals proposals_;
  QFrame* separator_ = nullptr;
  QLabel* lblNote_ = nullptr;
  std::string destination_;
  std::string entries_;
};

}  // namespace velto
