/*
 * Invites the user to the edition's web site and opens links and documents through the desktop.
 * ShowMirelVisit gives Ask a description of the question and a callback that runs the dialog; both
 * use button 0 for visiting and 1 for later. The site is opened after the prompt has ended, and
 * only for an answer of 0 that was not cancelled. Web links and local documents share one
 * replaceable opener function.
 */
#include "VisitWindow.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "EditionConfig.h"
#include "InterfaceFont.h"
#include "common/Questions.h"

namespace velto {
namespace {

// Returns a reference so that the test class can replace the opener for the whole process; the
// static is built on first use.
std::function<bool(const QUrl&)>& LinkOpener() {
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return opener;
}

// The visit picture: the market's name on a banner.
QPixmap DrawVisitPicture(const QSize& size) {
  // A new QPixmap has undefined content, so the gradient must fill the whole rectangle before the
  // text is drawn.
  QPixmap picture(size);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0, 70, 140));
  sky.setColorAt(1, QColor(0, 140, 200));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  // The text scales with the picture: a height of 72 gives 18 pixel letters.
  font.setPixelSize(size.height() / 4);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Lindera News & Marketplace"));
  return picture;
}

Question VisitQuestion() {
  Question question;
  question.kind = QuestionKind::Message;
  question.title = kVisitCaption;
  question.text =
      std::string(kVisitMedia) + "\r\n" + kVisitSupport + "\r\n" + kVisitNews + "\r\n" + kVisitHint;
  // The order fixes the answer numbers that ShowMirelVisit tests, so it must stay in step with the
  // callback there.
  question.buttons = {kVisitNowCaption, kVisitLaterCaption};
  question.defaultButton = 0;
  return question;
}

}  // namespace

bool OpenWebLink(const std::string& link) {
  // Strict mode makes a malformed address invalid instead of repairing it. A bare host name
  // without a scheme parses as a path, has no host and is refused below.
  const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  return LinkOpener()(url);
}

bool OpenLocalDocument(const std::string& path) {
  if (path.empty()) return false;
  // This goes to the opener directly because OpenWebLink refuses the file scheme.
  return LinkOpener()(QUrl::fromLocalFile(QString::fromStdString(path)));
}

// std::exchange installs the new opener and keeps the old one for the destructor. Nested instances
// must end in reverse order, or an older opener is put back too early.
ScopedWebLinkOpenerForTesting::ScopedWebLinkOpenerForTesting(
    std::function<bool(const QUrl&)> opener)
    : previous_(std::exchange(LinkOpener(), std::move(opener))) {}

ScopedWebLinkOpenerForTesting::~ScopedWebLinkOpenerForTesting() {
  LinkOpener() = std::move(previous_);
}

// CustomizeWindowHint drops the default title bar buttons, so only the title and the close button
// are asked for.
frmMirelVisit::frmMirelVisit(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmMirelVisit"));
  setWindowTitle(QString::fromUtf8(kVisitCaption));
  setFixedSize(480, 330);

  imgVisit = new QLabel(this);
  imgVisit->setObjectName(QStringLiteral("imgVisit"));
  imgVisit->setGeometry(12, 12, 456, 72);
  imgVisit->setPixmap(DrawVisitPicture(imgVisit->size()));
  imgVisit->setCursor(Qt::PointingHandCursor);
  // QLabel has no clicked signal, so the dialog watches the label's events in eventFilter.
  imgVisit->installEventFilter(this);

  const std::array<const char*, 4> texts = {kVisitMedia, kVisitSupport, kVisitNews, kVisitHint};
  // With gaps of 6 the labels start at 96, 138, 196 and 238, and the last ends at 290, just above
  // the buttons at 292. A changed height must keep within that.
  const std::array<int, 4> heights = {36, 52, 36, 52};
  int top = 96;
  for (std::size_t index = 0; index < texts.size(); ++index) {
    QLabel* label = new QLabel(QString::fromUtf8(texts[index]), this);
    label->setObjectName(QStringLiteral("lblVisit%1").arg(index + 1));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setGeometry(12, top, 456, heights[index]);
    top += heights[index] + 6;
    lblVisit[index] = label;
  }

  cmdVisitNow = new QPushButton(QString::fromUtf8(kVisitNowCaption), this);
  cmdVisitNow->setObjectName(QStringLiteral("cmdVisitNow"));
  cmdVisitNow->setDefault(true);
  cmdVisitNow->setGeometry(252, 292, 104, 26);
  cmdVisitLater = new QPushButton(QString::fromUtf8(kVisitLaterCaption), this);
  cmdVisitLater->setObjectName(QStringLiteral("cmdVisitLater"));
  cmdVisitLater->setGeometry(364, 292, 104, 26);
  connect(cmdVisitNow, &QPushButton::clicked, this, &frmMirelVisit::cmdVisitNow_Click);
  // reject leaves visitChosen_ false, so this button and the window's close button both count as
  // "later".
  connect(cmdVisitLater, &QPushButton::clicked, this, &frmMirelVisit::reject);
  ApplyUiFont(this);
}

void frmMirelVisit::cmdVisitNow_Click() {
  // Set before accept, which ends exec; the caller reads the flag after that.
  visitChosen_ = true;
  accept();
}

// The picture is a button too.
bool frmMirelVisit::eventFilter(QObject* watched, QEvent* event) {
  // Other events, and releases of other mouse buttons, go on to QDialog; a handled click returns
  // true and stops there.
  if (watched == imgVisit && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    cmdVisitNow_Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowMirelVisit(QWidget* owner) {
  const Answer answer = Ask(VisitQuestion(), [owner] {
    frmMirelVisit prompt(owner);
    prompt.exec();
    Answer chosen;
    chosen.button = prompt.VisitChosen() ? 0 : 1;
    return chosen;
  });
  if (!answer.cancelled && answer.button == 0) OpenWebLink(Edition().InternetSiteLink());
}

}  // namespace velto
