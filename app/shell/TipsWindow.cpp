/*
 * Shows a small dialog with one tip at a time beside a blinking light bulb. TipOfTheDay holds the
 * position in kTips: it is seeded from the system's uptime, and Next steps it forward and wraps
 * after the last tip. frmTip creates its controls first and fills them afterwards, taking its
 * first tip through the same slot that the button uses. The check box reads and writes ShowTips in
 * the shared settings, while a timer swaps two bulb pictures drawn in advance. ShowTipOfTheDay
 * runs the dialog and returns once it is closed.
 */
#include "TipsWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "AppSettings.h"
#include "InterfaceFont.h"
#include "common/Clock.h"

namespace velto {

// Neighbouring literals join into one tip and a comma ends it. A comma left out would merge two
// tips and leave the last element null, because the size is fixed at kTipCount; one tip too many
// does not compile. The texts are read as UTF-8.
const std::array<const char*, kTipCount> kTips = {
    "Probeer audiotracks te extraheren van schone schijven zonder krassen om beschadiging van de "
    "audiogegevens te voorkomen en de best mogelijke resultaten te verkrijgen.",
    "Gebruik de optie Taak verplaatsen voor/na om de prioriteit van uw taken in te stellen.",
    "De beste opnameresultaten krijgt u als u altijd Bericht bij automatisch invoegen uitschakelt "
    "voor alle CD-stations op het systeem.",
    "Voor goede gelijktijdige opnames hebt u een geschikt model CD-recorder met optimale "
    "SCSI-ondersteuning nodig.",
    "Niet alle lege CD's hebben dezelfde grootte (oftewel hetzelfde aantal beschikbare sectoren). "
    "Bij gelijktijdige opnames met media van verschillende merken kunnen er waarschuwingen worden "
    "gegenereerd (de stations melden verschillende veldwaarden in de opdrachten en genereren "
    "waarschuwingsberichten).",
    "Een CD-R die is opgenomen in de ISO-9660-indeling is de goedkoopste en meest compatibele "
    "manier voor het uitwisselen van gegevens tussen verschillende omgevingen.",
    "Het stationspictogram voor CD-ROM-stations met een caddy wijkt af van het pictogram voor "
    "CD-ROM-stations met laden of dat voor CD-recorders. Bekijk de pictogrammen goed zodat u uw "
    "verschillende stations kunt herkennen.",
    "Als u over een toren met stations beschikt, kunt u de optie Omgekeerde stationslijst in het "
    "menu Beeld gebruiken om de pictogrammen in dezelfde volgorde te kunnen bekijken als waarin de "
    "stations zijn weergegeven, zodat u deze eenvoudiger kunt identificeren.",
    "Met de knop Toevoegen in een ISO9660-taak kunt u alle bestanden van een volledige vaste of "
    "verwijderbare schijf opnemen.",
    "In de stationslijst kunt u verschillende eenheden selecteren en vervolgens de knop Uitwerpen "
    "of Lade sluiten gebruiken om alle geselecteerde stations uit te werpen of te sluiten.",
    "Info over SCSI-ID's.   Sommige SCSI-controllerkaarten zullen proberen op te starten vanaf de "
    "SCSI-ID's 0 of 1 en zijn iets langzamer bij het beheren hiervan. Probeer het gebruik van deze "
    "twee SCSI-ID's te vermijden voor alles behalve vaste stations. Op een SCSI-machine verdient "
    "de volgende indeling van de SCSI-ID's de voorkeur: Vaste of verwijderbare schijven "
    "(Syquest/Jazz/Zip) op ID 0 of 1, het interne CD-ROM-station op ID 2, CD-recorder en alle "
    "andere stations op ID 3 t/m 6.",
    "Info over bekabeling.   Gebruik de kabels die zijn meegeleverd met uw station of koop SCSI- "
    "en ATAPI-kabels van goede kwaliteit. Zorg ervoor dat deze niet getwijnd en niet te lang zijn "
    "en correct zijn aangesloten. De IDE-kabel mag niet langer zijn dan 45 cm. De SCSI-kabel mag "
    "niet langer zijn dan 37,5 cm.",
    "Info over SCSI-afsluiting.   Alleen het laatste station in de keten of het einde van de kabel "
    "hoeft te zijn voorzien van een afsluiter. Het bord moet ook een afsluiter bevatten als er "
    "alleen een externe kabel (geen interne verbinding) of alleen een interne kabel (geen externe "
    "verbinding) op is aangesloten. Als het bord over zowel interne als externe verbindingen "
    "beschikt, hoeft het niet te worden afgesloten, maar moet de laatste eenheid (of het uiteinde "
    "van de kabel) aan het einde van elke verbinding wel worden voorzien van een afsluiter.",
    "Als u de toets Caps Lock ingedrukt houdt, terwijl u klikt om deze toepassing te start, dwingt "
    "u deze toepassing gebruik te maken van WinASPI. In dat geval hebt u niet langer de controle "
    "over de functie Bericht bij automatisch invoegen die, derhalve, moet worden uitgeschakeld "
    "voordat u gaat opnemen.",
    "Als u de toepassing afsluit terwijl u Ctrl+Shift ingedrukt houdt, worden alle instellingen "
    "verwijderd en als u de toepassing vervolgens opnieuw start, werkt deze precies zo als meteen "
    "na de installatie.",
    "Als u ergens in de werkruimte of op de logo-afbeelding dubbelklikt, wordt het startprogramma "
    "geopend.",
    "Als u het scherm Info opent terwijl u Shift ingedrukt houdt, wordt het muziekdeuntje "
    "uitgeschakeld.",
    "Als u dubbelklikt op het pictogram CD in het dialoogvenster Info, kunt u het versienummer "
    "controleren van alle DLL's en onderdelen die worden gebruikt door deze toepassing.",
    "Als u Ctrl+Shift ingedrukt houdt tijdens het starten van de Schijfverkenner kunt u de waarde "
    "voor de beginintervallen van audioschijven bekijken. Het laden verloopt dan echter langzamer.",
    "Als u Shift ingedrukt houdt tijdens het selecteren van het station waarnaar u wilt opnemen, "
    "worden alle vergelijkbare stations, tot aan het opgegeven maximumaantal, eveneens "
    "geselecteerd. Als u Shift ingedrukt houdt tijdens het ongedaan maken van de selectie, wordt "
    "de "
    "selectie van alle stations ongedaan gemaakt.",
    "Als u een audio-CD maakt, kunt u Tracks zoeken gebruiken om automatisch op uw vaste schijf te "
    "zoeken naar .WAV- en .MP3-bestanden.",
    "Als u een Disc-Capsule-taak maakt, kunt u Disc-Capsule zoeken gebruiken om automatisch op uw "
    "vaste schijf te zoeken naar Disc-Capsule-bestanden.",
    "Als u een video-CD maakt, kunt u Videobestanden zoeken gebruiken om automatisch op uw vaste "
    "schijf te zoeken naar MPEG-bestanden.",
    "U kunt een CD-RW-schijf wissen door simpelweg met de rechtermuisknop op het pictogram voor "
    "het "
    "CD-RW-station te klikken dat de schijf bevat die u wilt wissen en vervolgens Herschrijfbare "
    "schijf wissen te selecteren.",
    "U kunt het bestandssysteem (ISO, Joliet, enz.) of het type opname (Schijf ineens, Track "
    "ineens) voor een gegevensschijf wijzigen door Bewerken > Taakopties te selecteren.",
    "Het venster CD-verkenner bevat een diagnosehulpmiddel voor het testen van de functies voor "
    "audio-extractie, gegevensextractie en opnemen van uw stations.",
};

// ---- TipOfTheDay -----------------------------------------------------------

TipOfTheDay::TipOfTheDay(std::uint32_t msSinceSystemStart)
    : index_(static_cast<int>(msSinceSystemStart % kTipCount)) {}

// Tips are numbered from 1. A start time of 1000 ms gives index 1000 % 26 = 12, so the first call
// shows tip 13, which is kTips[12]. From index 25 the call gives tip 26, and the next one goes
// back to tip 1.
const char* TipOfTheDay::Next() {
  index_ = index_ >= kTipCount ? 1 : index_ + 1;
  return Text();
}

// Index 0 occurs before the first Next when the start time is a multiple of 26; the text is then
// empty. Otherwise 1 is subtracted, as the array counts from 0.
const char* TipOfTheDay::Text() const {
  return index_ >= 1 && index_ <= kTipCount ? kTips[static_cast<std::size_t>(index_ - 1)] : "";
}

std::uint32_t MillisecondsSinceSystemStart() {
  // The steady clock counts from the system's start on Linux.
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // The cast keeps the low 32 bits, so the number starts again at 0 after 2^32 ms, about 49.7
  // days. For the tips that merely changes which one comes first.
  return static_cast<std::uint32_t>(ms);
}

// ---- frmTip ----------------------------------------------------------------

namespace {

// Side of the square picture and of the label that shows it. The coordinates in DrawBulb are
// written for 48 pixels and do not follow this value.
constexpr int kBulbPixels = 48;

// Both pictures share the glass and the base at the same places, so swapping them looks like a
// lamp switching on and off; the lit one adds rays and a yellow glass.
QPixmap DrawBulb(bool lit) {
  QPixmap picture(kBulbPixels, kBulbPixels);
  // A new pixmap has undefined contents, so it is cleared before anything is painted.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  if (lit) {
    painter.setPen(QPen(QColor(255, 200, 0), 2));
    for (int ray = 0; ray < 8; ++ray) {
      // Saving and restoring keeps the turns from adding up: the angles are 0, 45, 90 and so on to
      // 315 degrees, measured from the upright. The origin (24, 18) is the centre of the glass, so
      // the ray at 90 degrees runs from (39, 18) to (44, 18).
      painter.save();
      painter.translate(24, 18);
      painter.rotate(ray * 45.0);
      painter.drawLine(0, -15, 0, -20);
      painter.restore();
    }
  }
  // Replaces the wide yellow pen of the rays, which would otherwise also outline the glass and the
  // base.
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(lit ? QColor(255, 240, 80) : QColor(210, 210, 200));
  // A circle of radius 10 around (24, 18). Its lowest point, y = 28, is where the base begins, and
  // the rays start 5 pixels outside it.
  painter.drawEllipse(QRectF(14, 8, 20, 20));
  painter.setBrush(QColor(150, 150, 150));
  painter.drawRect(QRectF(19, 28, 10, 9));
  painter.drawLine(19, 31, 29, 31);
  painter.drawLine(19, 34, 29, 34);
  return picture;
}

}  // namespace

// The pictures are stored unlit first, so that bulbLit_ ? 1 : 0 selects the right one.
// BuildControls has to run before Form_Load, which uses the controls through their pointers.
frmTip::frmTip(QWidget* owner, std::uint32_t msSinceSystemStart)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      tip_(msSinceSystemStart),
      bulbPictures_{DrawBulb(false), DrawBulb(true)} {
  setObjectName(QStringLiteral("frmTip"));
  setWindowTitle(QStringLiteral("Tip van de dag"));
  BuildControls();
  Form_Load();
}

// Places everything at fixed pixel positions in a window that cannot be resized. The controls are
// children of the dialog, which deletes them, so the raw pointers stay valid as long as it lives.
void frmTip::BuildControls() {
  setFixedSize(420, 220);
  pctBulb = new QLabel(this);
  pctBulb->setObjectName(QStringLiteral("pctBulb"));
  pctBulb->setGeometry(12, 12, kBulbPixels, kBulbPixels);
  lblHeading = new QLabel(QStringLiteral("Wist u dat..."), this);
  lblHeading->setObjectName(QStringLiteral("lblHeading"));
  QFont headingFont = lblHeading->font();
  headingFont.setBold(true);
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
  lblHeading->setFont(headingFont);
  lblHeading->setGeometry(72, 12, 330, 28);
  lblTipText = new QLabel(this);
  lblTipText->setObjectName(QStringLiteral("lblTipText"));
  // Plain text keeps Qt from guessing at markup: a tip with a sign such as the ">" in "Bewerken >
  // Taakopties" is shown as written.
  lblTipText->setTextFormat(Qt::PlainText);
  lblTipText->setWordWrap(true);
  lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblTipText->setGeometry(72, 44, 330, 124);
  chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("Tips &weergeven bij opstarten"), this);
  chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
  chkLoadTipsAtStartup->setGeometry(12, 184, 200, 24);
  cmdNextTip = new QPushButton(QStringLiteral("&Volgende"), this);
  cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
  cmdNextTip->setGeometry(222, 182, 90, 26);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // Makes Enter press OK.
  cmdOK->setDefault(true);
  cmdOK->setGeometry(318, 182, 90, 26);
  tmrBlink = new QTimer(this);
  connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::cmdNextTip_Click);
  // clicked is emitted for the user's clicks and not for setChecked, so Form_Load can set the box
  // without writing the setting back.
  connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, &frmTip::chkLoadTipsAtStartup_Click);
  connect(cmdOK, &QPushButton::clicked, this, &frmTip::accept);
  connect(tmrBlink, &QTimer::timeout, this, &frmTip::tmrBlink_Timer);
}

// Brings the controls to their first state. A nonzero ShowTips ticks the box, the bulb starts lit,
// and the simulated click moves the tip from its seeded index to the first one shown.
void frmTip::Form_Load() {
  ApplyUiFont(this);
  chkLoadTipsAtStartup->setChecked(Settings().ShowTips != 0);
  pctBulb->setPixmap(bulbPictures_[bulbLit_ ? 1 : 0]);
  cmdNextTip_Click();
  // The interval is kept at 1 ms or more, because a QTimer with interval 0 fires whenever the
  // event loop has nothing else to do.
  tmrBlink->start(static_cast<int>(std::max<std::int64_t>(ScaledMs(kBlinkMs), 1)));
}

void frmTip::cmdNextTip_Click() { lblTipText->setText(QString::fromUtf8(tip_.Next())); }

// Stores -1 for on and 0 for off. The value is set at the click, so it holds however the window is
// closed afterwards.
void frmTip::chkLoadTipsAtStartup_Click() {
  Settings().ShowTips = chkLoadTipsAtStartup->isChecked() ? -1 : 0;
}

void frmTip::tmrBlink_Timer() {
  bulbLit_ = !bulbLit_;
  pctBulb->setPixmap(bulbPictures_[bulbLit_ ? 1 : 0]);
}

// The dialog lives on the stack, so its timer and controls go when exec returns. The uptime is
// read anew at each call, through the constructor's default argument.
void ShowTipOfTheDay(QWidget* owner) {
  frmTip tip(owner);
  tip.exec();
}

}  // namespace velto
