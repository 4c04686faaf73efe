#pragma once
// A text that looks and behaves like a link in a web page: blue, underlined
// while the mouse is over it, a hand cursor, its target as tooltip, purple
// once opened. Only web links (http, https) are opened, by the desktop's
// URL handler.

#include <QColor>
#include <QLabel>
#include <functional>
#include <string>

namespace velto::report {

class HyperLinkStatic : public QLabel {
  Q_OBJECT
public:
  explicit HyperLinkStatic(QWidget* parent = nullptr);

  // Stores the target; an empty text shows the target.
  void SetUrl(const QString& target);
  const QString& Url() const { return target_; }
  bool IsVisited() const { return visited_; }
  bool IsOver() const { return over_; }
  QColor TextColor() const;

  // Opens a target: a result above 32 is success, else the reason's code.
  static int OpenUrl(const QString& target);
  // What opens a web link; tests put their own in place (empty: the desktop's).
  static void SetUrlOpener(std::function<bool(const QString&)> opener);

  static const QColor kLinkColor;
  static const QColor kVisitedColor;
  static const QColor kHoverColor;

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void Restyle();

  QString target_;
  bool over_ = false;
  bool visited_ = false;
};

// The text of the box shown when a link cannot be opened.
std::string LinkErrorText(int code);
void ReportLinkError(int code, QWidget* parent = nullptr);

}  // namespace velto::report
