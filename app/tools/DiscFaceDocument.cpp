/*
 * Holds one disc-face record in memory and changes it on request. A finished edit ends in Edited,
 * which sets modified_ and then calls changed, so the listener sees the complete record. Loading
 * and saving go through ReadDiscFaceFile and WriteDiscFaceFile and clear modified_ once the record
 * matches its file. New and OpenWithDialog ask about unsaved edits first; Open does not, so its
 * callers must have asked.
 */
#include "DiscFaceDocument.h"

#include <QImage>

#include <algorithm>
#include <filesystem>

#include "DiscFacePrint.h"
#include "RobotLabels.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

// 1440 twips per inch at 96 pixels per inch: a picture 200 pixels wide measures 3000 twips.
constexpr float kTwipsPerPicturePixel = 15;

void Tell(const std::string& text) { ShowMessage(text, MbIconInformation); }

// The open or save dialog of the utility library; empty when cancelled.
std::string AskPath(QWidget* owner, int kind, const std::string& title, const std::string& filter,
                    const std::string& initial) {
  std::string file = initial;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(owner, kind, title, filter, file) != 1)
    return {};
  TrimAtNull(file);
  return file;
}

}  // namespace

std::string DiscFaceDocument::Caption() const {
  return (path_.empty() ? std::string(kUntitledDiscFace) : path_) + " - Disc Face-editor";
}

bool DiscFaceDocument::AskToSave() {
  if (!modified_) return true;
  const int answer = ShowMessage(
      FormatText("Het bestand '%1' is gewijzigd. Wilt u het opslaan?",
                 path_.empty() ? std::string(kUntitledDiscFace) : path_),
      MbYesNoCancel | MbIconQuestion);
  if (answer == IdCancel) return false;
  if (answer == IdYes) {
    Save();
    // Judged by modified_ and not by what Save returns: saving an untitled face as a print image
    // succeeds yet leaves the record unsaved, and the caller must then not discard it.
    return !modified_;
  }
  return true;
}

bool DiscFaceDocument::New() {
  if (!AskToSave()) return false;
  ClearDiscFace(face_);
  path_.clear();
  modified_ = false;
  if (changed) changed();
  return true;
}

bool DiscFaceDocument::Open(const std::string& path) {
  // Read into a local record, so a missing or invalid file leaves the present face and path as
  // they are.
  DiscFaceData read;
  switch (ReadDiscFaceFile(path, read)) {
    case DiscFaceRead::NotFound:
      Tell(FormatText("Het bestand '%1' is niet gevonden.", path));
      return false;
    case DiscFaceRead::Invalid:
      Tell(FormatText(kDiscFaceInvalid, path));
      return false;
    case DiscFaceRead::Ok: break;
  }
  // With modified_ down, New clears the old record without a question. It also calls changed once
  // with an empty face, before the new one is in place.
  modified_ = false;
  New();
  path_ = path;
  face_ = std::move(read);
  if (!face_.BackgroundBitmap.empty() &&
      QImage(QString::fromStdString(face_.BackgroundBitmap)).isNull()) {
    Tell(FormatText(kPictureInvalid, face_.BackgroundBitmap));
    // A background that does not load is dropped from the record in memory, while such an image is
    // just hidden and keeps its path. modified_ is lowered after both, so neither counts as an
    // edit to be saved.
    face_.BackgroundBitmap.clear();
  }
  DiscFaceElement& image = face_.Image();
  if (!image.ImagePath.empty() && QImage(QString::fromStdString(image.ImagePath)).isNull()) {
    Tell(FormatText(kPictureInvalid, image.ImagePath));
    image.State = 0;
  }
  modified_ = false;
  PushRecentName(Settings().RecentDiscFaces, path);
  if (recentChanged) recentChanged();
  if (changed) changed();
  return true;
}

bool DiscFaceDocument::OpenWithDialog() {
  if (!AskToSave()) return false;
  const std::string path = AskPath(owner_, 1, {}, kDiscFaceFilter, {});
  return !path.empty() && Open(path);
}

bool DiscFaceDocument::WriteTo(const std::string& path) {
  if (WriteDiscFaceFile(path, face_)) return true;
  Tell(FormatText("Fout tijdens schrijven naar bestand '%1'.", path));
  return false;
}

bool DiscFaceDocument::Save() {
  if (path_.empty()) return SaveAs();
  if (!WriteTo(path_)) return false;
  modified_ = false;
  if (changed) changed();
  return true;
}

bool DiscFaceDocument::SaveAs() {
  const std::string path = AskPath(owner_, 5, {}, kDiscFaceSaveFilter, path_);
  if (path.empty()) return false;
  // A print image is a copy for the printer: the disc face stays what and
  // where it was.
  if (IsPrintImagePath(path)) {
    if (SavePrintImage(path_, face_, path, Robotics())) return true;
    Tell(FormatText("Fout tijdens schrijven naar bestand '%1'.", path));
    return false;
  }
  if (!WriteTo(path)) return false;
  modified_ = false;
  path_ = path;
  PushRecentName(Settings().RecentDiscFaces, path);
  if (recentChanged) recentChanged();
  if (changed) changed();
  return true;
}

// Prints the record as it stands, saved or not: WriteTo touches neither path_ nor modified_. The
// copy is removed before and after, and the error_code form of remove keeps a missing file from
// throwing.
bool DiscFaceDocument::Print() {
  std::string folder = Settings().TempFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string copy = folder + "~QzPrint.tmp";
  std::error_code error;
  std::filesystem::remove(copy, error);
  if (!WriteTo(copy)) return false;
  const bool printed = PrintDiscFace(owner_, copy, 1, 0, 0) == 1;
  std::filesystem::remove(copy, error);
  return printed;
}

void DiscFaceDocument::Edited() {
  modified_ = true;
  if (changed) changed();
}

void DiscFaceDocument::Clamp() {
  DiscFaceElement& image = face_.Image();
  image.X = std::clamp(image.X, -kPositionLimit, kPositionLimit);
  image.Y = std::clamp(image.Y, -kPositionLimit, kPositionLimit);
  image.Zoom = std::clamp(image.Zoom, 0.0f, kZoomLimit);
  DiscFaceElement& text = face_.TextBlock();
  text.X = std::clamp(text.X, -kPositionLimit, kPositionLimit);
  text.Y = std::clamp(text.Y, -kPositionLimit, kPositionLimit);
}

void DiscFaceDocument::SetBackgroundColor(std::int32_t rgb) {
  face_.BackgroundColor = rgb;
  Edited();
}

bool DiscFaceDocument::SetBackgroundBitmap(const std::string& path) {
  if (QImage(QString::fromStdString(path)).isNull()) {
    Tell(FormatText(kPictureInvalid, path));
    return false;
  }
  face_.BackgroundBitmap = path;
  Edited();
  return true;
}

void DiscFaceDocument::RemoveBackgroundBitmap() {
  face_.BackgroundBitmap.clear();
  Edited();
}

bool DiscFaceDocument::ChooseImage(const std::string& path) {
  DiscFaceElement& image = face_.Image();
  const QImage picture(QString::fromStdString(path));
  if (picture.isNull()) {
    // The image in the record is hidden; its path stays.
    Tell(FormatText(kPictureInvalid, path));
    image.State = 0;
    if (changed) changed();
    return false;
  }
  image.ImagePath = path;
  image.State = kElementImage;
  image.NaturalW = picture.width() * kTwipsPerPicturePixel;
  image.NaturalH = picture.height() * kTwipsPerPicturePixel;
  // The top left corner, in twips from the centre: a picture of 400 by 400 pixels, 6000 twips
  // square, comes out centred, a smaller one up and to the left.
  image.X = image.Y = -3000;
  image.W = image.NaturalW;
  image.H = image.NaturalH;
  image.Zoom = 100;
  Edited();
  return true;
}

void DiscFaceDocument::MoveImage(float x, float y) {
  face_.Image().X = x;
  face_.Image().Y = y;
  Clamp();
  Edited();
}

void DiscFaceDocument::ZoomImage(float zoom) {
  DiscFaceElement& image = face_.Image();
  image.Zoom = std::clamp(zoom, 0.0f, kZoomLimit);
  // Sized from the natural size, not the present one, so repeated zooming adds up no rounding. The
  // corner stays put and the picture grows to the right and down: 3000 twips at 50 percent become
  // 1500.
  image.W = image.NaturalW * image.Zoom / 100;
  image.H = image.NaturalH * image.Zoom / 100;
  Edited();
}

void DiscFaceDocument::FitImage(bool acrossX, int outer) {
  DiscFaceElement& image = face_.Image();
  const float natural = acrossX ? image.NaturalW : image.NaturalH;
  // A picture without width or height cannot be fitted.
  if (natural <= 0) return;
  // The 3000 is 30 twips in hundredths, so the fitted side ends 30 twips longer than outer. With
  // outer 6000 and natural 3000 the zoom is 603000 / 3000 = 201 and the side 6030, from -3000 to
  // 3030; the other side is centred. A very small picture stops at the zoom limit and stays short
  // of this.
  image.Zoom = std::clamp((outer * 100.0f + 3000) / natural, 0.0f, kZoomLimit);
  image.W = image.NaturalW * image.Zoom / 100;
  image.H = image.NaturalH * image.Zoom / 100;
  image.X = acrossX ? -outer / 2.0f : -image.W / 2;
  image.Y = acrossX ? -image.H / 2 : -outer / 2.0f;
  Edited();
}

void DiscFaceDocument::ResetImage() {
  DiscFaceElement& image = face_.Image();
  image.X = -image.NaturalW / 2;
  image.Y = -image.NaturalH / 2;
  image.W = image.NaturalW;
  image.H = image.NaturalH;
  image.Zoom = 100;
  Edited();
}

void DiscFaceDocument::SetText(const std::string& text) {
  DiscFaceElement& block = face_.TextBlock();
  // The defaults are set just when a block is started: hidden, without text, and now given some.
  // Emptying the text hides the block, so text typed after that starts again at -2000 in the
  // default font, and an earlier font choice is gone.
  if (block.State == 0 && block.Text.empty() && !text.empty()) {
    block.State = kElementText;
    block.X = block.Y = -2000;
    block.W = 4000;
    block.H = 500;
    block.TextColor = 0;
    block.Font = kDefaultDiscFaceFont;
    block.Align = 0;
  } else if (text.empty() && block.State != 0) {
    block.State = 0;
  }
  block.Text = text;
  Edited();
}

void DiscFaceDocument::SetTextFont(const std::string& spec, std::int32_t rgb) {
  face_.TextBlock().Font = spec;
  face_.TextBlock().TextColor = rgb;
  Edited();
}

void DiscFaceDocument::SetTextAlign(int align) {
  face_.TextBlock().Align = align;
  Edited();
}

void DiscFaceDocument::MoveText(float x, float y) {
  face_.TextBlock().X = x;
  face_.TextBlock().Y = y;
  Clamp();
  Edited();
}

}  // namespace velto
