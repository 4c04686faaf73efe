/*
 * Builds a dialog from a logo beside the name, version and web link, a support group below them,
 * and an OK button that accepts the dialog. Both links are created in the initializer list, so the
 * accessors can hand them out once the constructor is done; their targets come from the caller.
 */
#include "AboutDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "HyperLinkStatic.h"
#include "Pictures.h"

namespace velto::report {

AboutDialog::AboutDialog(const QString& webSiteLink, const QString& supportLink, QWidget* parent)
    : QDialog(parent), webSite_(new HyperLinkStatic), support_(new HyperLinkStatic) {
  setWindowTitle("About Diagpack");
  setObjectName("AboutDialog");

  auto* logo = new QLabel;
  logo->setPixmap(LogoPicture());
  logo->setFixedSize(LogoPicture().size());
  auto* name = new QLabel("Diagpack");
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  auto* version = new QLabel;
  version->setObjectName("version");
  version->setText("Version 1.06");
  webSite_->setObjectName("webSiteLink");
  webSite_->SetUrl(webSiteLink);

  auto* support = new QGroupBox("Support");
  auto* supportRow = new QHBoxLayout(support);
  supportRow->addWidget(new QLabel("Technical Support:"));
  support_->setObjectName("supportLink");
  support_->SetUrl(supportLink);
  supportRow->addWidget(support_);
  supportRow->addStretch();

  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  texts->addWidget(webSite_);
  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  // Stretch 1 against the logo's 0 gives the spare width to the texts.
  top->addLayout(texts, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  // Most widgets above are made without a parent. Installing this layout on the dialog makes them
  // its children, and the dialog then deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(support);
  layout->addWidget(buttons);
}

}  // namespace velto::report
