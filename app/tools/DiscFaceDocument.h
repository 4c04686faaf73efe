#pragma once
// The disc face the editor holds: its record, its path (empty: untitled,
// "Naamloos") and its modified flag, with the file commands (new, open,
// save, save as, the temporary print copy) and every edit the editor's
// controls make. The window only shows it and forwards its controls here.

#include <functional>
#include <string>

#include "DiscFaceData.h"

class QWidget;

namespace velto {

constexpr const char* kUntitledDiscFace = "Naamloos";
constexpr const char* kDiscFaceFilter = "Disc Face-bestand (*.qzf)|*.qzf|Alle bestanden (*.*)|*.*|";
// Save as: a disc face, or the print image a robot's printer takes.
constexpr const char* kDiscFaceSaveFilter =
    "Disc Face-bestand (*.qzf)|*.qzf|Afdrukbeeld (*.prn)|*.prn|Alle bestanden (*.*)|*.*|";
constexpr const char* kPictureFilter =
    "Bitmapbestanden (*.bmp;*.gif;*.jpg;*.jpeg)|*.bmp;*.gif;*.jpg;*.jpeg|"
    "Alle bestanden (*.*)|*.*|";
constexpr const char* kPictureInvalid = "Het beeldbestand '%1' is niet gevonden of is ongeldig.";
constexpr float kPositionLimit = 32000;
constexpr float kZoomLimit = 4000;

class DiscFaceDocument {
public:
  explicit DiscFaceDocument(QWidget* owner = nullptr) : owner_(owner) {}

  const DiscFaceData& Face() const { return face_; }
  const std::string& Path() const { return path_; }
  bool Modified() const { return modified_; }
  std::string Caption() const;  // the path or "Naamloos", " - ", "Disc Face-editor"

  // File commands; each false when it did not happen (cancelled, refused).
  bool AskToSave();  // true: the caller may go on
  bool New();
  bool Open(const std::string& path);
  bool OpenWithDialog();  // asks to save, then the open dialog
  bool Save();            // save as while untitled
  bool SaveAs();
  bool Print();  // through the temporary copy, merge fields as typed

  // Background.
  void SetBackgroundColor(std::int32_t rgb);
  bool SetBackgroundBitmap(const std::string& path);  // false: not a picture (told)
  void RemoveBackgroundBitmap();

  // The image: chosen (reset to its natural size at -3000, -3000), placed, zoomed, fitted.
  bool ChooseImage(const std::string& path);
  void MoveImage(float x, float y);
  void ZoomImage(float zoom);
  void FitImage(bool acrossX, int outer);
  void ResetImage();

  // The text block.
  void SetText(const std::string& text);
  void SetTextFont(const std::string& spec, std::int32_t rgb);
  void SetTextAlign(int align);
  void MoveText(float x, float y);
  void RemoveText() { SetText({}); }
  bool HasText() const { return face_.TextBlock().State == kElementText; }
  bool HasImage() const { return face_.Image().State == kElementImage; }

  // Called after every change of the record or of the path.
  std::function<void()> changed;
  // The recent list was pushed (open, save as).
  std::function<void()> recentChanged;

private:
  bool WriteTo(const std::string& path);
  void Edited();
  void Clamp();

  QWidget* owner_;
  DiscFaceData face_;
  std::string path_;
  bool modified_ = false;
};

}  // namespace velto
