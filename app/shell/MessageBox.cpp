#include "MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "EditionConfig.h"
#include "InterfaceFont.h"
#include "PlainCaption.h"
#include "common/Clock.h"

namespace velto {
namespace {

constexpr double kWatchIntervalMs = 3000;
// The pulse of a watch tick: how long the prompt stays highlighted.
constexpr double kBlinkMs = 259;
constexpr int kIconTwips = 480;

MessageBoxHost& Host() {
  static MessageBoxHost host;
  return host;
}

bool& OpenFlag() {
  static bool open = false;
  return open;
}

// Texts of the program break lines with CR LF; the label wants LF alone.
QString DisplayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QStyle::StandardPixmap PictureOf(std::uint32_t icon) {
  switch (icon) {
    case MbIconStop:
      return QStyle::SP_MessageBoxCritical;
    case MbIconQuestion:
      return QStyle::SP_MessageBoxQuestion;
    case MbIconExclamation:
      return QStyle::SP_MessageBoxWarning;
    case MbIconInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      return QStyle::SP_DriveCDIcon;
  }
}

QMessageBox::Icon SystemIconOf(std::uint32_t icon) {
  switch (icon) {
    case MbIconStop:
      return QMessageBox::Critical;
    case MbIconQuestion:
      return QMessageBox::Question;
    case MbIconExclamation:
      return QMessageBox::Warning;
    case MbIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::ButtonRole SystemRoleOf(int result) {
  switch (result) {
    case IdOk:
    case IdYes:
      return QMessageBox::AcceptRole;
    case IdNo:
      return QMessageBox::NoRole;
    case IdCancel:
    case IdAbort:
      return QMessageBox::RejectRole;
    default:
      return QMessageBox::ActionRole;
  }
}

// Lets window messages run for a while (at once when the time is 0).
void LetEventsRun(std::int64_t ms) {
  if (ms <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QWidget* OwnerWindow() { return Host().owner ? Host().owner() : nullptr; }

}  // namespace

void SetMessageBoxHost(MessageBoxHost host) { Host() = std::move(host); }

bool MessageBoxOpen() { return OpenFlag(); }

MessageBoxOpenScope::MessageBoxOpenScope() { OpenFlag() = true; }
MessageBoxOpenScope::~MessageBoxOpenScope() { OpenFlag() = false; }

// ---- frmMyMsgBox -----------------------------------------------------------

frmMyMsgBox::frmMyMsgBox(QWidget* owner, const QString& prompt, std::uint32_t flags)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      flags_(flags),
      set_(ButtonSetOf(flags)),
      firstFocus_(FirstFocusButton(flags)),
      result_(set_.closedResult) {
  setObjectName(QStringLiteral("frmMyMsgBox"));
  setWindowTitle(QString::fromStdString(Edition().Title()));
  BuildControls(prompt);
  ApplyUiFont(this);
  ApplyLayout();
}

frmMyMsgBox::~frmMyMsgBox() = default;

void frmMyMsgBox::BuildControls(const QString& prompt) {
  lblPrompt = new QLabel(prompt, this);
  lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
  lblPrompt->setTextFormat(Qt::PlainText);
  lblPrompt->setWordWrap(true);
  lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblPrompt->setAutoFillBackground(true);
  QPalette palette = lblPrompt->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  lblPrompt->setPalette(palette);
  SetPromptColour(QPalette::ButtonText);

  // Made in tab order, so the focus chain is that order.
  for (int index : FocusOrder(flags_)) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("btnMsg%1").arg(index + 1));
    button->setAutoDefault(true);
    button->hide();
    connect(button, &QPushButton::clicked, this, [this, index] { btnMsg_Click(index); });
    btnMsg[index] = button;
  }
  for (int index = 0; index < set_.count; ++index) {
    btnMsg[index]->setText(QString::fromUtf8(set_.buttons[index].caption));
    btnMsg[index]->show();
  }
  btnMsg[firstFocus_]->setDefault(true);

  for (std::uint32_t icon :
       {MbIconStop, MbIconQuestion, MbIconExclamation, MbIconInformation, MbIconDriveWait}) {
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgIcon%1").arg(icon));
    picture->setPixmap(style()->standardIcon(PictureOf(icon)).pixmap(TwipsToPixels(kIconTwips), TwipsToPixels(kIconTwips)));
    picture->hide();
    imgIcon[icon] = picture;
  }

  tmrPing = new QTimer(this);
  connect(tmrPing, &QTimer::timeout, this, &frmMyMsgBox::tmrPing_Timer);
}

void frmMyMsgBox::ApplyLayout() {
  const QRect wrapArea(0, 0, TwipsToPixels(kPromptWrapTwips), 1 << 20);
  const QSize measured =
      lblPrompt->fontMetrics().boundingRect(wrapArea, Qt::TextWordWrap, lblPrompt->text()).size();
  layout_ = LayOutMessageBox(flags_, measured);
  lblPrompt->setGeometry(PixelRect(layout_.label));
  if (layout_.showsIcon) {
    QLabel* picture = imgIcon.at(IconOf(flags_));
    picture->setGeometry(PixelRect(layout_.icon));
    picture->show();
  }
  for (int index = 0; index < layout_.buttonCount; ++index)
    btnMsg[index]->setGeometry(PixelRect(layout_.buttons[index]));
  setFixedSize(TwipsToPixels(layout_.clientWidth), TwipsToPixels(layout_.clientHeight));
}

void frmMyMsgBox::StartWatch(std::function<bool()> watchTick) {
  watchTick_ = std::move(watchTick);
  setWindowTitle(QString::fromUtf8(kDriveWaitCaption));
  tmrPing->setInterval(static_cast<int>(ScaledMs(kWatchIntervalMs)));
  if (isVisible()) tmrPing->start();
}

void frmMyMsgBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  btnMsg[firstFocus_]->setFocus(Qt::OtherFocusReason);
  if (watchTick_ && !closed_) tmrPing->start();
}

void frmMyMsgBox::SetPromptColour(QPalette::ColorRole role) {
  QPalette palette = lblPrompt->palette();
  palette.setColor(QPalette::WindowText, palette.color(role));
  lblPrompt->setPalette(palette);
}

void frmMyMsgBox::tmrPing_Timer() {
  if (!watchTick_ || closed_ || tickRunning_) return;
  tmrPing->stop();
  QPointer<frmMyMsgBox> self(this);
  tickRunning_ = true;
  SetPromptColour(QPalette::HighlightedText);
  lblPrompt->repaint();
  LetEventsRun(ScaledMs(kBlinkMs));
  if (!self) return;  // the box went away while the pulse let messages run
  SetPromptColour(QPalette::ButtonText);
  lblPrompt->repaint();
  const bool satisfied = !closed_ && watchTick_();
  if (!self) return;
  tickRunning_ = false;
  if (closed_) return;
  if (satisfied) {
    result_ = IdOk;
    done(result_);
    return;
  }
  tmrPing->start();
}

void frmMyMsgBox::btnMsg_Click(int index) {
  // A click while the watch looks at the drive would close the box under the tick.
  if (tickRunning_ || closed_ || index >= set_.count) return;
  result_ = set_.buttons[index].result;
  done(result_);
}

bool frmMyMsgBox::ButtonHasFocus() const {
  for (int index = 0; index < set_.count; ++index)
    if (btnMsg[index]->hasFocus() || focusWidget() == btnMsg[index]) return true;
  return false;
}

void frmMyMsgBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      btnMsg_Click(set_.cancelIndex);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      for (int index = 0; index < set_.count; ++index)
        if (focusWidget() == btnMsg[index]) return btnMsg_Click(index);
      return btnMsg_Click(firstFocus_);
    default:
      break;
  }
  const int index = ButtonHasFocus() ? AcceleratorButton(set_, event->text()) : -1;
  if (index >= 0) return btnMsg_Click(index);
  QDialog::keyPressEvent(event);
}

void frmMyMsgBox::reject() { done(result_); }

void frmMyMsgBox::done(int result) {
  closed_ = true;
  tmrPing->stop();
  QDialog::done(result);
}

// ---- the entries -----------------------------------------------------------

int RunMyMsgBox(const std::string& prompt, std::uint32_t flags, std::function<bool()> watchTick) {
  frmMyMsgBox box(OwnerWindow(), DisplayText(prompt), flags);
  if (watchTick) box.StartWatch(std::move(watchTick));
  if (Host().opening) Host().opening(&box);
  box.exec();
  if (Host().closed) Host().closed(&box);
  return box.Result();
}

int RunSystemMessageBox(const std::string& prompt, std::uint32_t flags) {
  const MessageButtonSet& set = ButtonSetOf(flags);
  QMessageBox box(SystemIconOf(IconOf(flags)), QString::fromStdString(Edition().Title()),
                  DisplayText(prompt), QMessageBox::NoButton, QApplication::activeWindow());
  std::array<QPushButton*, 3> buttons{};
  for (int index = 0; index < set.count; ++index) {
    const int result = set.buttons[index].result;
    buttons[index] = box.addButton(QString::fromStdString(PlainCaption(set.buttons[index].caption)),
                                   SystemRoleOf(result));
  }
  box.setDefaultButton(buttons[FirstFocusButton(flags)]);
  box.setEscapeButton(buttons[set.cancelIndex]);
  box.exec();
  for (int index = 0; index < set.count; ++index)
    if (box.clickedButton() == buttons[index]) return set.buttons[index].result;
  return set.closedResult;
}

Question MessageQuestion(const std::string& title, const std::string& prompt, std::uint32_t flags) {
  const MessageButtonSet& set = ButtonSetOf(flags);
  Question question;
  question.kind = QuestionKind::Message;
  question.title = title;
  question.text = prompt;
  for (int index = 0; index < set.count; ++index)
    question.buttons.push_back(PlainCaption(set.buttons[index].caption));
  question.defaultButton = FirstFocusButton(flags);
  return question;
}

int ResultOfAnswer(const Answer& answer, std::uint32_t flags) {
  const MessageButtonSet& set = ButtonSetOf(flags);
  if (answer.cancelled || answer.button < 0 || answer.button >= set.count) return set.closedResult;
  return set.buttons[answer.button].result;
}

Answer AnswerForResult(int result, std::uint32_t flags) {
  const MessageButtonSet& set = ButtonSetOf(flags);
  for (int index = 0; index < set.count; ++index) {
    if (set.buttons[index].result != result) continue;
    Answer answer;
    answer.button = index;
    return answer;
  }
  return Answer::Cancel();
}

int ShowMessage(const std::string& prompt, std::uint32_t flags) {
  const Question question = MessageQuestion(Edition().Title(), prompt, flags);
  if (MessageBoxOpen()) {
    return ResultOfAnswer(
        Ask(question, [&] { return AnswerForResult(RunSystemMessageBox(prompt, flags), flags); }),
        flags);
  }
  MessageBoxOpenScope open;
  return ResultOfAnswer(
      Ask(question, [&] { return AnswerForResult(RunMyMsgBox(prompt, flags), flags); }), flags);
}

}  // namespace velto
