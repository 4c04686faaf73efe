/*
 * Shows one disc face in a window and turns what the user does with menus, buttons, boxes and bars
 * into calls on document_. The document answers through its changed callback, and ShowDocument
 * then writes the record back into the controls, so the record and not the controls holds the
 * state. Filling a control can raise the same signals as the user does; loading_ is up meanwhile
 * and stops these from becoming edits. The constructor builds the preview, the menus and the
 * controls in that order, and hooks up the document after them.
 */
#include "DiscFaceEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>

#include "DiscFacePreview.h"
#include "DiscFaceRender.h"
#include "MergeFields.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/engine/Robotics.h"
#include "app/shell/ComboLists.h"
#include "app/shell/AppSettings.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/PrinterSelection.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/ThemeIcons.h"
#include "app/shell/UpDownBar.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

// Turns null by itself when the window is destroyed, so a closed editor, which deletes itself,
// leaves no dangling pointer here.
QPointer<frmDiscFaceEditor> gEditor;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QScrollBar* PositionBar(QScrollBar* bar, const char* name, int from, int to, int small, int large) {
  bar->setObjectName(name);
  bar->setRange(from, to);
  bar->setSingleStep(small);
  bar->setPageStep(large);
  return bar;
}

QPushButton* Button(const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(name);
  return button;
}

}  // namespace

// A hook to be filled from outside; it is empty until then, so the menu tests it before the call.
// The function-local static exists from the first use, whatever the order of static
// initialisation.
std::function<void(QWidget*)>& frmDiscFaceEditor::PrintPositionDialog() {
  static std::function<void(QWidget*)> dialog;
  return dialog;
}

// Refills the disc-face lists of the open job windows from the recent names. Without a connected
// robot, or without a hook that reports a printer, nothing is touched. Slots count from 1, and a
// slot without a window or without the combo is skipped.
void RefreshJobDiscFaceLists() {
  const auto& printerPresent = MainCommandExecutionHooks().robotPrinterPresent;
  if (!RoboticsConnected() || !printerPresent || !printerPresent()) return;
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    JobWindow* window = Jobs().IsOpen(slot) ? Jobs().Window(slot) : nullptr;
    if (window && window->cmbDiscFace()) FillComboFromList(Settings().RecentDiscFaces, window->cmbDiscFace());
  }
}

frmDiscFaceEditor* OpenDiscFaceEditor() { return gEditor.data(); }

frmDiscFaceEditor* ShowDiscFaceEditor(QWidget* owner, const std::string& path) {
  if (gEditor) {
    gEditor->showNormal();
    gEditor->raise();
    gEditor->activateWindow();
    // Open drops unsaved edits, so the user is asked first; on cancel the window has still come
    // forward, with its old face. An empty path just brings it forward.
    if (!path.empty() && gEditor->Document().AskToSave()) gEditor->Document().Open(path);
    return gEditor;
  }
  auto* editor = new frmDiscFaceEditor(owner, path);
  editor->show();
  return editor;
}

frmDiscFaceEditor::frmDiscFaceEditor(QWidget* owner, const std::string& path)
    : QMainWindow(owner, Qt::Window), document_(this) {
  setObjectName("frmDiscFaceEditor");
  setAttribute(Qt::WA_DeleteOnClose);
  gEditor = this;
  // Made before the menus and controls, which call it and place it in their layout; it has no
  // parent until BuildControls puts it in the frame.
  preview_ = new DiscFacePreview(document_, nullptr);
  BuildMenus();
  BuildControls();
  ApplyUiFont(this);
  ReadDiameters();
  // Set after the controls exist and before a face is loaded: New and Open call changed at once,
  // and ShowDocument writes into the controls.
  document_.changed = [this] { ShowDocument(); };
  document_.recentChanged = [this] {
    RebuildRecentMenu();
    RefreshJobDiscFaceLists();
  };
  preview_->doubleClicked = [this] { document_.ResetImage(); };
  preview_->imageMoved = [this] { ShowPosition(); };
  preview_->elementMenu = [this](int slot, const QPoint& at) {
    (slot == kDiscFaceImageSlot ? imageMenu_ : textMenu_)->popup(at);
  };
  RebuildRecentMenu();
  // A path that cannot be opened still gives a usable window: the user is told and an untitled
  // face takes its place. New asks nothing here, as a fresh document is unmodified.
  if (path.empty() || !document_.Open(path)) document_.New();
  ShowDocument();
  CentreAndFit();
}

frmDiscFaceEditor::~frmDiscFaceEditor() {
  // EditorOpen ends with the window; the focus goes back to the main window.
  if (QWidget* owner = parentWidget()) owner->activateWindow();
}

// Returns null for an unknown name. The callers in this class use the result untested, so a name
// given here must match one registered through AddAction, letter for letter.
QAction* frmDiscFaceEditor::Action(const std::string& name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? nullptr : found->second;
}

// The name must be unique, as a second use would replace the first entry in actions_, where the
// toolbar and the enabling code look it up. The lambda drops the checked flag that triggered
// carries.
QAction* frmDiscFaceEditor::AddAction(QMenu* menu, const std::string& name, const char* caption,
                                      std::function<void()> run) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(Q(name));
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  actions_[name] = action;
  return action;
}

void frmDiscFaceEditor::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&Bestand");
  file->setObjectName("mnuFile");
  AddAction(file, "mnuFileNew", "&Nieuw Disc Face-bestand", [this] { document_.New(); });
  AddAction(file, "mnuFileOpen", "Disc Face-bestand &openen...",
            [this] { document_.OpenWithDialog(); });
  AddAction(file, "mnuFileSave", "Di&sc Face-bestand opslaan", [this] { document_.Save(); });
  AddAction(file, "mnuFileAs", "Disc F&ace-bestand opslaan als...", [this] { document_.SaveAs(); });
  QMenu* printer = file->addMenu("Pr&interinstallatie");
  AddAction(printer, "mnuFilePrinterSetup", "In&stellingen...", [this] {
    RunPrinterSetup(this, Settings().PrinterName,
                    [](QWidget* owner, int mode, std::string& names, std::string& deviceMode) {
                      return UtilityLibrary::Instance().PrinterSetup(owner, mode, names,
                                                                     deviceMode);
                    });
  });
  // The dialog may change the stored print position, so the diameters are read again and the mask
  // and later fits follow the new size.
  AddAction(printer, "mnuFilePrinterDiscSetup", "&Schijfpositionering en bijsnijden...", [this] {
    if (PrintPositionDialog()) PrintPositionDialog()(this);
    ReadDiameters();
  });
  AddAction(file, "mnuFilePrint", "&Disc Face-bestand afdrukken", [this] { document_.Print(); });
  recentMenu_ = file->addMenu("&Recente Disc Face-bestanden");
  recentMenu_->setObjectName("mnuFileMRUBase");
  // The recent list lives in the settings, not in this window, so the menu is made anew each time
  // the file menu is about to open.
  connect(file, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
  file->addSeparator();
  AddAction(file, "mnuFileExit", "A&fsluiten", [this] { close(); });

  QMenu* edit = menuBar()->addMenu("B&ewerken");
  edit->setObjectName("mnuEdit");
  AddAction(edit, "mnuEditSelectImage", "Beeld &selecteren...", [this] { ChooseImage(); });
  imageMenu_ = edit->addMenu("&Beeld");
  imageMenu_->setObjectName("mnuEditImage");
  AddAction(imageMenu_, "mnuEditImageFitX", "Passend maken &X",
            [this] { document_.FitImage(true, outer_); ShowPosition(); });
  AddAction(imageMenu_, "mnuEditImageFitY", "Passend maken &Y",
            [this] { document_.FitImage(false, outer_); ShowPosition(); });
  AddAction(imageMenu_, "mnuEditImageReset", "He&rstellen",
            [this] { document_.ResetImage(); ShowPosition(); });
  QMenu* background = edit->addMenu("&Achtergrond");
  AddAction(background, "mnuEditBackgroundColor", "Opvu&lkleur...", [this] { ChooseBackgroundColor(); });
  AddAction(background, "mnuEditBackgroundBitmap", "Bi&tmaps naast elkaar...",
            [this] { ChooseBackgroundBitmap(); });
  AddAction(background, "mnuEditBackgroundRemove", "Ve&rwijderen",
            [this] { document_.RemoveBackgroundBitmap(); });
  textMenu_ = edit->addMenu("&Tekst variabele");
  textMenu_->setObjectName("mnuEditText");
  AddAction(textMenu_, "mnuEditTextFont", "Lettertype/&Kleur...", [this] { ChooseTextFont(); });
  fieldMenu_ = textMenu_->addMenu("&Veld");
  fieldMenu_->setObjectName("mnuEditTextField");
  // The position in this list is the index into kMergeFieldForms that InsertField uses, so both
  // must keep the same order. Object names count from 1: entry 0 is mnuEditTextFieldEntry(1).
  const char* const fields[6] = {"&Kopienummer", "&Rondenummer", "&Datum", "&Tijd",
                                 "Tekst en gegevens sa&menvoegen (Kopie)",
                                 "Tekst en gegevens sam&envoegen (Ronde)"};
  for (int entry = 0; entry < 6; ++entry)
    AddAction(fieldMenu_, "mnuEditTextFieldEntry(" + std::to_string(entry + 1) + ")", fields[entry],
              [this, entry] { InsertField(entry); });
  AddAction(textMenu_, "mnuEditTextRemove", "Ve&rwijderen", [this] { document_.RemoveText(); });

  QMenu* view = menuBar()->addMenu("Beel&d");
  view->setObjectName("mnuView");
  const auto checked = [this](QMenu* menu, const char* name, const char* caption,
                              std::function<void(bool)> run) {
    QAction* action = AddAction(menu, name, caption, {});
    action->setCheckable(true);
    action->setChecked(true);
    connect(action, &QAction::toggled, this, std::move(run));
    return action;
  };
  checked(view, "mnuViewToolbar", "&Werkbalk", [this](bool on) {
    if (QToolBar* bar = findChild<QToolBar*>("tbDiscFace")) bar->setVisible(on);
  });
  checked(view, "mnuViewStatusBar", "&Statusbalk", [this](bool on) { statusBar()->setVisible(on); });
  checked(view, "mnuViewAxes", "&Assen", [this](bool on) { preview_->SetAxes(on); });
  checked(view, "mnuViewMask", "S&chijfmasker", [this](bool on) {
    preview_->SetMask(on, ColorOfRgb(Settings().MaskColour));
    Action("mnuWindowMaskColor")->setEnabled(on);
  });

  QMenu* window = menuBar()->addMenu("&Venster");
  window->setObjectName("mnuWindow");
  AddAction(window, "mnuWindowMaskColor", "&Maskerkleur...", [this] {
    const std::int32_t chosen = UtilityLibrary::Instance().GetAColor(this, Settings().MaskColour);
    // -1 means no colour was chosen; the stored mask colour then stays. The entry is enabled just
    // while the mask shows, so passing true below does not switch a hidden mask on.
    if (chosen == -1) return;
    Settings().MaskColour = chosen;
    preview_->SetMask(true, ColorOfRgb(chosen));
  });
  AddAction(window, "mnuWindowCentre", "Cent&reren en aanpassen tot 100%", [this] { CentreAndFit(); });
  connect(window, &QMenu::aboutToShow, this, [this] {
    Action("mnuWindowCentre")->setEnabled(!isMinimized() && !isMaximized());
    Action("mnuWindowMaskColor")->setEnabled(Action("mnuViewMask")->isChecked());
  });

  QToolBar* bar = addToolBar("tbDiscFace");
  bar->setObjectName("tbDiscFace");
  bar->setMovable(false);
  // The buttons share the menu's actions, so their enabled and checked state follows the menu
  // without further code. A name in the middle column must be one registered above, because the
  // result of Action is used at once.
  const struct {
    const char* name;
    const char* action;
    const char* icon;
  } buttons[] = {
      {"btbNew", "mnuFileNew", "document-new"},
      {"btbOpen", "mnuFileOpen", "document-open"},
      {"btbSave", "mnuFileSave", "document-save"},
      {"btbSelectImage", "mnuEditSelectImage", "insert-image"},
      {"btbImageFitX", "mnuEditImageFitX", "zoom-fit-width"},
      {"btbImageFitY", "mnuEditImageFitY", "zoom-fit-height"},
      {"btbAxes", "mnuViewAxes", "crosshairs"},
      {"btbMask", "mnuViewMask", "draw-circle"},
  };
  for (const auto& b : buttons) {
    QAction* action = Action(b.action);
    action->setIcon(QIcon::fromTheme(b.icon));
    bar->addAction(action);
    QWidget* widget = bar->widgetForAction(action);
    widget->setObjectName(b.name);
    widget->setToolTip(Q(PlainCaption(action->text().toStdString())));
  }
}

// Puts the preview at the left and three groups at the right, and connects them. The order of the
// two layout items matters to CentreAndFit, which takes the side column by its index 1.
void frmDiscFaceEditor::BuildControls() {
  auto* central = new QWidget;
  auto* layout = new QHBoxLayout(central);
  auto* frame = new QWidget;
  frame->setObjectName("pctDrawFrame");
  frame->setMinimumSize(96, 96);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->addWidget(preview_);
  preview_->setParent(frame);
  layout->addWidget(frame, 1);
  auto* side = new QVBoxLayout;
  layout->addLayout(side);

  auto* object = new QGroupBox("Beeldpositie / Zoomen");
  object->setObjectName("fraObject");
  auto* grid = new QGridLayout(object);
  lblImageSize_ = new QLabel;
  lblImageSize_->setObjectName("lblImageSize");
  lblImageDimension_ = new QLabel;
  lblImageDimension_->setObjectName("lblImageDimension");
  grid->addWidget(lblImageSize_, 0, 0, 1, 3);
  grid->addWidget(lblImageDimension_, 1, 0, 1, 3);
  const auto row = [&](int r, const char* caption, const char* boxName, QLineEdit*& box,
                       QScrollBar* bar) {
    grid->addWidget(new QLabel(caption), r, 0);
    box = new QLineEdit;
    box->setObjectName(boxName);
    box->setMaximumWidth(80);
    grid->addWidget(box, r, 1);
    grid->addWidget(bar, r, 2);
  };
  // The ranges equal the document's limits for position and zoom, so a clamped value fits on the
  // bar. One position step is 15 twips, a pixel at 96 per inch.
  scbX_ = PositionBar(new QScrollBar(Qt::Horizontal), "scbX", -32000, 32000, 15, 45);
  scbY_ = PositionBar(new QScrollBar(Qt::Horizontal), "scbY", -32000, 32000, 15, 45);
  scbZ_ = PositionBar(new UpDownBar, "scbZ", 0, 4000, 1, 5);
  row(2, "X:", "txtX", txtX_, scbX_);
  row(3, "Y:", "txtY", txtY_, scbY_);
  row(4, "Zoomen (%):", "txtZ", txtZ_, scbZ_);
  scbZ_->setFixedHeight(txtZ_->sizeHint().height());
  sldZ_ = new QSlider(Qt::Horizontal);
  sldZ_->setObjectName("sldZ");
  sldZ_->setRange(0, 400);  // the slider covers the usual zooms; the box and bar go to 4000
  grid->addWidget(sldZ_, 5, 0, 1, 3);
  side->addWidget(object);
  connect(txtX_, &QLineEdit::editingFinished, this, [this] { PositionEdited(txtX_, true); });
  connect(txtY_, &QLineEdit::editingFinished, this, [this] { PositionEdited(txtY_, false); });
  // ShowPosition rewrites the box from the record, so a value out of range is corrected in sight:
  // 5000 comes back as 4000.
  connect(txtZ_, &QLineEdit::editingFinished, this, [this] {
    if (!loading_) document_.ZoomImage(static_cast<float>(LeadingNumber(txtZ_->text().toStdString())));
    ShowPosition();
  });
  // Also fires when ShowPosition sets the bar, hence the test of loading_. The other coordinate
  // comes from the record and not from its bar, which holds whole twips and would round it.
  connect(scbX_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!loading_) document_.MoveImage(static_cast<float>(v), document_.Face().Image().Y);
    ShowPosition();
  });
  connect(scbY_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!loading_) document_.MoveImage(document_.Face().Image().X, static_cast<float>(v));
    ShowPosition();
  });
  // Both drive the same zoom; ShowPosition then levels the other one with it. They hold whole
  // percents, so a fitted zoom of 200.6 shows as 201 while the record keeps its fraction.
  for (QAbstractSlider* zoom : {static_cast<QAbstractSlider*>(scbZ_), static_cast<QAbstractSlider*>(sldZ_)})
    connect(zoom, &QAbstractSlider::valueChanged, this, [this](int v) {
      if (!loading_) document_.ZoomImage(static_cast<float>(v));
      ShowPosition();
    });

  auto* background = new QGroupBox("Achtergrond");
  background->setObjectName("fraBackground");
  auto* backgroundGrid = new QGridLayout(background);
  QPushButton* colour = Button("cmdBackgroundColor", "Opvu&lkleur...");
  swatch_ = new QLabel;
  swatch_->setObjectName("pctBackgroundColorHolder");
  swatch_->setFixedSize(24, 24);
  swatch_->setAutoFillBackground(true);
  QPushButton* bitmap = Button("cmdBackgroundBitmap", "Bi&tmaps naast elkaar...");
  imgBackground_ = new QLabel;
  imgBackground_->setObjectName("imgBackground");
  imgBackground_->setFixedSize(24, 24);
  cmdBackgroundRemove_ = Button("cmdBackgroundRemove", "Verwijderen");
  backgroundGrid->addWidget(colour, 0, 0);
  backgroundGrid->addWidget(swatch_, 0, 1);
  backgroundGrid->addWidget(bitmap, 1, 0);
  backgroundGrid->addWidget(imgBackground_, 1, 1);
  backgroundGrid->addWidget(cmdBackgroundRemove_, 2, 0);
  side->addWidget(background);
  connect(colour, &QPushButton::clicked, this, [this] { ChooseBackgroundColor(); });
  connect(bitmap, &QPushButton::clicked, this, [this] { ChooseBackgroundBitmap(); });
  connect(cmdBackgroundRemove_, &QPushButton::clicked, this,
          [this] { document_.RemoveBackgroundBitmap(); });

  auto* text = new QGroupBox("Tekst variabele");
  text->setObjectName("fraText");
  auto* textGrid = new QGridLayout(text);
  txtText_ = new QPlainTextEdit;
  txtText_->setObjectName("txtText");
  txtText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  textGrid->addWidget(txtText_, 0, 0, 1, 3);
  cmdTextFont_ = Button("cmdTextFont", "Lettertype/&Kleur...");
  cmdTextField_ = Button("cmdTextField", "Veld >");
  cmdTextFieldCheck_ = Button("cmdTextFieldCheck", "");
  cmdTextFieldCheck_->setIcon(QIcon::fromTheme("view-preview"));
  if (cmdTextFieldCheck_->icon().isNull()) cmdTextFieldCheck_->setText("?");
  cmdTextFieldCheck_->setToolTip("Velden controleren");
  cmbTextAlign_ = new QComboBox;
  cmbTextAlign_->setObjectName("cmbTextAlign");
  cmbTextAlign_->addItems({"Links", "Midden", "Rechts"});
  cmdTextRemove_ = Button("cmdTextRemove", "Verwijderen");
  textGrid->addWidget(cmdTextFont_, 1, 0);
  textGrid->addWidget(cmdTextField_, 1, 1);
  textGrid->addWidget(cmdTextFieldCheck_, 1, 2);
  textGrid->addWidget(cmbTextAlign_, 2, 0);
  textGrid->addWidget(cmdTextRemove_, 2, 1);
  side->addWidget(text);
  side->addStretch();
  // Setting the text from ShowDocument fires this as well; without the test, loading a face would
  // mark it as changed.
  connect(txtText_, &QPlainTextEdit::textChanged, this, [this] {
    if (loading_) return;
    // The box keeps lines with LF; the record with CR LF.
    document_.SetText(
        txtText_->toPlainText().replace('\n', QStringLiteral("\r\n")).toStdString());
  });
  connect(cmdTextFont_, &QPushButton::clicked, this, [this] { ChooseTextFont(); });
  connect(cmdTextField_, &QPushButton::clicked, this, [this] {
    fieldMenu_->popup(cmdTextField_->mapToGlobal(QPoint(cmdTextField_->width(), 0)));
  });
  connect(cmdTextRemove_, &QPushButton::clicked, this, [this] { document_.RemoveText(); });
  // activated comes from the user's choice alone, unlike currentIndexChanged, so setting the index
  // in ShowDocument does not come back as an edit.
  connect(cmbTextAlign_, &QComboBox::activated, this,
          [this](int index) { document_.SetTextAlign(index); });
  // Asks the preview for one copy for as long as the button is held. The first press gives copy 1,
  // the next copy 2, and so on; release sets the preview back to 0 but keeps the count.
  connect(cmdTextFieldCheck_, &QPushButton::pressed, this, [this] {
    ++previewCopy_;
    panel1_->setText(Q(FormatText("Bezig met zoeken naar kopie %1", previewCopy_) + "..."));
    preview_->SetMergeCopy(previewCopy_);
  });
  connect(cmdTextFieldCheck_, &QPushButton::released, this, [this] {
    panel1_->clear();
    preview_->SetMergeCopy(0);
  });
  // Leaving the button starts the copies at 1 again.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
    if (old == cmdTextFieldCheck_) previewCopy_ = 0;
  });

  setCentralWidget(central);
  panel1_ = new QLabel;
  panel2_ = new QLabel;
  auto* panel3 = new QLabel;
  statusBar()->setObjectName("sbrDiscFace");
  statusBar()->addWidget(panel1_, 1);
  statusBar()->addPermanentWidget(panel2_);
  statusBar()->addPermanentWidget(panel3);
}

void frmDiscFaceEditor::ReadDiameters() {
  const PrintPosition p = ParsePrintPosition(Settings().PrintPosCrop);
  inner_ = p.inner;
  outer_ = p.outer;
  preview_->SetMask(Action("mnuViewMask")->isChecked(), ColorOfRgb(Settings().MaskColour));
  preview_->SetDiameters(inner_, outer_);
}

// Brings the window in line with the record. It can run in the middle of the user's own typing or
// dragging, so it must not start edits and must leave the text box alone when nothing differs.
void frmDiscFaceEditor::ShowDocument() {
  setWindowTitle(Q(document_.Caption()));
  const DiscFaceData& face = document_.Face();
  QPalette palette = swatch_->palette();
  palette.setColor(QPalette::Window, ColorOfRgb(face.BackgroundColor));
  swatch_->setPalette(palette);
  const bool bitmap = !face.BackgroundBitmap.empty();
  imgBackground_->setPixmap(bitmap ? QPixmap(Q(face.BackgroundBitmap)).scaled(24, 24) : QPixmap());
  cmdBackgroundRemove_->setEnabled(bitmap);
  Action("mnuEditBackgroundRemove")->setEnabled(bitmap);

  const bool hasText = document_.HasText();
  const QString text = Q(face.TextBlock().Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Replacing the text would throw the cursor to the start and drop the undo history, so typing,
  // which comes back here through changed, must not cause it. Line ends are made LF first, or a
  // text of two lines would differ from the box for good.
  if (txtText_->toPlainText() != text) {
    loading_ = true;
    txtText_->setPlainText(text);
    loading_ = false;
  }
  for (QWidget* control : {static_cast<QWidget*>(cmdTextFont_), static_cast<QWidget*>(cmdTextRemove_),
                           static_cast<QWidget*>(cmdTextFieldCheck_),
                           static_cast<QWidget*>(cmbTextAlign_)})
    control->setEnabled(hasText);
  for (const char* name : {"mnuEditTextFont", "mnuEditTextRemove"}) Action(name)->setEnabled(hasText);
  // -1 leaves the list blank when there is no text. The clamp is for what a file may hold: an
  // alignment of 7 shows as Rechts, and the record keeps the 7.
  cmbTextAlign_->setCurrentIndex(hasText ? std::clamp(face.TextBlock().Align, 0, 2) : -1);
  ShowPosition();
  ShowImageInformation();
  preview_->Redraw();
  panel2_->setText(QString("In-/uitzoomen: %1%").arg(QLocale().toString(preview_->Zoom(), 'f', 1)));
}

void frmDiscFaceEditor::ShowPosition() {
  const DiscFaceElement& image = document_.Face().Image();
  const bool hasImage = document_.HasImage();
  // While loading_ is up, the bars' signals do not edit the record. A bar that really moves runs
  // this method again from its signal, and that inner run lowers loading_ early. By then it has
  // given the remaining bars their values, so the outer setValue calls change nothing and raise no
  // signal. A control added here must keep to this, or it could write a rounded value back.
  loading_ = true;
  for (QWidget* control : {static_cast<QWidget*>(txtX_), static_cast<QWidget*>(txtY_),
                           static_cast<QWidget*>(txtZ_), static_cast<QWidget*>(scbX_),
                           static_cast<QWidget*>(scbY_), static_cast<QWidget*>(scbZ_),
                           static_cast<QWidget*>(sldZ_)})
    control->setEnabled(hasImage);
  for (const char* name : {"mnuEditImageFitX", "mnuEditImageFitY", "mnuEditImageReset"})
    Action(name)->setEnabled(hasImage);
  if (hasImage) {
    txtX_->setText(QString::number(std::lround(image.X)));
    txtY_->setText(QString::number(std::lround(image.Y)));
    txtZ_->setText(QLocale().toString(image.Zoom, 'f', 1));
    scbX_->setValue(static_cast<int>(std::lround(image.X)));
    scbY_->setValue(static_cast<int>(std::lround(image.Y)));
    scbZ_->setValue(static_cast<int>(std::lround(image.Zoom)));
    // The slider ends at 400: a zoom of 1000 leaves it there, and loading_ keeps that 400 from
    // becoming the zoom.
    sldZ_->setValue(static_cast<int>(std::lround(image.Zoom)));
  } else {
    txtX_->clear();
    txtY_->clear();
    txtZ_->clear();
  }
  loading_ = false;
  preview_->Redraw();
}

void frmDiscFaceEditor::ShowImageInformation() {
  const DiscFaceElement& image = document_.Face().Image();
  if (!document_.HasImage()) {
    lblImageSize_->clear();
    lblImageDimension_->clear();
    return;
  }
  const QFileInfo info(Q(image.ImagePath));
  // Read from disk now, and 0 when the file is gone. The dimensions below come from the record
  // instead, at 15 twips to a pixel: 3000 gives 200.
  lblImageSize_->setText("Bestandsgrootte: " + QLocale().toString(info.size()));
  lblImageDimension_->setText(QString("%1 x %2")
                                  .arg(std::lround(image.NaturalW / 15))
                                  .arg(std::lround(image.NaturalH / 15)));
}

void frmDiscFaceEditor::PositionEdited(QLineEdit* box, bool isX) {
  if (loading_) return;
  const auto value = static_cast<float>(LeadingNumber(box->text().toStdString()));
  const DiscFaceElement& image = document_.Face().Image();
  document_.MoveImage(isX ? value : image.X, isX ? image.Y : value);
  ShowPosition();
}

void frmDiscFaceEditor::RebuildRecentMenu() {
  recentMenu_->clear();
  int shown = 0;
  for (std::size_t n = 0; n < Settings().RecentDiscFaces.size(); ++n) {
    const std::string& path = Settings().RecentDiscFaces[n];
    // Numbers follow the place in the list, so an empty second name leaves entries 1 and 3.
    if (path.empty()) continue;
    QAction* entry = recentMenu_->addAction(Q("&" + std::to_string(n + 1) + "  " + path));
    entry->setObjectName(Q("mnuFileMRU(" + std::to_string(n + 1) + ")"));
    // The path is copied into the lambda, because opening pushes the recent list and rebuilds this
    // menu. New asks about unsaved edits before Open, which does not; when Open then fails, the
    // window keeps an empty untitled face.
    connect(entry, &QAction::triggered, this, [this, path] {
      if (document_.New()) document_.Open(path);
    });
    ++shown;
  }
  recentMenu_->setEnabled(shown > 0);
}

void frmDiscFaceEditor::ChooseImage() {
  std::string file;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(this, 1, "Bitmapafbeelding", kPictureFilter,
                                                          file) != 1)
    return;
  TrimAtNull(file);
  document_.ChooseImage(file);
  ShowPosition();
}

void frmDiscFaceEditor::ChooseBackgroundColor() {
  const std::int32_t chosen =
      UtilityLibrary::Instance().GetAColor(this, document_.Face().BackgroundColor);
  // -1 stands for a cancelled choice and cannot be mistaken for a colour: white, the highest, is
  // 0x00FFFFFF.
  if (chosen != -1) document_.SetBackgroundColor(chosen);
}

void frmDiscFaceEditor::ChooseBackgroundBitmap() {
  std::string file;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(this, 1, "Bitmapafbeelding", kPictureFilter,
                                                          file) != 1)
    return;
  TrimAtNull(file);
  document_.SetBackgroundBitmap(file);
}

void frmDiscFaceEditor::ChooseTextFont() {
  const DiscFaceElement& text = document_.Face().TextBlock();
  const DiscFaceFont current = SplitFontSpec(text.Font);
  // The dialog works on separate parts and the record on one string, so the spec is split before
  // and joined after; the colour travels beside it. The default spec gives Arial, 240 twips or 12
  // points, weight 400, neither italic nor underlined.
  FontChoice font{current.face, current.height, current.weight, current.italic, current.underline,
                  text.TextColor};
  if (!UtilityLibrary::Instance().GetAFont(this, font)) return;
  document_.SetTextFont(JoinFontSpec({font.faceName, font.size, font.weight, font.italic,
                                      font.underline}),
                        font.color);
}

// Goes through the text box, not the document: the insertion lands at the cursor, replaces a
// selection, and textChanged carries it to SetText. In an empty box this can start a new text
// block.
void frmDiscFaceEditor::InsertField(int entry) {
  txtText_->insertPlainText(QString::fromUtf8(kMergeFieldForms[entry]));
  txtText_->setFocus();
}

void frmDiscFaceEditor::CentreAndFit() {
  const int previewSide = static_cast<int>(kPreviewShorterSideTwips / 15) + 4;
  const QSize side = centralWidget()->layout()->itemAt(1)->layout()->sizeHint();
  resize(previewSide + side.width() + 40,
         std::max(previewSide, side.height()) + menuBar()->sizeHint().height() +
             (statusBar()->isVisible() ? statusBar()->sizeHint().height() : 0) + 60);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // An area of 1920 pixels and a window of 800 give a left margin of 560. The max keeps the top
    // left corner on the screen when the window is larger than the area.
    move(area.left() + std::max(0, (area.width() - width()) / 2),
         area.top() + std::max(0, (area.height() - height()) / 2));
  }
}

void frmDiscFaceEditor::closeEvent(QCloseEvent* event) {
  // False means cancelled or not saved; the window then stays, with its edits. Once accepted, the
  // close deletes the window and gEditor turns null.
  if (!document_.AskToSave()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace velto
