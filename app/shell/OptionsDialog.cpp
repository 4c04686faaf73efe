/*
 * Builds the options dialog, fills its controls from the program's settings and writes them back
 * when OK is pressed and the typed fields pass CheckOptions. Every page is built first; the tabs
 * the edition leaves out are removed afterwards. The tab to open on and the password unlock are
 * kept in OptionsState, which outlives each dialog. Removing the password and the read speed
 * change in ShowLinkTechnologies reach the settings without OK.
 */
#include "OptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "AppSettings.h"
#include "EditionConfig.h"
#include "FreeSpace.h"
#include "InterfaceFont.h"
#include "MessageBox.h"
#include "MessageButtons.h"
#include "PasswordDialog.h"
#include "PlainCaption.h"
#include "SizeFormat.h"
#include "UtilityLibrary.h"
#include "common/Clock.h"

namespace velto {
namespace {

// The 16-bit settings are written as -1 for on and 0 for off; when reading, On accepts any
// non-zero value.
constexpr std::int16_t kOn16 = -1;
// The wait in milliseconds between arriving on the restriction page and the password check;
// ScaledMs adjusts it before use.
constexpr int kGateDelayMs = 100;
// Stored seconds of 0 mean a manual start. The box then shows this number instead, so a user who
// switches to automatic starts from a usable wait.
constexpr int kShownWhenManualSeconds = 30;
// Runs parallel to optLog: LoadFromSettings finds the button by the limit and StoreIntoSettings
// finds the limit by the button. The captions and names in BuildViewPage must keep the same order.
constexpr std::array<std::int16_t, 4> kLogLimits = {100, 500, 1000, 10000};
// Each page widget carries its page number, counted from 1, under this property. Tab positions
// shift when tabs are removed, but this number does not, so code that means a certain page must
// compare it and not the tab index.
constexpr char kPageProperty[] = "optionsPage";
constexpr char kTempFrameCaption[] = "Tijdelijke map";

bool On(std::int16_t flag) { return flag != 0; }
std::int16_t Flag(const QCheckBox* box) { return box->isChecked() ? kOn16 : 0; }
// For the settings that hold 1 rather than -1 when on. StoreIntoSettings has to pick the helper
// that fits the setting, as the two forms differ in value though both load as ticked.
std::int32_t OneOrZero(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

QCheckBox* Check(QWidget* owner, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), owner);
  box->setObjectName(name);
  return box;
}

QRadioButton* Option(QWidget* owner, const std::string& name, const char* caption) {
  auto* option = new QRadioButton(QString::fromUtf8(caption), owner);
  option->setObjectName(QString::fromStdString(name));
  return option;
}

// Creates one radio button for each caption, named after its index as in optMix(0), and puts them
// in a group of their own. The group makes them exclude each other, even when other radio buttons
// share the parent. The index is what gets stored in the settings, so the captions must not be
// reordered.
template <std::size_t N>
void MakeOptions(std::array<QRadioButton*, N>& options, QWidget* owner, const char* name,
                 const std::array<const char*, N>& captions) {
  auto* group = new QButtonGroup(owner);
  for (std::size_t i = 0; i < N; ++i) {
    options[i] = Option(owner, std::string(name) + "(" + std::to_string(i) + ")", captions[i]);
    group->addButton(options[i], static_cast<int>(i));
  }
}

// Gives the index of the checked button, or 0 when none is checked, so the result can be used as
// an index without a further check.
template <std::size_t N>
int ChosenIndex(const std::array<QRadioButton*, N>& options) {
  for (std::size_t i = 0; i < N; ++i)
    if (options[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

// An index outside the options selects the first one. A stored 7 for three options therefore shows
// option 0, and pressing OK then stores 0.
template <std::size_t N>
void Choose(const std::array<QRadioButton*, N>& options, int index) {
  options[static_cast<std::size_t>(index >= 0 && index < static_cast<int>(N) ? index : 0)]
      ->setChecked(true);
}

QLabel* Note(QWidget* owner, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), owner);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

QGroupBox* Frame(QWidget* owner, const char* caption) {
  return new QGroupBox(QString::fromUtf8(caption), owner);
}

// The controls one below the other, the room left below them.
void StackInColumn(QWidget* page, std::initializer_list<QWidget*> controls) {
  auto* layout = new QVBoxLayout(page);
  for (QWidget* control : controls) layout->addWidget(control);
  layout->addStretch();
}

QWidget* Page(QWidget* owner) {
  auto* page = new QWidget(owner);
  page->setAutoFillBackground(true);
  return page;
}

// The position is the stored NewJobAction. The three actions without verifying must stay in front,
// because an edition that does not offer verifying lists only the first three.
const char* const kActions[] = {"Uitsluitend test",
                                "Testen en, indien OK, opnemen",
                                "Opnemen",
                                "Testen, opnemen en verifiëren",
                                "Opnemen en verifiëren",
                                "Alleen verifiëren"};
// The position in this list, not the number of rounds, is stored as NewJobVerify: "Om de 5 ronden"
// is stored as 3.
const char* const kVerifyEvery[] = {"Elke ronde verifiëren", "Om de 2 ronden verifiëren",
                                    "Om de 3 ronden verifiëren", "Om de 5 ronden verifiëren",
                                    "Om de 10 ronden verifiëren"};

}  // namespace

// Only four pages can be missing, and only in the basic package. The page number itself is not
// checked, so any other number counts as shown.
bool PageShown(int page) {
  const bool removed = page == kPageRestriction || page == kPageAdvanced || page == kPageJobRound ||
                       page == kPageAudioDisc;
  return !(removed && Edition().BasicPackage());
}

// Turns a page number into a tab position counted from 1 by counting the shown pages up to it. In
// the basic package the temporary folder page, number 5, is tab 4, because the audio disc page
// before it is left out. A page that is itself left out gives 0, which makes the dialog open on
// its first tab.
int TabPositionOfPage(int page) {
  if (!PageShown(page)) return 0;
  int position = 0;
  for (int shown = 1; shown <= page; ++shown)
    if (PageShown(shown)) ++position;
  return position;
}

// One state for the whole run of the program, created at the first call. A new dialog therefore
// opens on the tab remembered last and does not ask again for a password already given.
OptionsRunState& OptionsState() {
  static OptionsRunState state;
  return state;
}

// Functions the rest of the program fills in. The dialog tests each one before calling it, so any
// of them may be left empty.
OptionsServices& OptionsDialogServices() {
  static OptionsServices services;
  return services;
}

frmOptions::frmOptions(QWidget* owner) : QDialog(owner) {
  setObjectName("frmOptions");
  setWindowTitle("Opties");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  tbsOptions = new QTabWidget(this);
  tbsOptions->setObjectName("tbsOptions");
  AddPages();
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Annuleren", this);
  cmdCancel->setObjectName("cmdCancel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tbsOptions);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);
  // Ties the dialog to the size its contents ask for; the user cannot resize it, and it adapts by
  // itself when controls are shown or hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ApplyUiFont(this);
  // The basic package leaves out the restriction, advanced, job/round and
  // audio disc pages.
  for (int tab = tbsOptions->count() - 1; tab >= 0; --tab)
    if (!PageShown(tbsOptions->widget(tab)->property(kPageProperty).toInt()))
      tbsOptions->removeTab(tab);
  // The remembered position counts the shown tabs from 1. A position of 0, or one beyond the tabs
  // that are left, opens the first tab.
  const int position = OptionsState().page;
  tbsOptions->setCurrentIndex(position >= 1 && position <= tbsOptions->count() ? position - 1 : 0);
  // Removing a tab does not delete its page, so the controls of left-out pages still exist. They
  // are loaded here and stored on OK like the others, which is why neither routine has to ask for
  // the edition.
  LoadFromSettings();
  // Must follow the loading, since it may clear the read speed box that was just filled from the
  // settings.
  ShowLinkTechnologies();
  // Connected only now, so that choosing the first tab and loading the values set off no handlers.
  // What those handlers would have done is done by hand: LoadFromSettings enables the dependent
  // controls, and the call of TabChanged below starts the password check if the dialog opens on
  // the restriction page.
  ConnectControls();
  TabChanged();
  // Key presses go to the control that has the focus, so the filter must sit on each child for
  // Ctrl+Tab to work everywhere. Controls created after this loop would not be covered.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void frmOptions::AddPages() {
  // The order fixes the page numbers: entry i becomes page i + 1 and takes caption i of
  // OptionsPageCaptions. A page moved here must move in the captions and in the kPage constants
  // too.
  QWidget* const pages[] = {BuildGeneralPage(),   BuildViewPage(),      BuildDataDiscPage(),
                            BuildAudioDiscPage(), BuildTemporaryPage(), BuildBlankSizePage(),
                            BuildJobRoundPage(),  BuildAdvancedPage(),  BuildRestrictionPage()};
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    pages[i]->setProperty(kPageProperty, static_cast<int>(i + 1));
    pages[i]->setObjectName(QString("fraPage%1").arg(i + 1));
    tbsOptions->addTab(pages[i], QString::fromStdString(OptionsPageCaptions()[i]));
  }
}

QWidget* frmOptions::BuildGeneralPage() {
  QWidget* page = Page(tbsOptions);
  auto* defaults = Frame(page, "Standaardinstellingen bij maken van nieuwe taak");
  chkNewJobRemember =
      Check(defaults, "chkNewJobRemember", "&Instellingen van laatst gestarte taak onthouden");
  lblSpeed = new QLabel("&Snelheid:", defaults);
  cmbNewJobSpeed = new QComboBox(defaults);
  cmbNewJobSpeed->setObjectName("cmbNewJobSpeed");
  // The buddy receives the focus when the letter after "&" in the label is pressed; a label cannot
  // take it itself.
  lblSpeed->setBuddy(cmbNewJobSpeed);
  cmbNewJobAction = new QComboBox(defaults);
  cmbNewJobAction->setObjectName("cmbNewJobAction");
  // LoadFromSettings limits the stored action to the entries added here.
  const int actions = Edition().OffersVerify() ? 6 : 3;
  for (int i = 0; i < actions; ++i) cmbNewJobAction->addItem(QString::fromUtf8(kActions[i]));
  cmbNewJobVerify = new QComboBox(defaults);
  cmbNewJobVerify->setObjectName("cmbNewJobVerify");
  for (const char* text : kVerifyEvery) cmbNewJobVerify->addItem(QString::fromUtf8(text));
  // Hidden but still filled, so the stored value is loaded and written back even when the edition
  // does not offer verifying.
  cmbNewJobVerify->setVisible(Edition().OffersVerify());
  MakeOptions<3>(optNewJobSelectRecorder, defaults, "optNewJobSelectRecorder",
                 {"&Geen recorder of leesapparaat kiezen",
                  "Laatst geselecteerde &recorder en leesapparaat opnieuw kiezen",
                  "Altijd alle &vergelijkbare recorders en laatst geselecteerde leesapparaat "
                  "kiezen"});
  auto* grid = new QGridLayout(defaults);
  grid->addWidget(chkNewJobRemember, 0, 0, 1, 4);
  grid->addWidget(lblSpeed, 1, 0);
  grid->addWidget(cmbNewJobSpeed, 1, 1);
  grid->addWidget(cmbNewJobAction, 1, 2);
  grid->addWidget(cmbNewJobVerify, 1, 3);
  for (int i = 0; i < 3; ++i) grid->addWidget(optNewJobSelectRecorder[i], 2 + i, 0, 1, 4);

  // The title stays empty here; ShowLinkTechnologies sets it from the recorders' techniques or
  // hides the whole frame when there are none.
  fraBurnProof = Frame(page, "");
  fraBurnProof->setObjectName("fraBurnProof");
  // Option 0 is off. The two others both count as on, and choosing either clears the read speed
  // test through the handler in ConnectControls.
  MakeOptions<3>(
      optBurnProof, fraBurnProof, "optBurnProof",
      {"&Uitschakelen", "Inschak&elen", "Alleen inschakelen voor taken met één enkel &station"});
  auto* burnProof = new QHBoxLayout(fraBurnProof);
  for (QRadioButton* option : optBurnProof) burnProof->addWidget(option);

  chkCheckSpeed = Check(page, "chkCheckSpeed",
                        "Leessnelheid &testen voordat u rechtstreeks gaat kopiëren van een schijf");
  chkPlaySounds = Check(page, "chkPlaySounds", "Geluiden afs&pelen");
  chkDisableAutorun = Check(page, "chkDisableAutorun",
                            "&Afscherming Autorun (Autorun audio-CD's en CD-ROM's uitschakelen "
                            "wanneer deze toepassing open is)");
  chkShowWizard =
      Check(page, "chkShowWizard", "Startprogramma &weergeven bij start van toepassing");
  // When the edition has no starter the box is only hidden; its setting is still loaded and
  // stored.
  chkShowWizard->setVisible(Edition().StarterOn());
  StackInColumn(page, {defaults, fraBurnProof, chkCheckSpeed, chkPlaySounds, chkDisableAutorun,
                       chkShowWizard});
  return page;
}

QWidget* frmOptions::BuildViewPage() {
  QWidget* page = Page(tbsOptions);
  chkNewJobMaxmized = Check(page, "chkNewJobMaxmized", "Eerste taak ma&ximaliseren");
  chkShowConfirmation = Check(page, "chkShowConfirmation",
                              "Geeft het &bevestigingsvenster weer voordat een taak start");
  chkShowResult = Check(page, "chkShowResult", "&Resultaatbericht weergeven na einde taak");
  chkFlatToolbars = Check(page, "chkFlatToolbars", "Platte &werkbalken");
  chkLogGrid = Check(page, "chkLogGrid", "R&asterlijnen in lijstweergaven");
  chkShowSplashBitmap = Check(page, "chkShowSplashBitmap",
                              "Geeft het bitmap-&logo weer wanneer er geen taak open is");
  chkShowSectors = Check(page, "chkShowSectors", "Geeft s&ectoren voor elk schijfformaat weer");
  auto* log = Frame(page, "Activiteitenlogboek");
  MakeOptions<4>(optLog, log, "optLog", {"100", "500", "1000", "10000"});
  const char* const names[] = {"optLog100", "optLog500", "optLog1000", "optLog10000"};
  auto* logLayout = new QHBoxLayout(log);
  logLayout->addWidget(new QLabel("Hoe&veel gegevens onthouden:", log));
  for (std::size_t i = 0; i < optLog.size(); ++i) {
    // Replaces the indexed name that MakeOptions gave, so these buttons are found by their limit,
    // as in optLog500.
    optLog[i]->setObjectName(names[i]);
    logLayout->addWidget(optLog[i]);
  }
  StackInColumn(page, {chkNewJobMaxmized, chkShowConfirmation, chkShowResult, chkFlatToolbars,
                       chkLogGrid, chkShowSplashBitmap, chkShowSectors, log});
  return page;
}

QWidget* frmOptions::BuildDataDiscPage() {
  QWidget* page = Page(tbsOptions);
  chkLoadTrackMode =
      Check(page, "chkLoadTrackMode",
            "&Nieuw volume als standaard gebruiken in plaats van Laatste track laden");
  auto* drop = Frame(page, "Mappen en bestanden toevoegen");
  MakeOptions<3>(optDropOption, drop, "optDropOption",
                 {"Gedeeltelijk &pad (\\Mijn documenten\\*.* in de hoofdmap van de schijf)",
                  "&Volledige pad (\\Windows\\Desktop\\Mijn documenten\\*.* op de schijf)",
                  "Vr&agen (dialoogvenster Map op schijf wijzigen wordt geopend voor elk "
                  "gegeven)"});
  auto* dropLayout = new QVBoxLayout(drop);
  for (QRadioButton* option : optDropOption) dropLayout->addWidget(option);
  chkReadable = Check(page, "chkReadable",
                      "Elk bestand &controleren op leesbevoegdheid bij verwerking (Aanbevolen)");
  chkStopUnreadable =
      Check(page, "chkStopUnreadable",
            "De taak &stoppen als een bestand tijdens het opnemen niet leesbaar is");
  chkHandleVideoTs = Check(page, "chkHandleVideoTs",
                           "&Mappen VIDEO_TS en AUDIO_TS herkennen, controleren en formatteren op "
                           "basis van DVD-specificatie");
  // Only the visibility depends on the edition. The value still passes from the settings to the
  // box and back.
  chkHandleVideoTs->setVisible(Edition().ManagesDvd());
  StackInColumn(page, {chkLoadTrackMode, drop, chkReadable, chkStopUnreadable, chkHandleVideoTs});
  return page;
}

// No handler links the boxes for showing to those for copying, so gaps or codes can be copied
// without being shown, and the other way round.
QWidget* frmOptions::BuildAudioDiscPage() {
  QWidget* page = Page(tbsOptions);
  chkPreGapsShow =
      Check(page, "chkPreGapsShow", "B&eginintervallen weergeven in de Schijfverkenner");
  chkPreGapsCopy = Check(page, "chkPreGapsCopy",
                         "&Beginintervallen berekenen en kopiëren bij kopiëren van schijf of maken "
                         "van Disc-Capsule");
  chkUPCISRCShow = Check(page, "chkUPCISRCShow", "&UPC en ISRC weergeven in de Schijfverkenner");
  chkUPCISRCCopy = Check(page, "chkUPCISRCCopy",
                         "U&PC en ISRC kopiëren bij kopiëren van schijf of maken van Disc-Capsule");
  StackInColumn(page, {chkPreGapsShow, chkPreGapsCopy, chkUPCISRCShow, chkUPCISRCCopy});
  return page;
}

QWidget* frmOptions::BuildTemporaryPage() {
  QWidget* page = Page(tbsOptions);
  auto* frame = Frame(page, kTempFrameCaption);
  txtTemp = new QLineEdit(frame);
  txtTemp->setObjectName("txtTemp");
  btnBrowseTemp = new QPushButton("...", frame);
  btnBrowseTemp->setObjectName("btnBrowseTemp");
  btnBrowseTemp->setToolTip("Bladeren...");
  btnDefaultTemp = new QPushButton("Standaar&dinst.", frame);
  btnDefaultTemp->setObjectName("btnDefaultTemp");
  // Filled when the settings are loaded and again at each change of txtTemp, so it also follows
  // the browse and default buttons, which only set that text.
  lblFree = new QLabel(frame);
  lblFree->setObjectName("lblFree");
  auto* grid = new QGridLayout(frame);
  grid->addWidget(txtTemp, 0, 0);
  grid->addWidget(btnBrowseTemp, 0, 1);
  grid->addWidget(btnDefaultTemp, 0, 2);
  grid->addWidget(lblFree, 1, 0, 1, 3);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(frame);
  layout->addStretch();
  return page;
}

QWidget* frmOptions::BuildBlankSizePage() {
  QWidget* page = Page(tbsOptions);
  MakeOptions<3>(optBlankSize, page, "optBlankSize",
                 {"De exacte afmetingen gebr&uiken die worden aangegeven door de schijf",
                  "&Overburn gebruiken voor volgende hoeveelheid gegevens",
                  "De &afmetingen van de volgende schijf gebruiken"});
  const auto sectorBox = [page](const char* name) {
    auto* box = new QLineEdit(page);
    box->setObjectName(name);
    // Seven characters keep a typed count at 9999999 or less, far inside the 32 bits it is
    // converted to.
    box->setMaxLength(7);
    return box;
  };
  txtOverburnSize = sectorBox("txtOverburnSize");
  lblOverburnCaption = new QLabel("O&verburn (in sectoren):", page);
  lblOverburnCaption->setBuddy(txtOverburnSize);
  lblOverburnSize = new QLabel(page);
  lblOverburnSize->setObjectName("lblOverburnSize");
  txtBlankSize = sectorBox("txtBlankSize");
  lblBlankCaption = new QLabel("Leeg &formaat (in sectoren):", page);
  lblBlankCaption->setBuddy(txtBlankSize);
  lblBlankSize = new QLabel(page);
  lblBlankSize->setObjectName("lblBlankSize");
  lblOverburnNote = Note(
      page, "lblOverburnNote",
      "Als u 'overburn' wilt gebruiken, met andere woorden als u iets meer wilt opnemen dan de "
      "maximale hoeveelheid die wordt aangegeven op de lege schijf, stelt u hier de "
      "overburn-waarde of een volledig willekeurige schijfgrootte in. Houdt u er rekening mee dat "
      "u hierdoor het risico loopt van opnamefouten en mogelijke problemen bij het lezen van de "
      "schijf in commerciële spelers of CD-ROM- en DVD-ROM-stations.");
  auto* grid = new QGridLayout(page);
  grid->addWidget(optBlankSize[0], 0, 0, 1, 3);
  grid->addWidget(optBlankSize[1], 1, 0, 1, 3);
  grid->addWidget(lblOverburnCaption, 2, 0);
  grid->addWidget(txtOverburnSize, 2, 1);
  grid->addWidget(lblOverburnSize, 2, 2);
  grid->addWidget(optBlankSize[2], 3, 0, 1, 3);
  grid->addWidget(lblBlankCaption, 4, 0);
  grid->addWidget(txtBlankSize, 4, 1);
  grid->addWidget(lblBlankSize, 4, 2);
  grid->addWidget(lblOverburnNote, 5, 0, 1, 3);
  grid->setRowStretch(6, 1);
  return page;
}

QWidget* frmOptions::BuildJobRoundPage() {
  QWidget* page = Page(tbsOptions);
  chkCountOnlyGoods = Check(page, "chkCountOnlyGoods",
                            "Aantal nog te verwerken schijven berekenen, alleen &correcte schijven "
                            "tellen");
  auto* start = Frame(page, "Start ronde");
  // This button and the next get no button group. They exclude each other because radio buttons
  // with the same parent do so by default, so another radio button placed directly in this frame
  // would join them.
  optRoundStartManual = Option(start, "optRoundStartManual",
                               "Hand&matig (wacht totdat de gebruiker de laden heeft gesloten)");
  optRoundStartAutomatic =
      Option(start, "optRoundStartAutomatic", "De laden &automatisch sluiten na (seconden):");
  txtCloseSeconds = new QLineEdit(start);
  txtCloseSeconds->setObjectName("txtCloseSeconds");
  // Three characters limit the wait to 999 seconds.
  txtCloseSeconds->setMaxLength(3);
  auto* startGrid = new QGridLayout(start);
  startGrid->addWidget(optRoundStartManual, 0, 0, 1, 2);
  startGrid->addWidget(optRoundStartAutomatic, 1, 0);
  startGrid->addWidget(txtCloseSeconds, 1, 1);
  auto* finish = Frame(page, "Einde van ronde");
  chkRoundFinishPause =
      Check(finish, "chkRoundFinishPause", "Automatisch &pauzeren aan het einde van elke ronde");
  // Option 0 leaves the trays closed. EnableRoundControls relies on that position when it forces
  // the pause at the end of the round.
  MakeOptions<3>(optRoundFinish, finish, "optRoundFinish",
                 {"Geen lade&n openen (pauze is verplicht)",
                  "Alle laden &openen, ongeacht of de schijven correct of incorrect zijn",
                  "Alleen &de laden voor correcte schijven openen"});
  auto* finishLayout = new QVBoxLayout(finish);
  finishLayout->addWidget(chkRoundFinishPause);
  for (QRadioButton* option : optRoundFinish) finishLayout->addWidget(option);
  lblJobRoundNote = Note(page, "lblJobRoundNote",
                         "De ladeopties Taak starten en Einde van ronde zijn alleen beschikbaar op "
                         "recorders die handmatig worden geladen, niet op recorders binnen "
                         "autoloaders.");
  StackInColumn(page, {chkCountOnlyGoods, start, finish, lblJobRoundNote});
  return page;
}

QWidget* frmOptions::BuildAdvancedPage() {
  QWidget* page = Page(tbsOptions);
  cmbCache = new QComboBox(page);
  cmbCache->setObjectName("cmbCache");
  // Each entry carries its buffer count as data. Loading and storing go by that data and not by
  // the position, so the list can change without altering the meaning of a stored setting. One
  // buffer is 16 * 2352 = 37632 bytes.
  for (const int buffers : CacheBufferCounts())
    cmbCache->addItem(QString::fromStdString(CacheEntryText(buffers)), buffers);
  auto* cacheLabel = new QLabel("Aantal &buffers (16*2352 bytes elk):", page);
  cacheLabel->setBuddy(cmbCache);
  auto* errors = Frame(page, "");
  // The two buttons are separate members rather than an array, so they are grouped by hand instead
  // of through MakeOptions.
  auto* errorGroup = new QButtonGroup(errors);
  optShowCompleteError =
      Option(errors, "optShowCompleteError", "&Volledige opdracht (12 bytes) en waarde (14 bytes)");
  optShowShortError = Option(errors, "optShowShortError", "&Alleen Opdracht, Waarde, ASC en ASCQ");
  errorGroup->addButton(optShowCompleteError);
  errorGroup->addButton(optShowShortError);
  auto* errorLayout = new QVBoxLayout(errors);
  errorLayout->addWidget(optShowCompleteError);
  errorLayout->addWidget(optShowShortError);
  auto* mixing = Frame(page, "");
  MakeOptions<3>(optMix, mixing, "optMix",
                 {"&Willekeurig station", "Stations moeten van hetzelfde &model zijn",
                  "Moeten van hetzelfde model zijn en dezelfde &Fw. gebruiken (aanbevolen)"});
  // These names replace the indexed ones of MakeOptions; the position 0 to 2 is still what is
  // stored as DriveMixing.
  optMix[0]->setObjectName("optMixNoRestrict");
  optMix[1]->setObjectName("optMixSameDescr");
  optMix[2]->setObjectName("optMixSameDescrAndVersion");
  auto* mixLayout = new QVBoxLayout(mixing);
  for (QRadioButton* option : optMix) mixLayout->addWidget(option);
  auto* readErrors = Frame(page, "");
  auto* readGroup = new QButtonGroup(readErrors);
  optErrReadReturnError = Option(readErrors, "optErrReadReturnError", "De &fout retourneren");
  optErrReadGoAhead = Option(readErrors, "optErrReadGoAhead",
                             "Blanco gegevens of &stilte invoegen en zo ver mogelijk doorgaan");
  readGroup->addButton(optErrReadReturnError);
  readGroup->addButton(optErrReadGoAhead);
  auto* readLayout = new QVBoxLayout(readErrors);
  readLayout->addWidget(optErrReadReturnError);
  readLayout->addWidget(optErrReadGoAhead);
  auto* layout = new QVBoxLayout(page);
  auto* cacheRow = new QHBoxLayout;
  cacheRow->addWidget(cacheLabel);
  cacheRow->addWidget(cmbCache);
  cacheRow->addStretch();
  layout->addLayout(cacheRow);
  for (QWidget* control : {errors, mixing, readErrors}) layout->addWidget(control);
  layout->addStretch();
  return page;
}

QWidget* frmOptions::BuildRestrictionPage() {
  QWidget* page = Page(tbsOptions);
  // Nothing of the page shows before the password gate has let the user in.
  fraRestriction = new QWidget(page);
  fraRestriction->setObjectName("fraRestriction");
  auto* password = Frame(fraRestriction, "Wachtwoord ter beveiliging van dit tabblad Opties");
  lblPsw = new QLabel(password);
  lblPsw->setObjectName("lblPsw");
  btnSetEditPsw = new QPushButton("In&stellen/Wijzigen...", password);
  btnSetEditPsw->setObjectName("btnSetEditPsw");
  btnRemovePsw = new QPushButton("Ve&rwijderen", password);
  btnRemovePsw->setObjectName("btnRemovePsw");
  auto* passwordRow = new QHBoxLayout(password);
  passwordRow->addWidget(lblPsw);
  passwordRow->addStretch();
  passwordRow->addWidget(btnSetEditPsw);
  passwordRow->addWidget(btnRemovePsw);
  chkRestrictCopy = Check(fraRestriction, "chkRestrictCopy",
                          "&Het gebruik van functie voor kopiëren van schijf naar schijf niet "
                          "toestaan");
  chkRestrictExtract =
      Check(fraRestriction, "chkRestrictExtract",
            "Het maken van &Disc-Capsules en de extractie van tracks niet toestaan");
  chkRestrictCompilation = Check(fraRestriction, "chkRestrictCompilation",
                                 "Het opnemen van audio&compilaties niet toestaan");
  auto* codes =
      Frame(fraRestriction, "Beperken welke merken schijven worden geaccepteerd (via OSJ-code)");
  txtRestrictOSJ = new QPlainTextEdit(codes);
  txtRestrictOSJ->setObjectName("txtRestrictOSJ");
  // Tab leaves the box instead of typing a tab character between the codes.
  txtRestrictOSJ->setTabChangesFocus(true);
  auto* note = Note(codes, "lblNoteRestrictOSJ",
                    "&Accepteer alleen lege schijven met deze OSJ-codes. Geef de codes op in de "
                    "indeling MMSSFF (bijvoorbeeld 972701), met één code per regel. Laat de lijst "
                    "leeg als u een willekeurig merk wilt accepteren.");
  // The note's text holds an "&", so its letter moves the focus to the codes box.
  note->setBuddy(txtRestrictOSJ);
  auto* codesRow = new QHBoxLayout(codes);
  codesRow->addWidget(txtRestrictOSJ);
  codesRow->addWidget(note);
  auto* inner = new QVBoxLayout(fraRestriction);
  inner->setContentsMargins(0, 0, 0, 0);
  for (QWidget* control : std::initializer_list<QWidget*>{
           password, chkRestrictCopy, chkRestrictExtract, chkRestrictCompilation, codes})
    inner->addWidget(control);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(fraRestriction);
  layout->addStretch();
  // Only the contents are hidden, not the page, so the tab can be chosen while PasswordGate has
  // yet to decide.
  fraRestriction->hide();
  return page;
}

void frmOptions::LoadFromSettings() {
  const AppSettings& s = Settings();
  OptionsServices& services = OptionsDialogServices();
  chkNewJobRemember->setChecked(On(s.RememberLastJob));
  // Without this service the list stays empty. StoreIntoSettings notices the empty list and leaves
  // the stored speed as it was.
  if (services.fillSpeeds) services.fillSpeeds(cmbNewJobSpeed, s.NewJobSpeed);
  // A stored action 5 in an edition with three actions shows the last of them, index 2; pressing
  // OK then stores 2.
  cmbNewJobAction->setCurrentIndex(std::min(s.NewJobAction, cmbNewJobAction->count() - 1));
  cmbNewJobVerify->setCurrentIndex(s.NewJobVerify);
  Choose(optNewJobSelectRecorder, s.NewJobDrives);
  Choose(optBurnProof, s.BurnProofMode);
  chkCheckSpeed->setChecked(s.CheckReadSpeed != 0);
  chkPlaySounds->setChecked(s.PlaySounds != 0);
  chkDisableAutorun->setChecked(s.AutorunShield != 0);
  chkShowWizard->setChecked(On(s.ShowStarter));

  chkNewJobMaxmized->setChecked(On(s.MaximizeFirstJob));
  chkShowConfirmation->setChecked(On(s.ShowConfirmation));
  chkShowResult->setChecked(On(s.ShowResultBox));
  chkFlatToolbars->setChecked(s.FlatToolbars != 0);
  chkLogGrid->setChecked(On(s.GridLines));
  chkShowSplashBitmap->setChecked(On(s.ShowIdleLogoOption));
  chkShowSectors->setChecked(On(s.ShowSectors));
  // A stored limit that is not in the table checks no button. ChosenIndex then gives 0, so OK
  // stores a limit of 100.
  for (std::size_t i = 0; i < kLogLimits.size(); ++i)
    if (s.LogLimit == kLogLimits[i]) optLog[i]->setChecked(true);

  chkLoadTrackMode->setChecked(s.NewVolumeDefault != 0);
  Choose(optDropOption, s.DropMode);
  chkReadable->setChecked(On(s.CheckReadable));
  chkStopUnreadable->setChecked(On(s.StopUnreadable));
  chkHandleVideoTs->setChecked(On(s.HandleVideoTs));

  chkPreGapsShow->setChecked(On(s.ShowPregaps));
  chkPreGapsCopy->setChecked(On(s.CopyPregaps));
  chkUPCISRCShow->setChecked(On(s.ShowUpcIsrc));
  chkUPCISRCCopy->setChecked(On(s.CopyUpcIsrc));

  txtTemp->setText(QString::fromStdString(s.TempFolder));
  lblFree->setText(QString::fromStdString(FreeSpaceText(s.TempFolder)));

  Choose(optBlankSize, s.BlankSizeMode);
  txtOverburnSize->setText(QString::number(s.OverburnSectors));
  txtBlankSize->setText(QString::number(s.BlankSizeSectors));
  ShowSectorsBeside(txtOverburnSize, lblOverburnSize);
  ShowSectorsBeside(txtBlankSize, lblBlankSize);

  chkCountOnlyGoods->setChecked(On(s.CountOnlyGoodDiscs));
  // Zero seconds is the stored form of a manual start; there is no separate setting for it.
  const bool manual = s.TrayCloseSeconds == 0;
  (manual ? optRoundStartManual : optRoundStartAutomatic)->setChecked(true);
  txtCloseSeconds->setText(QString::number(manual ? kShownWhenManualSeconds : s.TrayCloseSeconds));
  chkRoundFinishPause->setChecked(s.PauseAfterRound != 0);
  Choose(optRoundFinish, s.RoundEndTrays);

  // A stored count that the list does not offer selects the first entry, and OK then stores that
  // entry's count.
  const int cache = cmbCache->findData(s.CacheBuffers);
  cmbCache->setCurrentIndex(cache >= 0 ? cache : 0);
  (On(s.FullErrorReport) ? optShowCompleteError : optShowShortError)->setChecked(true);
  Choose(optMix, s.DriveMixing);
  (s.ReadErrorMode == 1 ? optErrReadGoAhead : optErrReadReturnError)->setChecked(true);

  ShowPasswordState();
  chkRestrictCopy->setChecked(On(s.RestrictCopy));
  chkRestrictExtract->setChecked(On(s.RestrictExtract));
  chkRestrictCompilation->setChecked(On(s.RestrictCompilation));
  // The text box separates lines with "\n" alone, so the pairs are replaced first. One closing
  // line end is then dropped, or the list would show an empty last line; this works only after the
  // replacement, as chop removes a single character.
  QString codes = QString::fromStdString(s.AcceptedOsjCodes);
  codes.replace("\r\n", "\n");
  if (codes.endsWith('\n')) codes.chop(1);
  txtRestrictOSJ->setPlainText(codes);

  // The handlers are not connected yet, so the enabled states are worked out here once. The last
  // call also ticks the pause when the stored choice opens no trays.
  EnableNewJobDefaults();
  EnableBlankSizeBoxes();
  EnableRoundControls();
}

// Names the recorders' techniques in the frame's title, taking an empty list when no service
// supplies them. It goes by the stored BurnProofMode and not by the option chosen in the dialog.
void frmOptions::ShowLinkTechnologies() {
  const OptionsServices& services = OptionsDialogServices();
  const std::string caption = LinkTechnologyCaption(
      services.linkTechs ? services.linkTechs() : std::vector<std::int32_t>{});
  fraBurnProof->setTitle(QString::fromStdString(caption));
  fraBurnProof->setVisible(!caption.empty());
  // A protected recorder needs no read speed test before a direct copy.
  if (!caption.empty() && Settings().BurnProofMode != 0) {
    // Written to the settings themselves and not only to the box, so the change remains when the
    // dialog is cancelled.
    Settings().CheckReadSpeed = 0;
    chkCheckSpeed->setChecked(false);
  }
}

void frmOptions::ConnectControls() {
  connect(tbsOptions, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(chkNewJobRemember, &QCheckBox::toggled, this, [this] { EnableNewJobDefaults(); });
  // Starts at 1 because option 0 switches the protection off. The handler also runs for the button
  // that loses the choice, hence the test of "on". Going back to option 0 does not tick the speed
  // test again.
  for (std::size_t i = 1; i < optBurnProof.size(); ++i)
    connect(optBurnProof[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) chkCheckSpeed->setChecked(false);
    });
  connect(txtTemp, &QLineEdit::textChanged, this, [this](const QString& text) {
    lblFree->setText(QString::fromStdString(FreeSpaceText(text.toStdString())));
  });
  connect(btnBrowseTemp, &QPushButton::clicked, this, [this] { BrowseTemp(); });
  connect(btnDefaultTemp, &QPushButton::clicked, this, [this] {
    const OptionsServices& services = OptionsDialogServices();
    const std::string system = services.systemTempFolder ? services.systemTempFolder() : "";
    txtTemp->setText(QString::fromStdString(DefaultTempFolderText(system)));
  });
  // A change of choice toggles two buttons, so the handler runs twice. It reads the whole group
  // anew each time and ends in the same state.
  for (QRadioButton* option : optBlankSize)
    connect(option, &QRadioButton::toggled, this, [this] { EnableBlankSizeBoxes(); });
  connect(txtOverburnSize, &QLineEdit::textChanged, this,
          [this] { ShowSectorsBeside(txtOverburnSize, lblOverburnSize); });
  connect(txtBlankSize, &QLineEdit::textChanged, this,
          [this] { ShowSectorsBeside(txtBlankSize, lblBlankSize); });
  // One connection is enough: choosing the manual start unchecks this button, which toggles it as
  // well.
  connect(optRoundStartAutomatic, &QRadioButton::toggled, this, [this] { EnableRoundControls(); });
  for (QRadioButton* option : optRoundFinish)
    connect(option, &QRadioButton::toggled, this, [this] { EnableRoundControls(); });
  connect(btnRemovePsw, &QPushButton::clicked, this, [this] { RemovePassword(); });
  connect(btnSetEditPsw, &QPushButton::clicked, this, [this] { SetPassword(); });
}

// While the last job's settings are remembered, the speed, action and verify defaults are greyed.
// The choice of recorders stays enabled in both cases.
void frmOptions::EnableNewJobDefaults() {
  const bool own = !chkNewJobRemember->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{lblSpeed, cmbNewJobSpeed, cmbNewJobAction, cmbNewJobVerify})
    control->setEnabled(own);
}

// Mode 1 opens the overburn box, mode 2 the blank size box and mode 0 neither. A disabled box
// keeps its text, and StoreIntoSettings still stores it, so a value is not lost by switching
// modes.
void frmOptions::EnableBlankSizeBoxes() {
  const int mode = ChosenIndex(optBlankSize);
  for (QWidget* control :
       std::initializer_list<QWidget*>{txtOverburnSize, lblOverburnCaption, lblOverburnSize})
    control->setEnabled(mode == 1);
  for (QWidget* control :
       std::initializer_list<QWidget*>{txtBlankSize, lblBlankCaption, lblBlankSize})
    control->setEnabled(mode == 2);
}

void frmOptions::EnableRoundControls() {
  txtCloseSeconds->setEnabled(optRoundStartAutomatic->isChecked());
  // Without opened trays the round must wait for the user.
  const bool noTrays = optRoundFinish[0]->isChecked();
  // The tick remains when another tray option is chosen later; the box only becomes editable
  // again.
  if (noTrays) chkRoundFinishPause->setChecked(true);
  chkRoundFinishPause->setEnabled(!noTrays);
}

void frmOptions::ShowSectorsBeside(const QLineEdit* box, QLabel* label) {
  // A sector counts as 2 KB, so 360000 sectors are shown as 720000 KB. The count is widened to 64
  // bits before it is doubled, so the product cannot overflow.
  const std::int32_t sectors = TypedNumber(box->text().toStdString());
  label->setText(QString::fromStdString(FormatSectorsAsMinSec(sectors) + " - " +
                                        FormatKB(static_cast<std::int64_t>(sectors) * 2)));
}

// Gives the page number stored on the widget, not the tab position; 0 when there is no current
// tab.
int frmOptions::CurrentPage() const {
  QWidget* page = tbsOptions->currentWidget();
  return page ? page->property(kPageProperty).toInt() : 0;
}

// Looks for the tab by its page number. If the page has been left out, no tab matches and the
// current one stays.
void frmOptions::SelectPage(int page) {
  for (int tab = 0; tab < tbsOptions->count(); ++tab)
    if (tbsOptions->widget(tab)->property(kPageProperty).toInt() == page)
      tbsOptions->setCurrentIndex(tab);
}

int frmOptions::TabCount() const { return tbsOptions->count(); }

// Leaving the restriction page hides its contents at once, so each return goes through
// PasswordGate again, even when that will not ask for anything.
void frmOptions::TabChanged() {
  if (CurrentPage() != kPageRestriction) {
    fraRestriction->hide();
    return;
  }
  // The gate runs once the tab has changed, not inside the change.
  QTimer::singleShot(static_cast<int>(ScaledMs(kGateDelayMs)), this, [this] { PasswordGate(); });
}

void frmOptions::PasswordGate() {
  // The user may have gone to another tab during the delay; no password must be asked for then.
  if (CurrentPage() != kPageRestriction) return;
  OptionsRunState& state = OptionsState();
  // The question comes only when a password is set and has not yet been given since the program
  // started or since it was last changed.
  if (!Settings().Password.empty() && !state.unlocked) {
    if (!AskPassword(PasswordMode::Verify, Settings().Password, this)) {
      // A refusal leads back to the first tab. That change runs TabChanged, which keeps the
      // contents hidden.
      tbsOptions->setCurrentIndex(0);
      return;
    }
    state.unlocked = true;
  }
  fraRestriction->show();
}

void frmOptions::ShowPasswordState() {
  const bool set = !Settings().Password.empty();
  lblPsw->setText(set ? "(Password)" : "(No password)");
  btnRemovePsw->setEnabled(set);
}

// Leaves the unlocked state alone: with an empty password PasswordGate shows the page without
// looking at it.
void frmOptions::RemovePassword() {
  // Takes effect at once, even when the dialog is then cancelled.
  Settings().Password.clear();
  ShowPasswordState();
}

void frmOptions::SetPassword() {
  if (!AskPassword(PasswordMode::Set, Settings().Password, this)) return;
  // Locks the page again, so the next visit asks for the password. The page now on view stays
  // open, because only a change of tab runs the gate.
  OptionsState().unlocked = false;
  ShowPasswordState();
}

// Passes the typed folder in and reads the chosen one back from the same string. A failing library
// and a result of 0 both leave the text box as it was. The setting itself changes only on OK.
void frmOptions::BrowseTemp() {
  std::string folder = txtTemp->text().toStdString();
  std::int32_t chosen = 0;
  try {
    chosen =
        UtilityLibrary::Instance().ShellGetFolder(this, PlainCaption(kTempFrameCaption), folder);
  } catch (const UtilityLibraryError&) {
    return;
  }
  if (chosen == 0) return;
  // Cuts the returned text at its first NUL character. If it has none, find gives npos and substr
  // keeps the whole text.
  txtTemp->setText(QString::fromStdString(folder.substr(0, folder.find('\0'))));
}

void frmOptions::StepTab(int step) {
  const int count = tbsOptions->count();
  // Adding the count keeps the dividend from going negative: one step back from tab 0 of 9 gives
  // (0 - 1 + 9) % 9 = 8, the last tab. The count is never zero, since the basic package removes
  // only four of the nine pages.
  tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + step + count) % count);
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && key->key() == Qt::Key_Tab) {
      StepTab(1);
      // Returning true ends the handling of the key here; otherwise the control or the tab widget
      // could act on it too and move a second time.
      return true;
    }
    // Tab pressed together with Shift arrives as its own key, Key_Backtab, so Ctrl+Shift+Tab has
    // to be tested this way.
    if (ctrl && key->key() == Qt::Key_Backtab) {
      StepTab(-1);
      return true;
    }
  }
  // In the codes box Enter begins a new line rather than pressing OK.
  if (watched == txtRestrictOSJ && event->type() == QEvent::FocusIn) cmdOK->setDefault(false);
  // Gives Enter back to OK for the other fields. Both focus events are only observed and still
  // reach the box through the call below.
  if (watched == txtRestrictOSJ && event->type() == QEvent::FocusOut) cmdOK->setDefault(true);
  return QDialog::eventFilter(watched, event);
}

QWidget* frmOptions::FocusTargetOf(OptionsField field) const {
  switch (field) {
    case OptionsField::TempFolder:
      return txtTemp;
    case OptionsField::CloseSeconds:
      // A disabled box cannot take the focus, so it goes to the option that would enable the box.
      return txtCloseSeconds->isEnabled() ? static_cast<QWidget*>(txtCloseSeconds)
                                          : optRoundStartAutomatic;
    case OptionsField::OverburnSize:
      return txtOverburnSize;
    case OptionsField::BlankSize:
      return txtBlankSize;
    case OptionsField::AcceptedCodes:
      return txtRestrictOSJ;
  }
  return nullptr;
}

void frmOptions::cmdOK_Click() {
  // The completed folder goes back into the box first, so the check, the user and the settings all
  // see the same text.
  txtTemp->setText(QString::fromStdString(CompletedTempFolder(txtTemp->text().toStdString())));
  OptionsEntry entry;
  entry.tempFolder = txtTemp->text().toStdString();
  entry.closeSecondsText = txtCloseSeconds->text().toStdString();
  // The mode goes along with both size texts, so the check can tell which of the two boxes is in
  // use.
  entry.blankSizeMode = ChosenIndex(optBlankSize);
  entry.overburnText = txtOverburnSize->text().toStdString();
  entry.blankSizeText = txtBlankSize->text().toStdString();
  entry.acceptedCodesText = txtRestrictOSJ->toPlainText().toStdString();
  if (const auto refusal = CheckOptions(entry, &IsTempFolderWritable)) {
    // The page has to come forward first, so the user sees the field behind the message and the
    // field can take the focus afterwards. Nothing has been stored at this point, and the dialog
    // stays open.
    SelectPage(refusal->page);
    ShowMessage(refusal->message, MbIconInformation);
    if (QWidget* field = FocusTargetOf(refusal->field)) field->setFocus();
    return;
  }
  // Stored as a tab position counted from 1, the form the constructor reads. This happens only on
  // OK, so a cancelled dialog leaves the remembered tab unchanged.
  OptionsState().page = tbsOptions->currentIndex() + 1;
  StoreIntoSettings();
  // Called after the storing, so that it finds the new settings in force, and before the dialog
  // closes.
  if (OptionsDialogServices().applyAtOnce) OptionsDialogServices().applyAtOnce();
  accept();
}

// Mirrors LoadFromSettings control by control; a setting added to one must be added to the other,
// or OK would not save it. The password is absent because its own buttons deal with it.
void frmOptions::StoreIntoSettings() {
  AppSettings& s = Settings();
  const OptionsServices& services = OptionsDialogServices();
  s.RememberLastJob = Flag(chkNewJobRemember);
  // Without entries there is no speed to read, so the stored one is kept.
  if (services.chosenSpeed && cmbNewJobSpeed->count() > 0)
    s.NewJobSpeed = services.chosenSpeed(cmbNewJobSpeed);
  s.NewJobAction = cmbNewJobAction->currentIndex();
  s.NewJobVerify = cmbNewJobVerify->currentIndex();
  s.NewJobDrives = ChosenIndex(optNewJobSelectRecorder);
  s.BurnProofMode = ChosenIndex(optBurnProof);
  s.CheckReadSpeed = OneOrZero(chkCheckSpeed);
  s.PlaySounds = OneOrZero(chkPlaySounds);
  s.AutorunShield = OneOrZero(chkDisableAutorun);
  s.ShowStarter = Flag(chkShowWizard);

  s.MaximizeFirstJob = Flag(chkNewJobMaxmized);
  s.ShowConfirmation = Flag(chkShowConfirmation);
  s.ShowResultBox = Flag(chkShowResult);
  s.FlatToolbars = OneOrZero(chkFlatToolbars);
  s.GridLines = Flag(chkLogGrid);
  s.ShowIdleLogoOption = Flag(chkShowSplashBitmap);
  s.ShowSectors = Flag(chkShowSectors);
  s.LogLimit = kLogLimits[static_cast<std::size_t>(ChosenIndex(optLog))];

  s.NewVolumeDefault = chkLoadTrackMode->isChecked() ? -1 : 0;
  s.DropMode = ChosenIndex(optDropOption);
  s.CheckReadable = Flag(chkReadable);
  s.StopUnreadable = Flag(chkStopUnreadable);
  s.HandleVideoTs = Flag(chkHandleVideoTs);

  s.ShowPregaps = Flag(chkPreGapsShow);
  s.CopyPregaps = Flag(chkPreGapsCopy);
  s.ShowUpcIsrc = Flag(chkUPCISRCShow);
  s.CopyUpcIsrc = Flag(chkUPCISRCCopy);

  s.TempFolder = txtTemp->text().toStdString();

  s.BlankSizeMode = ChosenIndex(optBlankSize);
  s.OverburnSectors = TypedNumber(txtOverburnSize->text().toStdString());
  s.BlankSizeSectors = TypedNumber(txtBlankSize->text().toStdString());

  s.CountOnlyGoodDiscs = Flag(chkCountOnlyGoods);
  // The manual start is stored as 0, whatever number the greyed box still shows.
  s.TrayCloseSeconds =
      optRoundStartManual->isChecked() ? 0 : TypedNumber(txtCloseSeconds->text().toStdString());
  s.PauseAfterRound = OneOrZero(chkRoundFinishPause);
  s.RoundEndTrays = ChosenIndex(optRoundFinish);

  // Takes the buffer count attached to the entry, not its place in the list.
  s.CacheBuffers = cmbCache->currentData().toInt();
  s.FullErrorReport = optShowCompleteError->isChecked() ? kOn16 : 0;
  s.DriveMixing = ChosenIndex(optMix);
  s.ReadErrorMode = optErrReadGoAhead->isChecked() ? 1 : 0;

  s.RestrictCopy = Flag(chkRestrictCopy);
  s.RestrictExtract = Flag(chkRestrictExtract);
  s.RestrictCompilation = Flag(chkRestrictCompilation);
  s.AcceptedOsjCodes = NormalizedAcceptedCodes(txtRestrictOSJ->toPlainText().toStdString());
}

// Waits until the dialog is closed; true means that OK was pressed and the settings were stored.
bool ShowOptions(QWidget* owner) {
  frmOptions dialog(owner);
  return dialog.exec() == QDialog::Accepted;
}

// The caption's place in the list gives the page number, which is then turned into a tab position.
// An unknown caption leaves the remembered tab in force, while a page the edition leaves out gives
// position 0 and so opens the first tab.
bool ShowOptionsOnPage(const std::string& caption, QWidget* owner) {
  const std::vector<std::string>& captions = OptionsPageCaptions();
  const auto found = std::find(captions.begin(), captions.end(), caption);
  if (found != captions.end())
    OptionsState().page = TabPositionOfPage(static_cast<int>(found - captions.begin()) + 1);
  return ShowOptions(owner);
}

}  // namespace velto
