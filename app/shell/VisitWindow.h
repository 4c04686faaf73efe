#pragma once
// The visit prompt of the "CD Paragon" edition: it invites the user to the
// edition's web site. "Visit Now" (or a click on its picture) opens the
// site in the user's browser; "Visit Later" closes it.

#include <QDialog>
#include <QUrl>

#include <array>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace velto {

inline constexpr char kVisitCaption[] = "Mirel CD Paragon";
inline constexpr char kVisitNowCaption[] = "Visit Now";
inline constexpr char kVisitLaterCaption[] = "Visit Later";
inline constexpr char kVisitMedia[] =
    "Need more CD-R or CD-RW media?  Want more software? Want FREE Music?  Visit the Lindera News "
    "& "
    "Marketplace!";
inline constexpr char kVisitSupport[] =
    "Have a technical support question?  Want to see if you have the latest software versions?  "
    "Want to know about product updates?  Visit the Lindera News & Marketplace!";
inline constexpr char kVisitNews[] =
    "Be sure to Visit the Lindera News & Marketplace website to get news and updates on your Mirel "
    "CD-RW product.";
inline constexpr char kVisitHint[] =
    "Hint:  You can visit the Lindera News & Marketplace site anytime by clicking on the Lindera "
    "News & Marketplace logo in the CD Paragon Starter.";

// Opens a web address in the user's browser. Only http and https addresses
// are opened, so that a configured text can never start a program or open
// a local file; false when the address is refused or cannot be opened.
bool OpenWebLink(const std::string& link);
// Opens a local document (a help page) with the desktop's handler for its
// kind, through the same opener.
bool OpenLocalDocument(const std::string& path);

// Lets a test see the addresses opened instead of starting a browser, for
// its lifetime.
class ScopedWebLinkOpenerForTesting {
public:
  explicit ScopedWebLinkOpenerForTesting(std::function<bool(const QUrl&)> opener);
  ~ScopedWebLinkOpenerForTesting();
  ScopedWebLinkOpenerForTesting(const ScopedWebLinkOpenerForTesting&) = delete;
  ScopedWebLinkOpenerForTesting& operator=(const ScopedWebLinkOpenerForTesting&) = delete;

private:
  std::function<bool(const QUrl&)> previous_;
};

class frmMirelVisit : public QDialog {
  Q_OBJECT

public:
  explicit frmMirelVisit(QWidget* owner = nullptr);

  // True when the user chose to visit the site now.
  bool VisitChosen() const { return visitChosen_; }

  QLabel* imgVisit = nullptr;
  std::array<QLabel*, 4> lblVisit{};
  QPushButton* cmdVisitNow = nullptr;
  QPushButton* cmdVisitLater = nullptr;

  void cmdVisitNow_Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool visitChosen_ = false;
};

// Shows the prompt modally (a question to the user); "Visit Now" opens the
// edition's web link and closes the prompt.
void ShowMirelVisit(QWidget* owner);

}  // namespace velto
