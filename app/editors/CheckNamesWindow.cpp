/*
 * Turns the text of names the scanner rejected into a two-column list and asks the user whether to
 * go on without them. ShowCheckNames is the way in: it describes the window as a Question and
 * hands Ask a function that builds and runs the dialog. The constructor creates the controls
 * first, because the font, the grid lines and the choice of default button act on them, and then
 * fills the list and counts its rows for the status bar. Only btnOK_Click sets the result to 1, so
 * closing the window in another way counts as not agreeing.
 */
#include "CheckNamesWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "DataScanner.h"
#include "app/shell/AppSettings.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainLayout.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"
#include "common/Questions.h"
#include "common/TextCodec.h"

namespace velto {
namespace {

constexpr char kExplanation[] =
    "De bestandsnamen in de onderstaande lijst voldoen niet aan de regels van het gekozen "
    "bestandssysteem of leveren problemen op tijdens het lezen.";
constexpr char kWarning[] = "Als u op OK klikt en doorgaat, worden deze bestanden niet opgenomen.";
constexpr char kOkCaption[] = "OK";
constexpr char kCancelCaption[] = "Annuleren";
// The first column gives up this much of the list's width (twips).
constexpr int kFirstColumnMarginTwips = 400;

// Pairs a scanner code with the Dutch text of the "Fout" column; a new code needs a row in
// kCodeTexts, or the user sees only its number.
struct CodeText {
  int code;
  const char* text;
};
constexpr CodeText kCodeTexts[] = {
    {kBadNameLength, "Ongeldige lengte bestandsnaam"},
    {kBadNameCharacter, "Ongeldig teken in bestandsnaam"},
    {kSourceUnreadable, "Niet leesbaar"},
    {kSourceNotFound, "Gegeven niet gevonden"},
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The parameter is a copy that the loop uses up line by line, so the caller's text stays whole.
// The loop ends because PopLine takes each line off the front.
std::vector<CheckNamesItem> CheckNamesItems(std::string badNames) {
  std::vector<CheckNamesItem> items;
  while (!badNames.empty()) {
    std::string line = PopLine(badNames);
    // A blank line gives no row, so extra line ends do not raise the count in the status bar.
    if (line.empty()) continue;
    CheckNamesItem item;
    // The name stands before the code in the line, so the two fields must be taken in this order.
    item.name = PopTextField(line);
    item.code = PopNumberField(line);
    items.push_back(std::move(item));
  }
  return items;
}

std::string CheckNamesErrorText(int code) {
  for (const CodeText& entry : kCodeTexts)
    if (entry.code == code) return entry.text;
  return std::to_string(code);
}

std::string CheckNamesStatusText(int itemCount, const std::string& badNames) {
  std::string text = FormatText("%1 object(en)", itemCount);
  // The limit is held against characters, not bytes: an é takes two bytes in UTF-8 but counts
  // once.
  if (Utf8CharacterCount(badNames) > kBadNamesLimit) text += " ...";
  return text;
}

frmCheckNames::frmCheckNames(int mode, const std::string& badNames, QWidget* owner)
    : QDialog(owner) {
  CreateControls();
  ApplyUiFont(this);
  SetGridLines(lvwFiles, Settings().GridLines != 0);
  // A mere check leaves nothing to cancel, so OK is the only button and the warning about leaving
  // files out is hidden.
  if (mode == ScanCheck) {
    btnCancel->hide();
    lblWarning->hide();
    btnOK->setDefault(true);
  } else {
    // A recording must not lose files by a hasty Enter.
    setTabOrder(btnCancel, btnOK);
    btnCancel->setDefault(true);
    btnCancel->setFocus();
  }
  FillList(badNames);
  // Counts the rows made by FillList, so this must follow it.
  const int count = lvwFiles->topLevelItemCount();
  sbrCheckNames->showMessage(Text(CheckNamesStatusText(count, badNames)));
}

void frmCheckNames::CreateControls() {
  setObjectName("frmCheckNames");
  setWindowTitle(kCheckNamesTitle);
  lblExplanation = new QLabel(kExplanation, this);
  lblExplanation->setObjectName("lblExplanation");
  lblExplanation->setWordWrap(true);
  lblWarning = new QLabel(kWarning, this);
  lblWarning->setObjectName("lblWarning");
  lblWarning->setWordWrap(true);
  lvwFiles = new QTreeWidget(this);
  lvwFiles->setObjectName("lvwFiles");
  lvwFiles->setRootIsDecorated(false);
  lvwFiles->setHeaderLabels({"Bestandsnamen op schijf of bron invoeren", "Fout"});
  // The header reports sectionClicked only while its sections are clickable; lvwFiles_ColumnClick
  // depends on that.
  lvwFiles->header()->setSectionsClickable(true);
  // The last column must not stretch by itself, because Form_Resize reads its width and gives the
  // rest to the first column.
  lvwFiles->header()->setStretchLastSection(false);
  sbrCheckNames = new QStatusBar(this);
  sbrCheckNames->setObjectName("sbrCheckNames");
  sbrCheckNames->setSizeGripEnabled(false);
  pctContainer = new QWidget(this);
  pctContainer->setObjectName("pctContainer");
  btnOK = new QPushButton(kOkCaption, pctContainer);
  btnOK->setObjectName("btnOK");
  btnCancel = new QPushButton(kCancelCaption, pctContainer);
  btnCancel->setObjectName("btnCancel");

  auto* buttons = new QVBoxLayout(pctContainer);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* texts = new QVBoxLayout;
  texts->addWidget(lblExplanation);
  texts->addWidget(lblWarning);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(texts, 1);
  top->addWidget(pctContainer);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(lvwFiles, 1);
  layout->addWidget(sbrCheckNames);
  resize(TwipsToPixels(8000), TwipsToPixels(5000));

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvwFiles->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { lvwFiles_ColumnClick(column); });
}

void frmCheckNames::FillList(const std::string& badNames) {
  for (const CheckNamesItem& item : CheckNamesItems(badNames)) {
    // The item adds itself to the tree given as its parent, and the tree then owns and deletes it.
    new QTreeWidgetItem(lvwFiles, {Text(item.name), Text(CheckNamesErrorText(item.code))});
  }
}

void frmCheckNames::btnOK_Click() {
  result_ = 1;
  accept();
}

void frmCheckNames::lvwFiles_ColumnClick(int column) {
  QHeaderView* header = lvwFiles->header();
  const bool again = header->isSortIndicatorShown() && header->sortIndicatorSection() == column;
  const Qt::SortOrder order = again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, order);
  lvwFiles->sortItems(column, order);
}

// The second column keeps its width and the first takes what is left. If the margin comes to 27
// pixels, a list 500 wide with a second column of 100 gives the first 373.
void frmCheckNames::Form_Resize() {
  const int second = lvwFiles->columnWidth(1);
  const int rest = lvwFiles->width() - second - TwipsToPixels(kFirstColumnMarginTwips);
  // In a very narrow list the rest is negative; the column then gets width 0.
  lvwFiles->setColumnWidth(0, std::max(0, rest));
}

void frmCheckNames::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Form_Resize();
}

int ShowCheckNames(int mode, const std::string& badNames, QWidget* owner) {
  Question question;
  question.kind = QuestionKind::Message;
  question.title = kCheckNamesTitle;
  question.text = badNames;
  question.buttons = {kOkCaption};
  if (mode != ScanCheck) {
    question.buttons.push_back(kCancelCaption);
    // Index 1 is Annuleren, the same default button the window itself sets in this mode.
    question.defaultButton = 1;
  }
  const Answer answer = Ask(question, [&] {
    frmCheckNames window(mode, badNames, owner ? owner : QApplication::activeWindow());
    window.exec();
    Answer shown;
    // Button numbers run the other way from Result(): OK gives result 1, button 0 and a return
    // value of 1; closing gives result 0, button 1 and a return value of 0.
    shown.button = window.Result() == 1 ? 0 : 1;
    return shown;
  });
  return !answer.cancelled && answer.button == 0 ? 1 : 0;
}

}  // namespace velto
