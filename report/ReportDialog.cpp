/*
 * Builds the contact form by hand, fills it from the remembered user info and hands its contents
 * to ReportActions when a button is pressed. The constructor only creates the widgets; Open has to
 * follow, because it fills the lists and the remembered values. Form is the one way back from
 * widgets to data, and both Save and Email take a fresh copy through it. In quiet mode 1 the same
 * path runs without a click, started by a timer from Open.
 */
#include "ReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "AboutDialog.h"
#include "Boxes.h"
#include "Pictures.h"

namespace velto::report {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

ReportDialog::ReportDialog(DiagpackConfig config, ReportServices services, QWidget* parent)
    : QDialog(parent), config_(std::move(config)), services_(std::move(services)) {
  // ReportActions keeps a reference to the configuration, so it must get the member config_ and
  // not the parameter, which has been moved from. The services are passed by value, so later
  // changes to services_ would not reach the actions.
  actions_ = std::make_unique<ReportActions>(config_, services_, this);
  setObjectName("ReportDialog");
  setWindowTitle("Generate a support report for Calvora");
  setWindowIcon(ProgramIcon());
  Build();
}

ReportDialog::~ReportDialog() = default;

QLineEdit* ReportDialog::AddEdit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  return edit;
}

void ReportDialog::Build() {
  firstName_ = AddEdit("firstName");
  lastName_ = AddEdit("lastName");
  company_ = AddEdit("company");
  email_ = AddEdit("email");
  address_ = AddEdit("address");
  city_ = AddEdit("city");
  state_ = new QComboBox;
  state_->setObjectName("state");
  postalCode_ = AddEdit("postalCode");
  country_ = AddEdit("country");
  phone_ = AddEdit("phone");
  serial_ = AddEdit("serialNumber");
  // Typing is limited to digits, but any count passes, including none. IsAcceptedSerialNumber has
  // the stricter rule of empty or exactly ten.
  serial_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), serial_));
  representative_ = AddEdit("representative");
  problem_ = new QPlainTextEdit;
  problem_->setObjectName("problem");
  problem_->setTabChangesFocus(true);
  emailTo_ = new QComboBox;
  emailTo_->setObjectName("emailTo");
  emailTo_->setEditable(true);
  // A typed address stays out of the list, which lets Form tell it from a configured entry.
  emailTo_->setInsertPolicy(QComboBox::NoInsert);
  arranger_ = new QCheckBox("Arranger GRANDE, PLUS, or TOP");
  arranger_->setObjectName("arranger");
  emailButton_ = new QPushButton("Email Report...");
  emailButton_->setObjectName("emailButton");
  saveButton_ = new QPushButton("Save Report...");
  saveButton_->setObjectName("saveButton");
  // Enter in one of the line fields therefore triggers Save.
  saveButton_->setDefault(true);
  cancelButton_ = new QPushButton("Cancel");
  cancelButton_->setObjectName("cancelButton");
  logo_ = new QLabel;
  logo_->setObjectName("logo");
  logo_->setPixmap(LogoPicture());
  logo_->setFixedSize(LogoPicture().size());
  logo_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so eventFilter watches the logo for the mouse.
  logo_->installEventFilter(this);

  auto* intro = new QLabel(
      "This utility will allow you to create a report to help Calvora's tech support department "
      "diagnose your problem.");
  intro->setWordWrap(true);
  intro->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* top = new QHBoxLayout;
  top->addWidget(logo_);
  top->addWidget(intro, 1);

  auto* contact = new QGridLayout;
  const std::pair<const char*, QWidget*> leftRows[] = {
      {"First Name:", firstName_}, {"Last Name:", lastName_},   {"Company Name:", company_},
      {"Email Address:", email_},  {"Address:", address_},      {"City:", city_},
      {"State:", state_},          {"Postal Code:", postalCode_}, {"Country:", country_},
      {"Phone:", phone_},
  };
  int row = 0;
  for (const auto& [label, field] : leftRows) {
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    contact->addWidget(caption, row, 0);
    // The row moves on only here, after caption and field have both used it.
    contact->addWidget(field, row++, 1);
  }
  auto* serialLabel = new QLabel("Serial Number: \n(Leave blank on TondoPLUS)");
  serialLabel->setBuddy(serial_);
  contact->addWidget(serialLabel, 0, 2, 2, 1);
  contact->addWidget(serial_, 0, 3);
  contact->addWidget(new QLabel("Tech Support Rep:"), 2, 2);
  contact->addWidget(representative_, 2, 3);
  contact->addWidget(new QLabel("Problem Description:"), 3, 2);
  contact->addWidget(problem_, 4, 2, 4, 2);
  contact->addWidget(new QLabel("Email To:"), 8, 2);
  contact->addWidget(emailTo_, 8, 3);
  contact->addWidget(arranger_, 9, 2, 1, 2);
  contact->setColumnStretch(1, 1);
  contact->setColumnStretch(3, 1);
  // The problem field spans rows 4 to 7. Giving the stretch to row 7 lets that field take the
  // extra height when the dialog grows.
  contact->setRowStretch(7, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(emailButton_);
  buttons->addWidget(saveButton_);
  buttons->addWidget(cancelButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(contact, 1);
  layout->addLayout(buttons);

  connect(saveButton_, &QPushButton::clicked, this, &ReportDialog::Save);
  connect(emailButton_, &QPushButton::clicked, this, &ReportDialog::Email);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  resize(760, sizeHint().height());
}

void ReportDialog::CheckMail() {
  // Any quiet mode other than 0 skips the check, so no box appears and the mail controls keep
  // their state.
  if (config_.quietMode != 0) return;
  // No mailer at all counts the same as one that is not available.
  const bool available = services_.mailer && services_.mailer->Available();
  emailButton_->setEnabled(available);
  emailTo_->setEnabled(available);
  if (available) return;
  Box box;
  box.title = "Error";
  box.text = "No email program found, email option is disabled";
  box.icon = BoxIcon::Error;
  ShowBox(box, this);
}

// Only values that are not empty replace a field's text. The representative and the problem
// description are not filled in here.
void ReportDialog::FillFromUserInfo() {
  const UserInfo info = ReadUserInfo(services_.userInfoPath);
  const std::pair<QLineEdit*, const std::string*> fields[] = {
      {firstName_, &info.contact.firstName}, {lastName_, &info.contact.lastName},
      {company_, &info.contact.company},     {email_, &info.contact.email},
      {address_, &info.contact.address},     {city_, &info.contact.city},
      {postalCode_, &info.contact.postalCode}, {country_, &info.contact.country},
      {phone_, &info.contact.phone},         {serial_, &info.contact.serialNumber},
  };
  for (const auto& [edit, value] : fields)
    if (!value->empty()) edit->setText(Q(*value));
  arranger_->setChecked(info.arranger);

  // Clearing first keeps a repeated call from doubling the entries.
  emailTo_->clear();
  for (const std::string& title : config_.emailTitles) emailTo_->addItem(Q(title));
  // The remembered position may come from a longer list. With three titles, 0 to 2 are kept, while
  // -1 or 3 falls back to the first entry.
  emailTo_->setCurrentIndex(info.emailPosition >= 0 && info.emailPosition < emailTo_->count()
                                ? info.emailPosition
                                : 0);

  state_->clear();
  for (const std::string& state : StateList()) state_->addItem(Q(state));
  // Unlike the mail address, an unusable state position selects nothing, so no state is claimed
  // that the customer did not choose.
  state_->setCurrentIndex(info.stateIndex >= 0 && info.stateIndex < state_->count()
                              ? info.stateIndex
                              : -1);
  // Setting the limit also cuts text already in the field: a remembered serial number of twelve
  // digits keeps its first ten.
  serial_->setMaxLength(10);
}

void ReportDialog::Open() {
  CheckMail();
  FillFromUserInfo();
  // The timer fires once the event loop runs, after Open has returned. Save reads the widgets, so
  // FillFromUserInfo has to come before it. The dialog is then accepted whether or not the report
  // was saved.
  if (config_.quietMode == 1)
    QTimer::singleShot(0, this, [this] {
      Save();
      accept();
    });
}

// The state travels as its position in stateIndex; contact.state stays empty here.
ReportForm ReportDialog::Form() const {
  ReportForm form;
  ContactData& contact = form.user.contact;
  contact.firstName = S(firstName_->text());
  contact.lastName = S(lastName_->text());
  contact.company = S(company_->text());
  contact.email = S(email_->text());
  contact.address = S(address_->text());
  contact.city = S(city_->text());
  contact.postalCode = S(postalCode_->text());
  contact.country = S(country_->text());
  contact.phone = S(phone_->text());
  contact.serialNumber = S(serial_->text());
  contact.representative = S(representative_->text());
  contact.problem = S(problem_->toPlainText());
  form.user.stateIndex = state_->currentIndex();
  form.user.arranger = arranger_->isChecked();
  // This position is kept even when the text was typed over, unlike form.emailPosition below. If
  // entry 1 is chosen and then edited, this holds 1 and the other -1.
  form.user.emailPosition = emailTo_->currentIndex();
  // A typed address is no entry of the list.
  const int position = emailTo_->currentIndex();
  form.emailPosition =
      position >= 0 && emailTo_->currentText() == emailTo_->itemText(position) ? position : -1;
  return form;
}

void ReportDialog::Save() { actions_->Save(Form()); }

void ReportDialog::Email() {
  // Blocks clicks and typing while the mail is prepared. Enabling the dialog again does not revive
  // controls that CheckMail disabled on their own.
  setEnabled(false);
  actions_->Email(Form());
  setEnabled(true);
}

void ReportDialog::ShowAbout() {
  AboutDialog about(Q(config_.webSiteLink), Q(config_.supportLink), this);
  about.exec();
}

void ReportDialog::keyPressEvent(QKeyEvent* event) {
  // Escape never closes the dialog: a customer halfway through his problem
  // description would lose it.
  if (event->key() == Qt::Key_Escape) {
    // QDialog would reject on Escape, so the key must not reach the base class; accepting it also
    // keeps it from going on to a parent widget.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ReportDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addSeparator();
  QAction* about = menu.addAction("&About Diagpack...");
  about->setObjectName("aboutAction");
  // exec returns null when the menu is dismissed, which matches no action.
  if (menu.exec(event->globalPos()) == about) ShowAbout();
}

bool ReportDialog::eventFilter(QObject* watched, QEvent* event) {
  // The event type is tested before the cast, because only mouse events may be read as
  // QMouseEvent.
  if (watched == logo_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ShowAbout();
    // True ends the handling of this click; everything else goes on to the base class.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velto::report
