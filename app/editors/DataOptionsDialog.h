#pragma once
// frmDataOptions: the recording options of one data job: the pre-mastering
// cache, the file dates, the multisession replace rule, record type, mode
// and file system for CD, DDCD and DVD/BD, and the three descriptive texts
// of the volume. OK stores every control's value in the job's record (also
// those of frames hidden for want of such recorders) and the dialog's
// result is 1; Annuleren leaves the record as it was, except the two
// corrections made while opening.
//
// The lists and the mapping between record and controls are plain
// functions; the dialog only shows them.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velto {

struct JobRecord;

// The longest publisher, preparer and application id.
constexpr int kVolumeTextMaxLength = 128;

struct CacheChoice {
  std::string text;
  std::int32_t bytes = 0;  // 0 none, -1 all files
};
// The cache list in order: none, 1 KB to 512 KB, all files.
const std::vector<CacheChoice>& CacheChoices();
// The entry a threshold selects: none for 0, all for -1, else the largest
// step not above the value (a value between steps takes the step below).
int CacheIndexFor(std::int32_t threshold);

const std::vector<std::string>& FileDateTexts();
const std::vector<std::string>& DataRecordTypeTexts();
const std::vector<std::string>& DataModeTexts();
// The six file systems, in the order of their codes 0..5.
const std::vector<std::string>& FileSystemTexts();
// DDCD records track at once only; DVD and BD take the two UDF systems only.
constexpr int kDdcdRecordTypes = 2;
constexpr std::int32_t kFirstDvdFileSystem = 4;

// The dialog's controls as indexes and texts.
struct DataOptionsChoice {
  int cache = 0;
  int fileDates = 0;
  bool replaceIfNewer = false;
  int cdRecordType = 0;
  int cdMode = 0;
  int cdFileSystem = 0;
  int ddcdRecordType = 0;
  int ddcdFileSystem = 0;
  int dvdRecordType = 0;
  int dvdFileSystem = 0;
  std::string publisher;
  std::string preparer;
  std::string applicationId;
};

// What the dialog shows for the record. A DDCD record type of 0 or less
// becomes 1 and a DVD file system below 4 becomes 4 in the record itself;
// any other value the lists do not hold shows the job default's entry.
DataOptionsChoice OpenDataOptions(JobRecord& record);
// OK: every value into the record; texts cut to their longest length.
void StoreDataOptions(const DataOptionsChoice& choice, JobRecord& record);

// Which of the DDCD and DVD/BD frames the recorders of this computer call for.
struct DataOptionFrames {
  bool ddcd = false;
  bool dvd = false;
};
DataOptionFrames DataOptionFramesFor(int ddcdRecorders, int dvdRecorders);

class frmDataOptions : public QDialog {
  Q_OBJECT

public:
  explicit frmDataOptions(int slot, QWidget* parent = nullptr);

  QComboBox* cmbCache = nullptr;
  QComboBox* cmbFileDates = nullptr;
  QCheckBox* chkLoadTrackMode = nullptr;
  QGroupBox* fraRecCD = nullptr;
  QComboBox* cmbRecTypeCD = nullptr;
  QComboBox* cmbModeCD = nullptr;
  QComboBox* cmbFSTypeCD = nullptr;
  QGroupBox* fraRecDDCD = nullptr;
  QComboBox* cmbRecTypeDDCD = nullptr;
  QComboBox* cmbModeDDCD = nullptr;
  QComboBox* cmbFSTypeDDCD = nullptr;
  QGroupBox* fraRecDVD = nullptr;
  QComboBox* cmbRecTypeDVD = nullptr;
  QComboBox* cmbFSTypeDVD = nullptr;
  QGroupBox* fraPVD = nullptr;
  QLineEdit* txtPublisher = nullptr;
  QLineEdit* txtDataPreparer = nullptr;
  QLineEdit* txtApplID = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdOK_Click();

private:
  void BuildControls();
  QGroupBox* BuildRecordFrame(const char* title, const char* name, QComboBox*& recordType,
                              QComboBox** mode, QComboBox*& fileSystem);
  QGroupBox* BuildVolumeFrame();
  void Show(const DataOptionsChoice& choice);
  DataOptionsChoice Choice() const;

  int slot_;
};

}  // namespace velto
