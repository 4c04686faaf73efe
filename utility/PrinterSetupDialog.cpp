/*
 * Lets the user pick a printer, its paper and orientation, and gives the result as a device mode.
 * RunPrinterSetupDialog fills the form through Show, runs it, and asks for Choice after OK.
 * Picking another printer reloads the form with that printer's defaults. Choice opens the printer
 * anew and builds the mode from its defaults, then the earlier mode if the printer is the same,
 * then what the form shows.
 */
#include "PrinterSetupDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRadioButton>

#include "DialogSupport.h"
#include "PrinterCatalog.h"
#include "PrinterModes.h"

namespace velto::qzsub {
namespace {

using velto::win::DeviceMode;

constexpr QPageSize::PageSizeId kPapers[] = {
    QPageSize::A4,         QPageSize::A5,        QPageSize::A3,        QPageSize::Letter,
    QPageSize::Legal,      QPageSize::B5,        QPageSize::Executive, QPageSize::EnvelopeDL,
    QPageSize::EnvelopeC5, QPageSize::Envelope10};

class PrinterSetupForm : public QDialog {
public:
  explicit PrinterSetupForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Printerinstelling");
    printers_ = new QComboBox(this);
    for (const std::string& name : Printers().PrinterNames()) printers_->addItem(ToQString(name));
    papers_ = new QComboBox(this);
    // The size's id travels as item data: ShowMode searches for it and Choice reads it back.
    for (QPageSize::PageSizeId id : kPapers) papers_->addItem(QPageSize::name(id), int(id));
    portrait_ = new QRadioButton("&Staand", this);
    landscape_ = new QRadioButton("&Liggend", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the list is filled: adding the first printer changes the current text, which
    // would otherwise call ShowDefaultsOf while papers_ is still null.
    connect(printers_, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { ShowDefaultsOf(ToStdString(name)); });
    auto* form = new QFormLayout(this);
    form->addRow("&Naam:", printers_);
    form->addRow("&Formaat:", papers_);
    form->addRow("Afdrukstand:", portrait_);
    form->addRow("", landscape_);
    form->addRow(buttons);
  }

  void Show(const std::string& printer, const std::optional<DeviceMode>& mode) {
    current_ = printer;
    currentMode_ = mode;
    printers_->setCurrentText(ToQString(printer));
    // Setting the text signals only when it changes, so the defaults are loaded here for a printer
    // that was already current. The given mode must come after them, or they would overwrite it.
    ShowDefaultsOf(ToStdString(printers_->currentText()));
    if (mode) ShowMode(*mode);
  }

  std::optional<PrinterChoice> Choice() const {
    const std::string printer = ToStdString(printers_->currentText());
    std::unique_ptr<QPrinter> opened = Printers().OpenPrinter(printer);
    if (!opened) return std::nullopt;
    // The same printer keeps what this form does not show.
    const bool same = printer == current_ && currentMode_;
    // Applied before the paper and orientation below, so that the user's choices win.
    if (same) ApplyMode(*opened, *currentMode_);
    opened->setPageSize(QPageSize(QPageSize::PageSizeId(papers_->currentData().toInt())));
    opened->setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
    DeviceMode mode = ModeOfPrinter(*opened, printer);
    if (same) {
      // ModeOfPrinter does not fill these two, so they are carried over from the earlier mode.
      // Another printer does not inherit them.
      mode.otherFields = currentMode_->otherFields;
      mode.driverExtra = currentMode_->driverExtra;
    }
    return PrinterChoice{printer, mode};
  }

private:
  void ShowDefaultsOf(const std::string& printer) {
    if (std::unique_ptr<QPrinter> opened = Printers().OpenPrinter(printer))
      ShowMode(ModeOfPrinter(*opened, printer));
  }

  void ShowMode(const DeviceMode& mode) {
    const int paper = papers_->findData(int(QPageSize::id(mode.paperSize)));
    // A size that is not in kPapers gives -1, and the selection stays as it was.
    if (paper >= 0) papers_->setCurrentIndex(paper);
    (mode.orientation == velto::win::kOrientationLandscape ? landscape_ : portrait_)
        ->setChecked(true);
  }

  // What Show was given, kept so that Choice can tell whether the printer is still the same.
  std::string current_;
  std::optional<DeviceMode> currentMode_;
  QComboBox* printers_ = nullptr;
  QComboBox* papers_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QRadioButton* landscape_ = nullptr;
};

}  // namespace

std::optional<PrinterChoice> RunPrinterSetupDialog(QWidget* owner, const std::string& current,
                                                   const std::optional<DeviceMode>& currentMode) {
  PrinterSetupForm form(owner);
  form.Show(current, currentMode);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.Choice();
}

}  // namespace velto::qzsub
