/*
 * Builds the window's controls and fills the list from the engine on one turn of a timer. After
 * that the item texts are the only store: the search, both copies and the byte display rebuild
 * their rows from them, and so follow the order on the screen, also after a sort. A click on the
 * list and FindEntry share findFromSelection_, which tells the search whether the user picked a
 * row since the last search. ShowDriveSupport runs the window as a modal dialog.
 */
#include "DriveSupportWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/shell/InterfaceFont.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/ThemeIcons.h"
#include "app/shell/Twips.h"

namespace velto {
namespace {

constexpr int kTimerMs = 50;
constexpr int kFindLength = 16;
constexpr int kPlaceInsetTwips = 150;
constexpr int kWorkAreaMarginPixels = 20;
constexpr int kListMinimumTwips = 120;
constexpr char kTotalCaption[] = "Total number of supported drives: %1";

QString Text(const std::string& text) { return QString::fromStdString(text); }

SupportedDriveRow RowOf(const QTreeWidgetItem* item) {
  SupportedDriveRow row;
  for (int column = 0; column < kSupportedDriveColumns; ++column)
    row[column] = item->text(column).toStdString();
  return row;
}

}  // namespace

// The controls must exist before the font is applied and the timer started. The timer fires only
// when an event loop runs, so the constructor returns without asking the engine, and the wait
// cursor stays until tmrTimer_Timer takes it back. The engine is held by reference and must
// outlive the window.
frmDriveSupport::frmDriveSupport(qz::QzEngineClient& engine, bool gridLines, QWidget* owner)
    : QDialog(owner), engine_(engine) {
  setObjectName("frmDriveSupport");
  setWindowTitle("Supported Drives");
  if (owner) setWindowIcon(owner->window()->windowIcon());
  CreateControls(gridLines);
  ApplyUiFont(this);
  PlaceInWorkArea();
  setCursor(Qt::WaitCursor);
  tmrTimer->start(kTimerMs);
}

void frmDriveSupport::CreateControls(bool gridLines) {
  txtFind = new QLineEdit(this);
  txtFind->setObjectName("txtFind");
  txtFind->setMaxLength(kFindLength);
  // Leads the box's key presses through eventFilter, which keeps Enter away from btnOK, the
  // default button.
  txtFind->installEventFilter(this);
  tbFind = new QToolBar(this);
  tbFind->setObjectName("tbFind");
  btbFind = new QToolButton(tbFind);
  btbFind->setObjectName("btbFind");
  btbFind->setIcon(ThemeIcon("edit-find", [](QPainter& painter) {
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(2, 2, 8, 8);
    painter.drawLine(9, 9, 14, 14);
  }));
  btbFind->setToolTip("Find (Brand/Model fields)");
  // The box starts empty and textChanged comes only with a change, so the first state is set by
  // hand.
  btbFind->setEnabled(false);
  tbFind->addWidget(btbFind);
  cmdCopyShort = new QPushButton("Copy (short)", this);
  cmdCopyShort->setObjectName("cmdCopyShort");
  cmdCopyLong = new QPushButton("Copy (long)", this);
  cmdCopyLong->setObjectName("cmdCopyLong");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  lblTotal = new QLabel(this);
  lblTotal->setObjectName("lblTotal");
  // Hidden until tmrTimer_Timer knows the count.
  lblTotal->hide();

  lvwDrives = new QTreeWidget(this);
  lvwDrives->setObjectName("lvwDrives");
  lvwDrives->setRootIsDecorated(false);
  lvwDrives->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwDrives->setMinimumHeight(TwipsToPixels(kListMinimumTwips));
  QStringList headers;
  for (const char* header : SupportedDriveHeaders()) headers << header;
  lvwDrives->setHeaderLabels(headers);
  lvwDrives->header()->setSectionsClickable(true);
  SetGridLines(lvwDrives, gridLines);

  sbrDriveSupport = new QStatusBar(this);
  sbrDriveSupport->setObjectName("sbrDriveSupport");
  sbrDriveSupport->setSizeGripEnabled(false);
  sbrPanel1 = new QLabel(sbrDriveSupport);
  sbrPanel1->setObjectName("sbrPanel1");
  sbrDriveSupport->addWidget(sbrPanel1, 1);

  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");

  // The find and copy controls keep to the top right corner; the list takes
  // the rest above the status bar.
  auto* top = new QHBoxLayout;
  top->addWidget(lblTotal);
  top->addStretch(1);
  auto* controls = new QHBoxLayout;
  controls->addWidget(txtFind);
  controls->addWidget(tbFind);
  controls->addWidget(cmdCopyShort);
  controls->addWidget(cmdCopyLong);
  controls->addWidget(btnOK);
  top->addLayout(controls);
  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(4, 4, 4, 0);
  window->addLayout(top);
  window->addWidget(lvwDrives, 1);
  window->addWidget(sbrDriveSupport);

  connect(tmrTimer, &QTimer::timeout, this, &frmDriveSupport::tmrTimer_Timer);
  connect(txtFind, &QLineEdit::textChanged, this, &frmDriveSupport::UpdateFindButton);
  connect(btbFind, &QToolButton::clicked, this, &frmDriveSupport::FindEntry);
  connect(cmdCopyLong, &QPushButton::clicked, this, &frmDriveSupport::cmdCopyLong_Click);
  connect(cmdCopyShort, &QPushButton::clicked, this, &frmDriveSupport::cmdCopyShort_Click);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(lvwDrives->header(), &QHeaderView::sectionClicked, this,
          &frmDriveSupport::SortByColumn);
  // Only a mouse click sets the flag. Setting the current item in code does not emit itemClicked,
  // so a row selected by FindEntry does not count as the user's pick.
  connect(lvwDrives, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    ShowBytes(lvwDrives->indexOfTopLevelItem(item));
    findFromSelection_ = true;
  });
}

// Left and top 150 twips inside the work area, 20 pixels smaller than it.
void frmDriveSupport::PlaceInWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  // At 96 dots per inch 150 twips are 10 pixels, so the 20 taken off the size leave 10 free at the
  // right and bottom too.
  const int inset = TwipsToPixels(kPlaceInsetTwips);
  setGeometry(work.left() + inset, work.top() + inset, work.width() - kWorkAreaMarginPixels,
              work.height() - kWorkAreaMarginPixels);
}

// Stops the timer first: a QTimer repeats, and a second turn would add the whole table again. The
// rows keep the order in which they were read, as sorting is off until a header is clicked. With
// an empty table nothing is selected, the status bar stays blank and the total shows 0.
void frmDriveSupport::tmrTimer_Timer() {
  tmrTimer->stop();
  for (const SupportedUnitEntry& entry : ReadSupportedUnits(engine_)) {
    const SupportedDriveRow row = SupportedDriveColumnsOf(entry);
    QStringList texts;
    for (const std::string& text : row) texts << Text(text);
    lvwDrives->addTopLevelItem(new QTreeWidgetItem(texts));
  }
  if (lvwDrives->topLevelItemCount() > 0) {
    lvwDrives->setCurrentItem(lvwDrives->topLevelItem(0));
    ShowBytes(0);
  }
  // Done after the rows are in, because the widths are fitted to the contents.
  for (int column = 0; column < kSupportedDriveColumns; ++column)
    lvwDrives->resizeColumnToContents(column);
  lblTotal->setText(Text(FormatText(kTotalCaption, lvwDrives->topLevelItemCount())));
  lblTotal->show();
  unsetCursor();
}

void frmDriveSupport::ShowBytes(int row) {
  const QTreeWidgetItem* item = lvwDrives->topLevelItem(row);
  // topLevelItem gives null for a row outside the list; the status bar then keeps its text.
  if (item) sbrPanel1->setText(Text(SupportedDriveBytes(RowOf(item))));
}

// Every click turns the order round, whichever column it sorts.
void frmDriveSupport::SortByColumn(int column) {
  // The member starts as descending, so the first click sorts ascending. Clicking column 0 and
  // then column 2 sorts column 2 descending.
  sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  lvwDrives->setSortingEnabled(true);
  lvwDrives->sortItems(column, sortOrder_);
}

void frmDriveSupport::UpdateFindButton() {
  // Blanks alone are no search text. The button's state also decides in eventFilter whether Enter
  // may search.
  btbFind->setEnabled(!txtFind->text().trimmed().isEmpty());
}

int frmDriveSupport::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = lvwDrives->selectedItems();
  // The list allows a single selection, so the first item is the only one; -1 stands for none.
  return selected.isEmpty() ? -1 : lvwDrives->indexOfTopLevelItem(selected.first());
}

// Row i is item i of the list, so FindEntry can use the index it gets back directly, and the
// copies come out in the order on the screen.
std::vector<SupportedDriveRow> frmDriveSupport::RowsInListOrder() const {
  std::vector<SupportedDriveRow> rows;
  for (int i = 0; i < lvwDrives->topLevelItemCount(); ++i)
    rows.push_back(RowOf(lvwDrives->topLevelItem(i)));
  return rows;
}

void frmDriveSupport::FindEntry() {
  // Read and cleared before the search, so a click counts for one search only, whether it finds
  // something or not. Pressing Find again passes false until the user clicks a row.
  const bool fromSelection = findFromSelection_;
  findFromSelection_ = false;
  const int found = FindSupportedDrive(RowsInListOrder(), SelectedRow(), fromSelection,
                                       txtFind->text().toStdString());
  if (found < 0) {
    // Without a match the selection, the scroll position and the status bar stay as they were.
    QApplication::beep();
    return;
  }
  QTreeWidgetItem* item = lvwDrives->topLevelItem(found);
  lvwDrives->setCurrentItem(item);
  lvwDrives->scrollToItem(item);
  ShowBytes(found);
  lvwDrives->setFocus();
}

void frmDriveSupport::cmdCopyLong_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(Text(SupportedDrivesLongCopy(RowsInListOrder())));
  QApplication::restoreOverrideCursor();
}

void frmDriveSupport::cmdCopyShort_Click() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(Text(SupportedDrivesShortCopy(RowsInListOrder())));
}

// Enter in the find box searches when the find button may; it never
// presses the window's default button.
bool frmDriveSupport::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtFind && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (btbFind->isEnabled()) FindEntry();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// exec runs its own event loop, in which the timer gets its turn, and returns when the window is
// closed; the window and its controls are then destroyed with the stack frame.
void ShowDriveSupport(qz::QzEngineClient& engine, bool gridLines, QWidget* owner) {
  frmDriveSupport window(engine, gridLines, owner);
  window.exec();
}

}  // namespace velto
