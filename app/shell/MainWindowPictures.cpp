#include "MainWindowPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>

#include "ThemeIcons.h"

namespace velto {
namespace {

constexpr QSize kSmall(16, 16);
constexpr QSize kBig(32, 32);

QPixmap Blank(QSize size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  return picture;
}

// A toolbar picture: a rounded tile in the colour of the button's group with
// a short sign on it.
QPixmap ToolTile(const QColor& colour, const QString& sign) {
  QPixmap picture = Blank(kSmall);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour.darker(150));
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  QFont font = painter.font();
  font.setPixelSize(sign.size() > 1 ? 7 : 10);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
  return picture;
}

// A button's picture: the theme's of that name, else a tile of the
// button's group with a short sign on it.
struct ToolPicture {
  const char* key;
  const char* themeName;
  QColor colour;
  const char* sign;
};

const std::vector<ToolPicture>& ToolPictures() {
  const QColor job(40, 110, 190), file(90, 90, 90), drive(200, 110, 20), view(60, 140, 70),
      tools(120, 70, 150), window(70, 120, 140), robot(150, 60, 60);
  static const std::vector<ToolPicture> pictures = {
      {"btbWizard", "tools-wizard", job, "*"},
      {"btbCopyJob", "edit-copy", job, "C"},
      {"btbStreamJob", "media-playlist-play", job, "S"},
      {"btbDCXJob", "application-x-cd-image", job, "I"},
      {"btbDataJob", "media-optical-data", job, "D"},
      {"btbAudioJob", "media-optical-audio", job, "A"},
      {"btbVideoJob", "media-optical-video", job, "V"},
      {"btbServerJob", "network-server", job, "E"},
      {"btbOpen", "document-open", file, "O"},
      {"btbSave", "document-save", file, "S"},
      {"btbDiscInfo", "documentinfo", drive, "i"},
      {"btbEject", "media-eject", drive, "^"},
      {"btbCloseTray", "go-bottom", drive, "v"},
      {"btbErase", "edit-clear", drive, "X"},
      {"btbSelRead", "drive-optical", drive, "L"},
      {"btbSelRec", "media-record", drive, "R"},
      {"btbLargeIcons", "view-list-icons", view, "[]"},
      {"btbDetails", "view-list-details", view, "=="},
      {"btbExplorer", "system-file-manager", view, "Vk"},
      {"btbLogPanel", "text-x-log", view, "Lg"},
      {"btbDiscFaceEditor", "draw-brush", tools, "DF"},
      {"btbBrowser", "internet-web-browser", tools, "W"},
      {"btbOptions", "configure", tools, "O"},
      {"btbCascade", "window-duplicate", window, "Tr"},
      {"btbTileHorz", "view-split-top-bottom", window, "="},
      {"btbTileVert", "view-split-left-right", window, "||"},
      {"btbContents", "help-contents", window, "?"},
      {"btbRoboLoad", "document-import", robot, "In"},
      {"btbRoboUnload", "document-export", robot, "Ui"},
      {"btbRoboReject", "dialog-cancel", robot, "Wg"},
      {"btbRoboServices", "games-config-options", robot, "Sv"},
      {"btbRoboMovements", "transform-move", robot, "<>"},
      {"btbRoboOptions", "configure", robot, "O"},
  };
  return pictures;
}

QPixmap Led(const QColor& colour) {
  QPixmap picture = Blank(kSmall);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(QPointF(6, 6), 7);
  glow.setColorAt(0, colour.lighter(170));
  glow.setColorAt(1, colour);
  painter.setPen(colour.darker(200));
  painter.setBrush(glow);
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return picture;
}

// A job mark is the tinted ground the drive picture is drawn over: blue for
// the reader, red for a recorder, purple for both; full for the active job,
// pale for another job.
QPixmap JobMark(QSize size, const QColor& colour, bool activeJob) {
  QPixmap picture = Blank(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = colour;
  fill.setAlpha(activeJob ? 170 : 70);
  painter.setPen(QPen(colour, activeJob ? 1.5 : 1.0, activeJob ? Qt::SolidLine : Qt::DotLine));
  painter.setBrush(fill);
  const double inset = 0.75;
  painter.drawRoundedRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset),
                          size.width() / 6.0, size.width() / 6.0);
  return picture;
}

std::array<QPixmap, kJobMarkPictures> JobMarks(QSize size) {
  const QColor reader(40, 90, 220), recorder(220, 40, 40), both(150, 40, 180);
  return {JobMark(size, reader, true),  JobMark(size, recorder, true),  JobMark(size, both, true),
          JobMark(size, reader, false), JobMark(size, recorder, false), JobMark(size, both, false)};
}

// A drive: a grey front with its tray slot and, above it, a disc in the
// colour of the media it records (grey for a reader). A drive on the same
// bus as the one before it gets a small link at its left.
QPixmap Drive(QSize size, const QColor& disc, bool sameBus) {
  QPixmap picture = Blank(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size.width() / 16.0, size.height() / 16.0);
  painter.setPen(QPen(disc.darker(160), 0.6));
  painter.setBrush(disc);
  painter.drawEllipse(QRectF(4, 1.5, 8, 8));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(7.2, 4.7, 1.6, 1.6));
  painter.setPen(QPen(QColor(70, 70, 70), 0.6));
  painter.setBrush(QColor(200, 200, 200));
  painter.drawRoundedRect(QRectF(1.5, 8.5, 13, 6), 1, 1);
  painter.setPen(QPen(QColor(60, 60, 60), 0.8));
  painter.drawLine(QPointF(3.5, 11.5), QPointF(10.5, 11.5));
  painter.setBrush(QColor(40, 200, 40));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(11.8, 10.8, 1.6, 1.6));
  if (sameBus) {
    painter.setPen(QPen(QColor(40, 40, 40), 1.0));
    painter.drawLine(QPointF(0.5, 6), QPointF(0.5, 15.5));
    painter.drawLine(QPointF(0.5, 11.5), QPointF(1.5, 11.5));
  }
  return picture;
}

// Reader, CD-R, CD-RW, DVD-R, DVD-RW.
std::array<QColor, 5> DriveKindColours() {
  return {QColor(170, 170, 170), QColor(230, 160, 40), QColor(60, 170, 90), QColor(60, 120, 220),
          QColor(150, 80, 200)};
}

void AddJobMarks(ImageList& list) {
  for (const QPixmap& mark : JobMarks(list.Size())) list.Add(mark);
}

}  // namespace

ImageList MainToolbarPictures() {
  ImageList list(kSmall);
  for (const ToolPicture& picture : ToolPictures()) {
    const QIcon icon = ThemeIcon(picture.themeName, [&picture](QPainter& painter) {
      painter.drawPixmap(0, 0, ToolTile(picture.colour, QString::fromUtf8(picture.sign)));
    });
    list.Add(icon.pixmap(kSmall), picture.key);
  }
  return list;
}

ImageList LedPictures() {
  ImageList list(kSmall);
  list.Add(Led(QColor(30, 180, 30)), kLedRunning);
  list.Add(Led(QColor(30, 90, 30)), kLedIdle);
  list.Add(Led(QColor(220, 40, 30)), kLedBusy);
  return list;
}

ImageList SmallDrivePictures() {
  ImageList list(kSmall);
  AddJobMarks(list);
  for (const QColor& colour : DriveKindColours()) {
    list.Add(Drive(kSmall, colour, false));
    list.Add(Drive(kSmall, colour, true));
  }
  return list;
}

ImageList BigDrivePictures() {
  ImageList list(kBig);
  AddJobMarks(list);
  for (const QColor& colour : DriveKindColours()) list.Add(Drive(kBig, colour, false));
  return list;
}

void AddDriveJobPictures(ImageList& list) {
  const int lastDrive = list.Count();
  for (int mark = 1; mark <= kJobMarkPictures; ++mark)
    for (int drive = kJobMarkPictures + 1; drive <= lastDrive; ++drive)
      list.AddOverlay(mark, drive);
}

}  // namespace velto
