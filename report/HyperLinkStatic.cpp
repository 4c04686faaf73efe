/*
 * Draws a label as a link and opens its target on a left click. Mouse events set the hover and
 * visited flags, and Restyle turns those flags into underline and colour, so it has to run after
 * each change. A click goes through OpenUrl, whose numeric result decides between the visited look
 * and an error box worded by LinkErrorText.
 */
#include "HyperLinkStatic.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "Boxes.h"
#include "SourceFiles.h"

namespace velto::report {
namespace {

// Callers just test for a result above 32. The two failure codes below are also cases in
// LinkErrorText.
constexpr int kOpened = 42;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

// Holds the one opener shared by all links. Being local to the function, it is constructed at
// first use; while it is empty, OpenUrl falls back to the desktop.
std::function<bool(const QString&)>& Opener() {
  static std::function<bool(const QString&)> opener;
  return opener;
}

}  // namespace

const QColor HyperLinkStatic::kLinkColor(0, 0, 238);
const QColor HyperLinkStatic::kVisitedColor(85, 26, 139);
const QColor HyperLinkStatic::kHoverColor(255, 0, 0);

HyperLinkStatic::HyperLinkStatic(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  Restyle();
}

void HyperLinkStatic::SetUrl(const QString& target) {
  target_ = target;
  // A caption set beforehand is kept, so the visible text can differ from the target, which the
  // tooltip still shows.
  if (text().isEmpty()) setText(target);
  setToolTip(target);
  adjustSize();
}

QColor HyperLinkStatic::TextColor() const {
  // Hovering wins over visited: an opened link turns red under the mouse and purple again when it
  // leaves.
  if (over_) return kHoverColor;
  return visited_ ? kVisitedColor : kLinkColor;
}

void HyperLinkStatic::Restyle() {
  QFont shown = font();
  shown.setUnderline(over_);
  setFont(shown);
  QPalette colours = palette();
  // QLabel draws plain text in the WindowText colour.
  colours.setColor(QPalette::WindowText, TextColor());
  setPalette(colours);
}

void HyperLinkStatic::enterEvent(QEnterEvent* event) {
  over_ = true;
  Restyle();
  QLabel::enterEvent(event);
}

void HyperLinkStatic::leaveEvent(QEvent* event) {
  over_ = false;
  Restyle();
  QLabel::leaveEvent(event);
}

void HyperLinkStatic::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the label and released outside opens nothing.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  over_ = false;
  const int result = OpenUrl(target_.isEmpty() ? text() : target_);
  // Set from the latest attempt, so a failed one also takes away an earlier visited look.
  visited_ = result > 32;
  Restyle();
  if (!visited_) {
    QApplication::beep();
    ReportLinkError(result, window());
  }
}

int HyperLinkStatic::OpenUrl(const QString& target) {
  // A file: target returns 5 here and reaches neither the custom opener nor the desktop.
  const QUrl url(target);
  // Only web pages: a configured value must never start a program or open a file.
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return kAccessDenied;
  const bool opened = Opener() ? Opener()(target) : QDesktopServices::openUrl(url);
  return opened ? kOpened : kNoAssociation;
}

void HyperLinkStatic::SetUrlOpener(std::function<bool(const QString&)> opener) {
  Opener() = std::move(opener);
}

// OpenUrl itself yields just 5 and 31 as failures; the other codes serve callers that pass their
// own. Code 7 has no case and gives "Unknown Error (7) occurred."
std::string LinkErrorText(int code) {
  std::string reason;
  switch (code) {
    case 0: reason = "The operating system is out\nof memory or resources."; break;
    case 2: reason = "The specified file was not found."; break;
    case 3: reason = "The specified path was not found."; break;
    case 5: reason = "The operating system denied\naccess to the specified file."; break;
    case 8: reason = "There was not enough memory to complete the operation."; break;
    case 11: reason = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: reason = "A sharing violation occurred. "; break;
    case 27: reason = "The filename association is\nincomplete or invalid."; break;
    case 28:
      reason = "The DDE transaction could not\nbe completed because the request timed out.";
      break;
    case 29: reason = "The DDE transaction failed."; break;
    case 30:
      reason = "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
               "being processed.";
      break;
    case 31:
      reason = "There is no application associated\nwith the given filename extension.";
      break;
    case 32: reason = "The specified dynamic-link library was not found."; break;
    default: reason = Format("Unknown Error (%d) occurred.", code); break;
  }
  return "Unable to open hyperlink:\n\n" + reason;
}

void ReportLinkError(int code, QWidget* parent) {
  Box box;
  box.title = "Diagpack";
  box.text = LinkErrorText(code);
  box.icon = BoxIcon::Warning;
  ShowBox(box, parent);
}

}  // namespace velto::report
