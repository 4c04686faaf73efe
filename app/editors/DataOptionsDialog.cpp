/*
 * Turns the data options of a job record into list positions and texts, shows them in a dialog and
 * writes them back on OK. The text lists come first, and their order carries meaning, since a
 * record's codes are list positions with a fixed shift per field. OpenDataOptions makes a
 * DataOptionsChoice from the record, Show puts it on the controls, Choice reads them again and
 * StoreDataOptions undoes the shifts. The dialog keeps only the slot number and fetches the record
 * from Jobs() when opening and again on OK, so nothing reaches the record through the controls
 * before OK.
 */
#include "DataOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/engine/JobSlots.h"
#include "app/shell/DriveTable.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/JobRecord.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// The cache steps in KB; -1 caches every file.
constexpr std::int32_t kCacheStepsKB[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, -1};
// Stands for all files both in the KB steps and in the stored byte value, so it is passed on as it
// is and never multiplied by 1024.
constexpr std::int32_t kAllFiles = -1;

// The index of value - offset in a list of count entries; a value the list
// does not hold takes the entry of the job default.
int IndexWithin(std::int32_t value, std::int32_t offset, int count, std::int32_t defaultValue) {
  // The subtraction is done in 64 bits so that an extreme value in the record cannot overflow
  // before the range check. With offset 1 and four entries, 3 gives index 2, while 9 gives 8 and
  // falls through to the default.
  const std::int64_t index = static_cast<std::int64_t>(value) - offset;
  if (index >= 0 && index < count) return static_cast<int>(index);
  // The default is shifted by the same offset but not checked again, so the job defaults must
  // themselves lie within the lists.
  return static_cast<int>(defaultValue - offset);
}

// The cut is made on a QString and so counts UTF-16 units, not UTF-8 bytes, the same measure as
// the maximum length of the line edits. A text with accented letters can therefore take more than
// 128 bytes in the record.
std::string Limited(const std::string& text) {
  return QString::fromStdString(text).left(kVolumeTextMaxLength).toStdString();
}

int Count(const std::vector<std::string>& texts) { return static_cast<int>(texts.size()); }

// With first above 0 the combo's position 0 stands for texts[first], and whoever converts the
// index must add the same shift.
void Fill(QComboBox* combo, const std::vector<std::string>& texts, std::size_t first = 0) {
  for (std::size_t index = first; index < texts.size(); ++index)
    combo->addItem(QString::fromStdString(texts[index]));
}

}  // namespace

// Built once on the first call and kept for the life of the program, so the reference stays valid.
// CacheIndexFor relies on the order: no cache first, rising sizes, all files last.
const std::vector<CacheChoice>& CacheChoices() {
  static const std::vector<CacheChoice> choices = [] {
    std::vector<CacheChoice> list;
    for (const std::int32_t kilobytes : kCacheStepsKB) {
      if (kilobytes == 0) {
        list.push_back({"Geen cache", 0});
      } else if (kilobytes == kAllFiles) {
        list.push_back({"Alle bestanden in cache opnemen", kAllFiles});
      } else {
        // The label uses the step in KB, the stored value is in bytes: 512 becomes 524288.
        list.push_back(
            {FormatText("Cachebestanden kleiner dan %1", FormatKB(kilobytes)), 1024 * kilobytes});
      }
    }
    return list;
  }();
  return choices;
}

int CacheIndexFor(std::int32_t threshold) {
  const std::vector<CacheChoice>& choices = CacheChoices();
  if (threshold == kAllFiles) return static_cast<int>(choices.size()) - 1;
  int index = 0;
  // Runs over the sized steps only. The last entry must stay out because its -1 would pass the
  // comparison for any threshold from 0 up. For 3000, the steps 1024 and 2048 fit and 4096 does
  // not, so index 2 is returned; anything above 512 KB stays at index 10, and negative values
  // other than -1 stay at 0.
  for (int step = 1; step + 1 < static_cast<int>(choices.size()); ++step) {
    if (choices[step].bytes <= threshold) index = step;
  }
  return index;
}

// The position is the stored FileDates value. The file walk in DataScanner.cpp sends the file's
// own time for 0 and zero times for any other value.
const std::vector<std::string>& FileDateTexts() {
  static const std::vector<std::string> texts = {
      "Datum en tijd oorspronkelijk bestand",
      "Alle bestanden ingesteld op datum en tijd van mastering"};
  return texts;
}

// The position plus 1 is the code in the record. The two track-at-once entries must stay in front,
// because the DDCD list takes just the first kDdcdRecordTypes entries.
const std::vector<std::string>& DataRecordTypeTexts() {
  static const std::vector<std::string> texts = {
      "TAO (Track ineens), Afgesloten", "TAO (Track ineens), Niet afgesloten",
      "DAO (Schijf ineens), Afgesloten", "DAO (Schijf ineens), Niet afgesloten (Sessie ineens)"};
  return texts;
}

// Stored as position plus 1. The DDCD frame picks its only mode by position 1, so a reordering
// would change what it shows.
const std::vector<std::string>& DataModeTexts() {
  static const std::vector<std::string> texts = {"Mode1", "Mode2 XA"};
  return texts;
}

// The position is the stored code without a shift, and CheckNameForFileSystem picks its name rules
// by the same codes. The UDF systems must stay at the end, from kFirstDvdFileSystem on, for the
// DVD list to be cut out correctly.
const std::vector<std::string>& FileSystemTexts() {
  static const std::vector<std::string> texts = {
      "ISO-niveau 1 - Strikt 8+3 met uitsl. 'A-Z', '0-9', '_'-best.namen",
      "ISO-niveau 2 - Strikt 8+3 met willekeurige DOS-tekens (OEM) in bestandsnaam",
      "ISO-niv. 2 lang - Max. 212 tekens met willek. DOS-tekens (OEM) in naam",
      "MS Joliet - Max. 106 tekens in naam, met willek. ANSI-tekens, DOS-structuur",
      "UDF -  Max. 128 willek. tekens in naam, plus 8+3-structuur (Bridge)",
      "UDF met Joliet - Max. 106 willek. tekens, plus Joliet, 8+3-structuur (Bridge)"};
  return texts;
}

DataOptionsChoice OpenDataOptions(JobRecord& record) {
  // A fresh record supplies the fallback for codes that the lists do not hold.
  const JobRecord defaults;
  // These two corrections must come before the indexes are worked out. A DVD file system of 2 is
  // raised to 4 and shows the first UDF entry; without that it would give index -2 and fall back
  // to the default.
  if (record.DdcdRecordType <= 0) record.DdcdRecordType = 1;
  if (record.DvdFileSystem < kFirstDvdFileSystem) record.DvdFileSystem = kFirstDvdFileSystem;
  const int recordTypes = Count(DataRecordTypeTexts());
  const int fileSystems = Count(FileSystemTexts());
  DataOptionsChoice choice;
  choice.cache = CacheIndexFor(record.CacheThreshold);
  choice.fileDates = IndexWithin(record.FileDates, 0, Count(FileDateTexts()), defaults.FileDates);
  choice.replaceIfNewer = record.ReplaceIfNewer != 0;
  choice.cdRecordType = IndexWithin(record.CdRecordType, 1, recordTypes, defaults.CdRecordType);
  choice.cdMode = IndexWithin(record.CdMode, 1, Count(DataModeTexts()), defaults.CdMode);
  choice.cdFileSystem = IndexWithin(record.CdFileSystem, 0, fileSystems, defaults.CdFileSystem);
  // Only two entries count here: a record type of 3, valid for CD, gives index 2 and takes the
  // default's entry instead.
  choice.ddcdRecordType =
      IndexWithin(record.DdcdRecordType, 1, kDdcdRecordTypes, defaults.DdcdRecordType);
  choice.ddcdFileSystem =
      IndexWithin(record.DdcdFileSystem, 0, fileSystems, defaults.DdcdFileSystem);
  choice.dvdRecordType = IndexWithin(record.DvdRecordType, 1, recordTypes, defaults.DvdRecordType);
  // Two of the six file systems remain for DVD, so code 5 gives index 1 and code 6 gives index 2,
  // which is out of range and takes the default.
  choice.dvdFileSystem = IndexWithin(record.DvdFileSystem, kFirstDvdFileSystem,
                                     fileSystems - kFirstDvdFileSystem, defaults.DvdFileSystem);
  choice.publisher = Limited(record.Publisher);
  choice.preparer = Limited(record.DataPreparer);
  choice.applicationId = Limited(record.ApplicationId);
  return choice;
}

// The reverse of OpenDataOptions, with the same shifts added back. A cache threshold that lay
// between two steps is not kept: 3000 opens as the 2 KB entry and is stored as 2048.
void StoreDataOptions(const DataOptionsChoice& choice, JobRecord& record) {
  // The at() call throws for an index outside the list, such as the -1 of a combo box without a
  // selection.
  record.CacheThreshold = CacheChoices().at(static_cast<std::size_t>(choice.cache)).bytes;
  record.FileDates = choice.fileDates;
  record.ReplaceIfNewer = choice.replaceIfNewer ? 1 : 0;
  record.CdRecordType = choice.cdRecordType + 1;
  record.CdMode = choice.cdMode + 1;
  record.CdFileSystem = choice.cdFileSystem;
  record.DdcdRecordType = choice.ddcdRecordType + 1;
  record.DdcdFileSystem = choice.ddcdFileSystem;
  record.DvdRecordType = choice.dvdRecordType + 1;
  record.DvdFileSystem = choice.dvdFileSystem + kFirstDvdFileSystem;
  record.Publisher = Limited(choice.publisher);
  record.DataPreparer = Limited(choice.preparer);
  record.ApplicationId = Limited(choice.applicationId);
}

// Takes plain counts, so the rule needs no drive table; one recorder of a kind is enough to show
// its frame.
DataOptionFrames DataOptionFramesFor(int ddcdRecorders, int dvdRecorders) {
  return {ddcdRecorders > 0, dvdRecorders > 0};
}

// --- The dialog ---

frmDataOptions::frmDataOptions(int slot, QWidget* parent) : QDialog(parent), slot_(slot) {
  setObjectName("frmDataOptions");
  setWindowTitle("Opties voor gegevenstaken");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  BuildControls();
  ApplyUiFont(this);
  // Must follow BuildControls, as Show selects positions in lists that are already filled. If the
  // slot is not open, the controls keep their initial state.
  if (Jobs().IsOpen(slot_)) Show(OpenDataOptions(Jobs().Record(slot_)));
  // The frames of media no recorder here can write stay out of sight; the
  // layout closes the gaps they leave.
  const DataOptionFrames frames = DataOptionFramesFor(
      Drives().KindCount(KindDdcdRw), Drives().KindCount(KindDvdR) + Drives().KindCount(KindDvdRw));
  // The frames are hidden, not left out, so their combo boxes exist and hold the record's values
  // when Choice reads them on OK.
  fraRecDDCD->setVisible(frames.ddcd);
  fraRecDVD->setVisible(frames.dvd);
}

void frmDataOptions::BuildControls() {
  cmbCache = new QComboBox(this);
  cmbCache->setObjectName("cmbCache");
  for (const CacheChoice& choice : CacheChoices())
    cmbCache->addItem(QString::fromStdString(choice.text), choice.bytes);
  cmbFileDates = new QComboBox(this);
  cmbFileDates->setObjectName("cmbFileDates");
  Fill(cmbFileDates, FileDateTexts());
  chkLoadTrackMode = new QCheckBox(
      "&Bestaand bestand tijdens laden van track alleen vervangen als dit bestand nieuwer is",
      this);
  chkLoadTrackMode->setObjectName("chkLoadTrackMode");

  auto* general = new QFormLayout;
  general->addRow("&Cache voor pre-mastering:", cmbCache);
  general->addRow("Bestands&datums:", cmbFileDates);
  general->addRow(chkLoadTrackMode);

  // BuildRecordFrame creates the combo boxes and sets the member pointers, so each list can be
  // filled only after its frame is built.
  fraRecCD = BuildRecordFrame("CD", "fraRecCD", cmbRecTypeCD, &cmbModeCD, cmbFSTypeCD);
  Fill(cmbRecTypeCD, DataRecordTypeTexts());
  Fill(cmbModeCD, DataModeTexts());
  Fill(cmbFSTypeCD, FileSystemTexts());
  fraRecDDCD = BuildRecordFrame("DDCD", "fraRecDDCD", cmbRecTypeDDCD, &cmbModeDDCD, cmbFSTypeDDCD);
  for (int index = 0; index < kDdcdRecordTypes; ++index)
    cmbRecTypeDDCD->addItem(QString::fromStdString(DataRecordTypeTexts()[index]));
  // A DDCD is always recorded in Mode 2 XA.
  cmbModeDDCD->addItem(QString::fromStdString(DataModeTexts()[1]));
  cmbModeDDCD->setEnabled(false);
  Fill(cmbFSTypeDDCD, FileSystemTexts());
  // A null mode argument leaves out the mode row, and the DVD frame has no mode combo box.
  fraRecDVD = BuildRecordFrame("DVD / BD", "fraRecDVD", cmbRecTypeDVD, nullptr, cmbFSTypeDVD);
  Fill(cmbRecTypeDVD, DataRecordTypeTexts());
  Fill(cmbFSTypeDVD, FileSystemTexts(), kFirstDvdFileSystem);
  fraPVD = BuildVolumeFrame();
  // The pointers are copied into this table, so it must come after the three frames have been
  // built.
  const std::pair<QComboBox*, const char*> names[] = {
      {cmbRecTypeCD, "cmbRecTypeCD"},   {cmbModeCD, "cmbModeCD"},
      {cmbFSTypeCD, "cmbFSTypeCD"},     {cmbRecTypeDDCD, "cmbRecTypeDDCD"},
      {cmbModeDDCD, "cmbModeDDCD"},     {cmbFSTypeDDCD, "cmbFSTypeDDCD"},
      {cmbRecTypeDVD, "cmbRecTypeDVD"}, {cmbFSTypeDVD, "cmbFSTypeDVD"}};
  for (const auto& [combo, name] : names) combo->setObjectName(name);

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Annuleren", this);
  cmdCancel->setObjectName("cmdCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(general);
  for (QGroupBox* frame : {fraRecCD, fraRecDDCD, fraRecDVD, fraPVD}) layout->addWidget(frame);
  layout->addLayout(buttons);
  // Ties the dialog's size to the layout's size hint, so the window shrinks when the constructor
  // hides a frame.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Hands the new combo boxes back through its parameters, empty and without object names; the
// caller sees to both. The frame owns them as their parent.
QGroupBox* frmDataOptions::BuildRecordFrame(const char* title, const char* name,
                                            QComboBox*& recordType, QComboBox** mode,
                                            QComboBox*& fileSystem) {
  auto* frame = new QGroupBox(title, this);
  frame->setObjectName(name);
  auto* form = new QFormLayout(frame);
  recordType = new QComboBox(frame);
  form->addRow("Type opname:", recordType);
  if (mode) {
    *mode = new QComboBox(frame);
    form->addRow("Mode:", *mode);
  }
  fileSystem = new QComboBox(frame);
  form->addRow("Type bestandssysteem:", fileSystem);
  return frame;
}

QGroupBox* frmDataOptions::BuildVolumeFrame() {
  auto* frame = new QGroupBox(
      "Primaire beschrijvingsvelden voor volume (voor de ISO- en/of Joliet-structuren)", this);
  frame->setObjectName("fraPVD");
  auto* form = new QFormLayout(frame);
  txtPublisher = new QLineEdit(frame);
  txtPublisher->setObjectName("txtPublisher");
  txtDataPreparer = new QLineEdit(frame);
  txtDataPreparer->setObjectName("txtDataPreparer");
  txtApplID = new QLineEdit(frame);
  txtApplID->setObjectName("txtApplID");
  for (QLineEdit* text : {txtPublisher, txtDataPreparer, txtApplID})
    text->setMaxLength(kVolumeTextMaxLength);
  form->addRow("&ID uitgever:", txtPublisher);
  form->addRow("&Gegevensvoorbereider:", txtDataPreparer);
  form->addRow("Toe&passings-ID:", txtApplID);
  return frame;
}

void frmDataOptions::Show(const DataOptionsChoice& choice) {
  cmbCache->setCurrentIndex(choice.cache);
  cmbFileDates->setCurrentIndex(choice.fileDates);
  chkLoadTrackMode->setChecked(choice.replaceIfNewer);
  cmbRecTypeCD->setCurrentIndex(choice.cdRecordType);
  cmbModeCD->setCurrentIndex(choice.cdMode);
  cmbFSTypeCD->setCurrentIndex(choice.cdFileSystem);
  cmbRecTypeDDCD->setCurrentIndex(choice.ddcdRecordType);
  // The list has this single entry, so there is nothing in the choice to take it from, and Choice
  // does not read it back.
  cmbModeDDCD->setCurrentIndex(0);
  cmbFSTypeDDCD->setCurrentIndex(choice.ddcdFileSystem);
  cmbRecTypeDVD->setCurrentIndex(choice.dvdRecordType);
  cmbFSTypeDVD->setCurrentIndex(choice.dvdFileSystem);
  txtPublisher->setText(QString::fromStdString(choice.publisher));
  txtDataPreparer->setText(QString::fromStdString(choice.preparer));
  txtApplID->setText(QString::fromStdString(choice.applicationId));
}

// Reads hidden frames as well as visible ones. The positions are still unshifted list indexes;
// StoreDataOptions turns them into codes.
DataOptionsChoice frmDataOptions::Choice() const {
  DataOptionsChoice choice;
  choice.cache = cmbCache->currentIndex();
  choice.fileDates = cmbFileDates->currentIndex();
  choice.replaceIfNewer = chkLoadTrackMode->isChecked();
  choice.cdRecordType = cmbRecTypeCD->currentIndex();
  choice.cdMode = cmbModeCD->currentIndex();
  choice.cdFileSystem = cmbFSTypeCD->currentIndex();
  choice.ddcdRecordType = cmbRecTypeDDCD->currentIndex();
  choice.ddcdFileSystem = cmbFSTypeDDCD->currentIndex();
  choice.dvdRecordType = cmbRecTypeDVD->currentIndex();
  choice.dvdFileSystem = cmbFSTypeDVD->currentIndex();
  choice.publisher = txtPublisher->text().toStdString();
  choice.preparer = txtDataPreparer->text().toStdString();
  choice.applicationId = txtApplID->text().toStdString();
  return choice;
}

void frmDataOptions::cmdOK_Click() {
  // Checked again because the job may have been closed since the dialog was opened; in that case
  // nothing is stored, yet the dialog still closes as accepted.
  if (Jobs().IsOpen(slot_)) StoreDataOptions(Choice(), Jobs().Record(slot_));
  accept();
}

}  // namespace velto
