// The font dialog, which also chooses the text's colour, and the colour
// dialog. Colours cross the interface as 0x00BBGGRR; font sizes in twips.

#include <QColor>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "common/Questions.h"

namespace {

using velto::Answer;
using velto::qzsub::ToQString;

// A twip is a twentieth of a point, so 240 twips make 12 points.
constexpr double kTwipsPerPoint = 20.0;
constexpr double kLargestPoints = 1000.0;
constexpr int kCustomColors = 16;

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0. Bits above the lowest
// 24 are ignored.
QColor ToQColor(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// The inverse of ToQColor. Alpha is dropped, so the top byte of the result is 0.
std::uint32_t ToBgr(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | static_cast<std::uint32_t>(color.green()) << 8 |
         static_cast<std::uint32_t>(color.blue()) << 16;
}

void ShowColorOn(QPushButton* button, const QColor& color) {
  button->setStyleSheet(QString("background-color: %1").arg(color.name()));
}

// Qt's font chooser, with a button for the colour beside it.
class FontAndColorDialog : public QDialog {
public:
  // The child widgets belong to this dialog through Qt's parent links, so none is deleted by hand.
  FontAndColorDialog(QWidget* owner, const QFont& font, const QColor& color)
      : QDialog(owner), color_(color) {
    setWindowTitle("Lettertype");
    fonts_ = new QFontDialog(font, this);
    // A QFontDialog is a window of its own even when it has a parent; the plain widget flag lets
    // the layout embed it.
    fonts_->setWindowFlags(Qt::Widget);
    // The outer button box ends the dialog, so the chooser shows no buttons. A native chooser
    // could not be placed inside this layout, hence Qt's own.
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts |
                       QFontDialog::DontUseNativeDialog);
    auto* colorButton = new QPushButton("&Kleur...", this);
    ShowColorOn(colorButton, color_);
    connect(colorButton, &QPushButton::clicked, this, [this, colorButton] {
      // A cancelled colour dialog returns an invalid colour; the earlier choice then stays, both
      // in color_ and on the button.
      const QColor chosen = QColorDialog::getColor(color_, this);
      if (!chosen.isValid()) return;
      color_ = chosen;
      ShowColorOn(colorButton, color_);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addWidget(colorButton, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
  }

  // The current font is asked for, not the selected one: Qt sets the latter when the chooser
  // itself is accepted, and here only the outer dialog is.
  QFont Font() const { return fonts_->currentFont(); }
  QColor Color() const { return color_; }

private:
  QFontDialog* fonts_ = nullptr;
  QColor color_;
};

// The caller's font: the face, the size in twips (none when 0 or less),
// the weight (none when 0) and the low bytes of italic and underline.
QFont CallersFont(const char* face, const std::int32_t* size, const std::int32_t* weight,
                  const std::int32_t* italic, const std::int32_t* underline) {
  // Starts from the application's default font, so a null face, size or weight leaves that
  // property at its default.
  QFont font;
  // The length is bounded, so a face buffer without a NUL is not read past its end.
  if (face)
    font.setFamily(ToQString(std::string_view(face, strnlen(face, QZSUB_FACE_NAME_SIZE - 1))));
  if (size && *size > 0) font.setPointSizeF(*size / kTwipsPerPoint);
  // The value is clamped to Qt's weight range before the cast: 1500 becomes 1000.
  if (weight && *weight > 0)
    font.setWeight(static_cast<QFont::Weight>(std::clamp(*weight, 1, 1000)));
  // Only the low byte counts: 0x100 means not italic, 0x101 italic. The line below treats
  // underline the same way.
  font.setItalic(italic && (*italic & 0xFF) != 0);
  font.setUnderline(underline && (*underline & 0xFF) != 0);
  return font;
}

// The size in twips: the point size the user chose in tenths, twice.
std::int32_t Twips(const QFont& font) {
  // A font sized in pixels reports a point size of -1. It is converted at 96 pixels to the inch,
  // so 16 pixels become 12 points.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
  // Rounding to tenths comes before the doubling, so the result is an even number: 8.25 points
  // become 83 tenths and 166 twips. The cap limits it to 20000.
  const double tenths = std::round(std::min(points, kLargestPoints) * 10);
  return static_cast<std::int32_t>(tenths) * 2;
}

// The chosen font goes back as Qt's text form in the answer, which GetAFont parses again; the
// colour travels beside it, since a QFont holds none.
Answer ShowFontDialog(std::int32_t owner, const QFont& font, std::uint32_t color) {
  if (!velto::qzsub::CanShowWindows()) return Answer::Cancel();
  FontAndColorDialog dialog(velto::qzsub::DialogOwner(owner), font, ToQColor(color));
  if (dialog.exec() != QDialog::Accepted) return Answer::Cancel();
  Answer answer;
  answer.text = velto::qzsub::ToStdString(dialog.Font().toString());
  answer.color = ToBgr(dialog.Color());
  return answer;
}

Answer ShowColorDialog(std::int32_t owner, std::uint32_t initial) {
  if (!velto::qzsub::CanShowWindows()) return Answer::Cancel();
  // Qt shares the custom colours among all colour dialogs of the process, so they are reset to
  // white each time; otherwise colours kept from an earlier dialog would show up.
  for (int i = 0; i < kCustomColors; ++i) QColorDialog::setCustomColor(i, Qt::white);
  QColorDialog dialog(ToQColor(initial), velto::qzsub::DialogOwner(owner));
  if (dialog.exec() != QDialog::Accepted) return Answer::Cancel();
  Answer answer;
  answer.color = ToBgr(dialog.selectedColor());
  return answer;
}

}  // namespace

// The pointers are both input and output: they supply the dialog's first values and receive the
// choice. When 0 is returned, nothing has been written to them.
int32_t GetAFont(int32_t owner, char* faceName, int32_t* size, int32_t* weight, int32_t* italic,
                 int32_t* underline, int32_t* color) {
  const QFont initial = CallersFont(faceName, size, weight, italic, underline);
  // Without a colour the text starts black. The mask removes the top byte, which is no part of a
  // colour.
  const std::uint32_t initialColor = color ? static_cast<std::uint32_t>(*color) & 0xFFFFFF : 0;
  velto::Question question;
  question.kind = velto::QuestionKind::Font;
  question.title = "Lettertype";
  question.text = velto::qzsub::ToStdString(initial.toString());
  const Answer answer =
      velto::Ask(question, [&] { return ShowFontDialog(owner, initial, initialColor); });
  QFont chosen;
  // The text is parsed before the first write, so an answer that is no valid font leaves the
  // caller's values as they were.
  if (answer.cancelled || !chosen.fromString(ToQString(answer.text))) return 0;
  velto::qzsub::WriteText(faceName, QZSUB_FACE_NAME_SIZE,
                          velto::qzsub::ToStdString(chosen.family()));
  velto::qzsub::WriteNumber(size, Twips(chosen));
  velto::qzsub::WriteNumber(weight, chosen.weight());
  velto::qzsub::WriteNumber(italic, chosen.italic() ? 1 : 0);
  velto::qzsub::WriteNumber(underline, chosen.underline() ? 1 : 0);
  velto::qzsub::WriteNumber(color, static_cast<std::int32_t>(answer.color & 0xFFFFFF));
  return 1;
}

// A colour fills only 24 bits and is therefore never negative, which keeps -1 free to mean
// cancelled.
int32_t GetAColor(int32_t owner, int32_t initialColor) {
  velto::Question question;
  question.kind = velto::QuestionKind::Color;
  question.title = "Kleur";
  // The question shows the colour in Qt's "#rrggbb" order, the reverse of the number's: 0x0000FF
  // reads "#ff0000".
  question.text = velto::qzsub::ToStdString(
      ToQColor(static_cast<std::uint32_t>(initialColor) & 0xFFFFFF).name());
  const Answer answer = velto::Ask(question, [&] {
    return ShowColorDialog(owner, static_cast<std::uint32_t>(initialColor) & 0xFFFFFF);
  });
  return answer.cancelled ? -1 : static_cast<std::int32_t>(answer.color & 0xFFFFFF);
}
