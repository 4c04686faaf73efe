#pragma once
// A list of pictures of one size, numbered from 1 as the windows refer to
// them, each with an optional key. Lists and toolbars take their pictures
// from it by number or by key.

#include <QPixmap>
#include <QSize>

#include <string>
#include <string_view>
#include <vector>

namespace velto {

class ImageList {
public:
  explicit ImageList(QSize size = QSize(16, 16)) : size_(size) {}

  QSize Size() const { return size_; }
  int Count() const { return static_cast<int>(pictures_.size()); }

  // Appends a picture (scaled to the list's size); returns its number.
  int Add(const QPixmap& picture, std::string key = {});
  // Appends picture `over` drawn on top of picture `under`, where `over` is
  // transparent; returns its number.
  int AddOverlay(int under, int over);

  // A null pixmap for a number outside 1..Count().
  QPixmap Picture(int number) const;
  // The number of the picture with the key, 0 when none has it.
  int IndexOf(std::string_view key) const;

private:
  struct Entry {
    QPixmap picture;
    std::string key;
  };
  QSize size_;
  std::vector<Entry> pictures_;
};

}  // namespace velto
