#pragma once
// The About box: the program's name and version and two links, the maker's
// web site and its support-contact page.

#include <QDialog>

namespace velto::report {

class HyperLinkStatic;

class AboutDialog : public QDialog {
  Q_OBJECT
public:
  AboutDialog(const QString& webSiteLink, const QString& supportLink, QWidget* parent = nullptr);

  HyperLinkStatic* WebSiteLink() const { return webSite_; }
  HyperLinkStatic* SupportLink() const { return support_; }

private:
  HyperLinkStatic* webSite_;
  HyperLinkStatic* support_;
};

}  // namespace velto::report
