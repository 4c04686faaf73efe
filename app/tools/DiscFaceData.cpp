/*
 * Turns a disc face, its background and the elements placed on it, into bytes and back, and keeps
 * it in a file. Two layout tables describe the records, the face table nesting the element table,
 * and both encoding and reading go through them, so the two directions agree. Signatures at the
 * start and end of the record let a read tell a foreign or cut-off file from a complete one. Font
 * settings travel inside an element as one comma-separated string, split and joined here.
 */
#include "DiscFaceData.h"

#include <filesystem>

#include "app/shell/TextFields.h"
#include "common/AtomicFile.h"
#include "common/RecordCodec.h"

namespace velto {
namespace {

const RecordLayout<DiscFaceElement>& ElementLayout() {
  using E = DiscFaceElement;
  // Built on the first call and shared afterwards. The chain sets the order of the fields in the
  // record, so moving or retyping an entry makes existing files read wrongly.
  static const auto layout = RecordLayout<E>()
                                 .Int32(&E::State)
                                 .Float32(&E::X)
                                 .Float32(&E::Y)
                                 .Float32(&E::W)
                                 .Float32(&E::H)
                                 .Float32(&E::Zoom)
                                 .Int32(&E::Align)
                                 .Reserved(&E::Reserved1)
                                 .Path(&E::ImagePath)
                                 .Text(&E::Unused1)
                                 .Float32(&E::NaturalW)
                                 .Float32(&E::NaturalH)
                                 .Text(&E::Text)
                                 .Text(&E::Font)
                                 .Texts(&E::Unused2)
                                 .Int32(&E::TextColor)
                                 .Reserved(&E::Reserved2);
  return layout;
}

const RecordLayout<DiscFaceData>& FaceLayout() {
  using D = DiscFaceData;
  static const auto layout = RecordLayout<D>()
                                 .UInt32(&D::Signature)
                                 .Path(&D::BackgroundBitmap)
                                 .Int32(&D::BackgroundColor)
                                 .Int32(&D::Reserved1)
                                 .Records(&D::Obj, ElementLayout())
                                 .Reserved(&D::Reserved2)
                                 .Texts(&D::Unused)
                                 .UInt32(&D::EndSignature);
  return layout;
}

}  // namespace

bool EncodeDiscFace(const DiscFaceData& face, std::string& bytes) {
  bytes.clear();
  return PutRecord(bytes, FaceLayout(), face);
}

DiscFaceRead ReadDiscFaceFile(const std::string& path, DiscFaceData& face, bool checkEnd) {
  std::error_code error;
  // The error_code overload reports a failed lookup as false instead of throwing, so such a path
  // also ends as NotFound.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return DiscFaceRead::NotFound;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return DiscFaceRead::Invalid;
  DiscFaceData read;
  const bool complete = GetRecord(bytes, FaceLayout(), read);
  if (read.Signature != kDiscFaceSignature) return DiscFaceRead::Invalid;
  // Without checkEnd, a record that breaks off early is still accepted as long as its opening
  // signature matches.
  if (checkEnd && (!complete || read.EndSignature != kDiscFaceSignature))
    return DiscFaceRead::Invalid;
  // Assigned only after the checks, so a failed read leaves the caller's face as it was.
  face = std::move(read);
  return DiscFaceRead::Ok;
}

bool WriteDiscFaceFile(const std::string& path, const DiscFaceData& face) {
  std::string bytes;
  // The order matters: an empty path or a failed encoding ends the chain before the file is
  // touched.
  return !path.empty() && EncodeDiscFace(face, bytes) && WriteFileAtomically(path, bytes);
}

// Resets in place: Obj keeps its number of elements, and each element keeps its Align, Font and
// TextColor.
void ClearDiscFace(DiscFaceData& face) {
  face.Signature = kDiscFaceSignature;
  face.EndSignature = kDiscFaceSignature;
  face.BackgroundBitmap.clear();
  face.BackgroundColor = kDiscFaceWhite;
  face.Reserved1 = 0;
  for (DiscFaceElement& element : face.Obj) {
    element.State = 0;
    element.X = element.Y = element.W = element.H = element.Zoom = 0;
    element.NaturalW = element.NaturalH = 0;
    element.ImagePath.clear();
    element.Text.clear();
  }
}

// Each pop takes the next field off the front of the copy, so the calls must follow the order
// JoinFontSpec writes.
DiscFaceFont SplitFontSpec(const std::string& spec) {
  std::string rest = spec;
  DiscFaceFont font;
  font.face = PopTextField(rest);
  font.height = PopNumberField(rest);
  font.weight = PopNumberField(rest);
  font.italic = PopNumberField(rest) != 0;
  font.underline = PopNumberField(rest) != 0;
  return font;
}

std::string JoinFontSpec(const DiscFaceFont& font) {
  return font.face + "," + std::to_string(font.height) + "," + std::to_string(font.weight) + "," +
         (font.italic ? "1" : "0") + "," + (font.underline ? "1" : "0");
}

}  // namespace velto
