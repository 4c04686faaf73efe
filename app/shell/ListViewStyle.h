#pragma once
// How the main window's list views look: the drive list as large icons or
// as a report with its columns, and grid lines with whole-row selection.
// A row's pictures are kept on the row as numbers into the two drive image
// lists, so that a change of view gives every row the picture of its size.

#include <qnamespace.h>

class QTreeWidget;
class QTreeWidgetItem;

namespace velto {

class ImageList;

// The numbers of a row's pictures in the small and the big list.
constexpr int kSmallPictureRole = Qt::UserRole + 1;
constexpr int kBigPictureRole = Qt::UserRole + 2;

// Large icons show the first column alone, without header, with the big
// pictures; the report shows every column with the small pictures.
void SetLargeIconView(QTreeWidget* list, bool largeIcons, const ImageList& small,
                      const ImageList& big);
bool IsLargeIconView(const QTreeWidget* list);

// Sets a row's pictures (numbers into the small and the big list) and shows
// the one of the list's current view.
void SetRowPictures(QTreeWidgetItem* row, int smallPicture, int bigPicture, const ImageList& small,
                    const ImageList& big);

// Widens a shown column that is narrower than its header or one of its
// texts needs, so its texts show whole; a column the user made wider stays so.
void WidenColumnToTexts(QTreeWidget* list, int column);

// Grid lines between rows and columns, and selection of whole rows.
void SetGridLines(QTreeWidget* list, bool on);
bool HasGridLines(const QTreeWidget* list);

}  // namespace velto
