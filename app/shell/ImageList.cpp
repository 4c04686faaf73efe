/*
 * Stores pictures scaled to one size and hands them out by number, which is the vector index plus
 * one.
 */
#include "ImageList.h"

#include <QPainter>

namespace velto {

int ImageList::Add(const QPixmap& picture, std::string key) {
  QPixmap sized = picture.size() == size_
                      ? picture
                      : picture.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  pictures_.push_back({std::move(sized), std::move(key)});
  // The count after appending is the new picture's number.
  return Count();
}

int ImageList::AddOverlay(int under, int over) {
  QPixmap combined(size_);
  combined.fill(Qt::transparent);
  QPainter painter(&combined);
  // A number outside the list gives a null pixmap, which draws nothing.
  painter.drawPixmap(0, 0, Picture(under));
  painter.drawPixmap(0, 0, Picture(over));
  painter.end();
  return Add(combined);
}

QPixmap ImageList::Picture(int number) const {
  if (number < 1 || number > Count()) return {};
  return pictures_[static_cast<std::size_t>(number - 1)].picture;
}

int ImageList::IndexOf(std::string_view key) const {
  // The first match wins when a key occurs twice.
  for (std::size_t index = 0; index < pictures_.size(); ++index)
    if (pictures_[index].key == key) return static_cast<int>(index) + 1;
  return 0;
}

}  // namespace velto
