/*
 * Lets the user view and edit the CD-Text of a disc and its tracks. The list rows of frmCDTextShow
 * are the working copy: editing, taking over file names and clearing change only the rows, and
 * btnOK_Click packs them and writes them to the job. Rows can be sorted, so code that needs a
 * certain track looks it up by its key and not by its position. frmCDTextEdit knows nothing of the
 * job; it returns three texts and a bit mask that btnEdit_Click applies to the rows. In view mode
 * the same window shows given rows, and OK merely closes it.
 */
#include "CdTextDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/JobRecord.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// The limit applies to typing and also to setText, so a longer stored text is cut as soon as the
// edit dialog opens on it.
constexpr int kMaxText = 160;
// Data role in the first column that holds a row's key.
constexpr int kKeyRole = Qt::UserRole + 30;
constexpr char kDiscKey[] = "DISC";
enum Column { kName = 0, kTitle, kPerformer, kComposer };

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Track 3 gives "03T". Rows are stored and looked up under this text, so both sides have to build
// it here.
std::string TrackKey(int track) {
  char key[8];
  std::snprintf(key, sizeof key, "%02dT", track);
  return key;
}

QIcon RowIcon(int icon) {
  const QStyle* style = QApplication::style();
  if (icon >= 1 && icon <= 4) return style->standardIcon(QStyle::SP_DriveCDIcon);
  if (icon == 7 || icon == 8) return style->standardIcon(QStyle::SP_FileIcon);
  return style->standardIcon(QStyle::SP_MediaVolume);
}

// The file name of a source without its extension (a dot among its last four characters).
std::string TitleOfSource(const std::string& source) {
  const std::size_t slash = source.find_last_of("/\\");
  std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  // The dot is searched from the fourth character from the end: "song.mp3" gives "song", while
  // "song.flac" stays whole because its dot is the fifth from the end.
  const std::size_t from = name.size() > 4 ? name.size() - 4 : 0;
  const std::size_t dot = name.find('.', from);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

QLineEdit* TextBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setMaxLength(kMaxText);
  box->setMinimumWidth(360);
  return box;
}

}  // namespace

// --- frmCDTextEdit ---

frmCDTextEdit::frmCDTextEdit(const std::string& title, const std::string& performer,
                             const std::string& composer, QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmCDTextEdit");
  setWindowTitle("CD-tekstvelden bewerken");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyUiFont(this);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  txtTitle = TextBox(this, "txtTitle");
  txtPerformer = TextBox(this, "txtPerformer");
  txtComposer = TextBox(this, "txtComposer");
  chkTitleApplyToAll = new QCheckBox("Alle tracks", this);
  chkTitleApplyToAll->setObjectName("chkTitleApplyToAll");
  chkPerformerApplyToAll = new QCheckBox("Alle tracks", this);
  chkPerformerApplyToAll->setObjectName("chkPerformerApplyToAll");
  chkComposerApplyToAll = new QCheckBox("Alle tracks", this);
  chkComposerApplyToAll->setObjectName("chkComposerApplyToAll");
  const std::pair<const char*, std::pair<QLineEdit*, QCheckBox*>> rows[] = {
      {"&Titel:", {txtTitle, chkTitleApplyToAll}},
      {"&Uitvoerend artiest:", {txtPerformer, chkPerformerApplyToAll}},
      {"&Componist:", {txtComposer, chkComposerApplyToAll}}};
  int at = 0;
  for (const auto& [caption, controls] : rows) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(controls.first);
    grid->addWidget(label, at, 0);
    grid->addWidget(controls.first, at, 1);
    grid->addWidget(controls.second, at, 2);
    ++at;
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  btnClear = new QPushButton("Wissen", this);
  btnClear->setObjectName("btnClear");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Annuleren", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnClear);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  txtTitle->setText(Text(title));
  txtPerformer->setText(Text(performer));
  txtComposer->setText(Text(composer));
  // Clears the texts but leaves the boxes ticked, so Wissen, "Alle tracks" and OK together empty
  // that field on all tracks.
  connect(btnClear, &QPushButton::clicked, this, [this] {
    txtTitle->clear();
    txtPerformer->clear();
    txtComposer->clear();
  });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // The 1 tells OK from cancelled even with no box ticked. Title and composer ticked give 1 + 2
    // + 8 = 11. Closing the window by its close box leaves the initial 0.
    result_ = 1 + (chkTitleApplyToAll->isChecked() ? 2 : 0) +
              (chkPerformerApplyToAll->isChecked() ? 4 : 0) +
              (chkComposerApplyToAll->isChecked() ? 8 : 0);
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    result_ = 0;
    reject();
  });
}

std::string frmCDTextEdit::Title() const { return txtTitle->text().toStdString(); }
std::string frmCDTextEdit::Performer() const { return txtPerformer->text().toStdString(); }
std::string frmCDTextEdit::Composer() const { return txtComposer->text().toStdString(); }

// The dialog has no cancel key.
void frmCDTextEdit::keyPressEvent(QKeyEvent* event) {
  // QDialog's own handler would close the dialog on Escape. Other keys still reach it, so Enter
  // goes on pressing the default button.
  if (event->key() == Qt::Key_Escape) return event->ignore();
  QDialog::keyPressEvent(event);
}

// --- frmCDTextShow ---

frmCDTextShow::frmCDTextShow(int slot, QWidget* parent)
    : QDialog(parent), slot_(slot), editMode_(true) {
  // Build comes first, since AddRow puts its items into the list created there.
  Build();
  const JobRecord& record = Jobs().Record(slot_);
  AddRow(kDiscKey, "Schijf", record.DiscCdText, 1);
  // The clamp keeps the index within the Tracks array whatever count the record holds. Tracks
  // count from 1 in keys and names, from 0 in the array.
  for (int i = 1; i <= std::clamp<int>(record.TrackCount, 0, MaxJobTracks); ++i) {
    const TrackEntry& track = record.Tracks[static_cast<std::size_t>(i - 1)];
    char number[8];
    std::snprintf(number, sizeof number, "%02d", i);
    AddRow(TrackKey(i), std::string("  ") + number + " - " + track.SourcePath, track.CdText,
           track.TrackKind == kTrackIso ? 7 : 6);
  }
}

frmCDTextShow::frmCDTextShow(const std::vector<CdTextViewRow>& rows, QWidget* parent)
    : QDialog(parent) {
  Build();
  // AddRow expects a packed row, so the three texts are packed here only to be unpacked there. The
  // key stays empty, as nothing looks up rows in view mode.
  for (const CdTextViewRow& row : rows)
    AddRow("", row.name, PackCDText(row.title, row.performer, row.composer), row.icon);
  // OK stays visible as the way out; btnOK_Click rejects in view mode without touching a job.
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{btnCancel, btnEdit, btnGetFilenames, btnClearAll})
    hidden->hide();
}

void frmCDTextShow::Build() {
  setObjectName("frmCDTextShow");
  setWindowTitle("CD-tekst");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyUiFont(this);
  auto* layout = new QVBoxLayout(this);
  auto* lblList = new QLabel("&CD-tekstinformatie voor de schijf en voor de tracks:", this);
  lblList->setObjectName("lblList");
  layout->addWidget(lblList);
  lvwDisc = new QTreeWidget(this);
  lvwDisc->setObjectName("lvwDisc");
  lvwDisc->setRootIsDecorated(false);
  lvwDisc->setHeaderLabels({"Schijf / Tracks", "Titel", "Uitvoerend artiest", "Componist"});
  lvwDisc->header()->setSectionsClickable(true);
  SetGridLines(lvwDisc, Settings().GridLines != 0);
  lvwDisc->setColumnWidth(kName, 230);
  for (int column : {kTitle, kPerformer}) lvwDisc->setColumnWidth(column, 160);
  lblList->setBuddy(lvwDisc);
  layout->addWidget(lvwDisc, 1);
  auto* buttons = new QHBoxLayout;
  btnEdit = new QPushButton("&Bewerken...", this);
  btnEdit->setObjectName("btnEdit");
  btnGetFilenames = new QPushButton("B&estandsnamen als tracktitels gebruiken", this);
  btnGetFilenames->setObjectName("btnGetFilenames");
  btnClearAll = new QPushButton("&Alles wissen", this);
  btnClearAll->setObjectName("btnClearAll");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Annuleren", this);
  btnCancel->setObjectName("btnCancel");
  for (QPushButton* button : {btnEdit, btnGetFilenames, btnClearAll}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  auto* fraNote = new QGroupBox("Opmerking", this);
  fraNote->setObjectName("fraNote");
  auto* noteLayout = new QVBoxLayout(fraNote);
  lblNote = new QLabel(
      "Deze informatie kan alleen naar audioschijven worden weggeschreven door recorders die "
      "CD-tekst ondersteunen. De informatie is alleen zichtbaar op een audiospeler die CD-tekst "
      "ondersteunt en heeft geen enkele invloed op de geluidsweergave.",
      fraNote);
  lblNote->setObjectName("lblNote");
  lblNote->setWordWrap(true);
  noteLayout->addWidget(lblNote);
  layout->addWidget(fraNote);
  auto* sbrStatus = new QStatusBar(this);
  sbrStatus->setObjectName("sbrStatus");
  sbrStatus->showMessage("Controleer in de Schijfverkenner of uw station CD-tekst ondersteunt");
  layout->addWidget(sbrStatus);
  resize(760, 460);

  connect(btnEdit, &QPushButton::clicked, this, [this] { btnEdit_Click(); });
  // Hiding btnEdit does not stop a double click on a row, so the mode is tested here. Without it
  // view mode would open the editor and read the job in slot 0.
  connect(lvwDisc, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (editMode_) btnEdit_Click();
  });
  connect(btnGetFilenames, &QPushButton::clicked, this, [this] { btnGetFilenames_Click(); });
  connect(btnClearAll, &QPushButton::clicked, this, [this] { btnClearAll_Click(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvwDisc->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A second click on the same column turns the order round; another column starts ascending.
    // The order must be worked out before sortColumn_ takes the new column, or each click would
    // look like a repeated one.
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder;
    sortColumn_ = column;
    lvwDisc->sortItems(column, sortOrder_);
  });
}

void frmCDTextShow::AddRow(const std::string& key, const std::string& name, const std::string& row,
                           int icon) {
  const CdTextFields fields = UnpackCDText(row);
  auto* item = new QTreeWidgetItem(
      lvwDisc, {Text(name), Text(fields.title), Text(fields.performer), Text(fields.composer)});
  item->setData(kName, kKeyRole, Text(key));
  item->setIcon(kName, RowIcon(icon));
}

// A linear search, because sorting moves the rows. Gives null when no row has the key, which
// callers have to test.
QTreeWidgetItem* frmCDTextShow::RowOfKey(const std::string& key) const {
  for (int i = 0; i < lvwDisc->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvwDisc->topLevelItem(i);
    if (item->data(kName, kKeyRole).toString().toStdString() == key) return item;
  }
  return nullptr;
}

std::string frmCDTextShow::RowText(const std::string& key) const {
  const QTreeWidgetItem* item = RowOfKey(key);
  // A missing row counts as one with three empty texts, so btnOK_Click needs no case for it.
  if (!item) return PackCDText("", "", "");
  return PackCDText(item->text(kTitle).toStdString(), item->text(kPerformer).toStdString(),
                    item->text(kComposer).toStdString());
}

void frmCDTextShow::btnEdit_Click() {
  QTreeWidgetItem* selected = lvwDisc->currentItem();
  // An item can be current without being selected, for example after its selection was removed, so
  // both are tested.
  if (!selected || !selected->isSelected()) return;
  frmCDTextEdit edit(selected->text(kTitle).toStdString(), selected->text(kPerformer).toStdString(),
                     selected->text(kComposer).toStdString(), this);
  RunJobDialog(edit);
  const int result = edit.Result();
  if (result == 0) return;
  // The order must match the result bits, since 2 << f picks the box: 2 for the title, 4 for the
  // performer, 8 for the composer. A result of 11 thus spreads fields 0 and 2 over the tracks.
  const std::pair<int, std::string> fields[] = {
      {kTitle, edit.Title()}, {kPerformer, edit.Performer()}, {kComposer, edit.Composer()}};
  const int trackCount = std::clamp<int>(Jobs().Record(slot_).TrackCount, 0, MaxJobTracks);
  for (int f = 0; f < 3; ++f) {
    const auto& [column, text] = fields[f];
    // Only track rows are filled here. The disc row keeps its texts unless it is the selected one.
    if (editMode_ && (result & (2 << f))) {
      for (int track = 1; track <= trackCount; ++track)
        if (QTreeWidgetItem* row = RowOfKey(TrackKey(track))) row->setText(column, Text(text));
    }
    // The selected row takes all three texts, ticked or not, so a field emptied in the editor is
    // emptied here too.
    selected->setText(column, Text(text));
  }
}

void frmCDTextShow::btnGetFilenames_Click() {
  const JobRecord& record = Jobs().Record(slot_);
  // Replaces the titles of all tracks without asking; performers, composers and the disc row stay.
  // Annuleren still undoes it, as the job is not touched yet.
  for (int track = 1; track <= std::clamp<int>(record.TrackCount, 0, MaxJobTracks); ++track) {
    if (QTreeWidgetItem* row = RowOfKey(TrackKey(track)))
      row->setText(
          kTitle,
          Text(TitleOfSource(record.Tracks[static_cast<std::size_t>(track - 1)].SourcePath)));
  }
}

void frmCDTextShow::btnClearAll_Click() {
  // No is the default button, so a stray Enter clears nothing.
  if (ShowMessage("Wilt u werkelijk alle CD-tekstinformatie wissen?",
                  MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return;
  for (int i = 0; i < lvwDisc->topLevelItemCount(); ++i)
    for (int column : {kTitle, kPerformer, kComposer})
      lvwDisc->topLevelItem(i)->setText(column, "");
}

// The job changes only when the dialog closes with OK: an answered No to the
// incomplete question leaves it as it was.
void frmCDTextShow::btnOK_Click() {
  if (!editMode_) return reject();
  // The rows are packed into a copy of the record, so that CollectCdText can judge them while the
  // job still holds its old texts.
  JobRecord rows = Jobs().Record(slot_);
  const int count = std::clamp<int>(rows.TrackCount, 0, MaxJobTracks);
  rows.DiscCdText = RowText(kDiscKey);
  // A packed row counts as filled when it is longer than 6 characters. The test relies on the
  // length PackCDText gives three empty texts, so a change to the packed form has to be matched
  // here and in the loop below.
  bool any = rows.DiscCdText.size() > 6;
  for (int track = 1; track <= count; ++track) {
    std::string& text = rows.Tracks[static_cast<std::size_t>(track - 1)].CdText;
    text = RowText(TrackKey(track));
    any = any || text.size() > 6;
  }
  // With no text anywhere the fields become truly empty strings instead of packed empty rows, and
  // the question about incomplete information is not asked.
  if (!any) {
    rows.DiscCdText.clear();
    for (int track = 0; track < count; ++track)
      rows.Tracks[static_cast<std::size_t>(track)].CdText.clear();
  } else {
    CdTextLists lists;
    // The question comes only when CollectCdText gives -1. Any answer but Yes returns with the
    // window open and the rows as typed; Yes stores the incomplete texts.
    if (CollectCdText(rows, lists) == -1 &&
        ShowMessage(FormatText("De CD-tekstinformatie is niet compleet. Om een geldige "
                               "CD-tekstschijf te kunnen maken, hebt u minimaal de titel en "
                               "uitvoerende artiest van de schijf plus de titel van elke track "
                               "nodig. De CD-tekstinformatie wordt onder deze omstandigheden niet "
                               "weggeschreven.%n%nDoorgaan?",
                               ""),
                    MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
      return;
  }
  // The slot is tested again and its record fetched anew after the question. If the slot is no
  // longer in use, the window closes as cancelled and nothing is written.
  if (!Jobs().IsSlot(slot_)) return reject();
  JobRecord& record = Jobs().Record(slot_);
  // Only the CD-Text fields are copied back, not the whole record, so other fields changed since
  // the copy was taken keep their values.
  record.DiscCdText = rows.DiscCdText;
  for (int track = 0; track < count; ++track)
    record.Tracks[static_cast<std::size_t>(track)].CdText =
        rows.Tracks[static_cast<std::size_t>(track)].CdText;
  // Set on each accepted OK, even when the texts are the same as before.
  Jobs().RunState(slot_).Modified = -1;
  accept();
}

}  // namespace velto
