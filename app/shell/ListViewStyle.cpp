/*
 * Switches a tree list between large icons and a report, and its grid lines on and off. The chosen
 * look is kept as dynamic properties on the widget and the picture numbers as data on the rows, so
 * the functions share no state of their own. SetLargeIconView records the view and then redraws
 * the rows; SetRowPictures reads that view back for a single row.
 */
#include "ListViewStyle.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "ImageList.h"

namespace velto {
namespace {

constexpr char kLargeIconsProperty[] = "LargeIcons";
constexpr char kGridLinesProperty[] = "GridLines";
constexpr QSize kSmallIcons(16, 16);
constexpr QSize kBigIcons(32, 32);

void ShowRowPicture(QTreeWidgetItem* row, bool largeIcons, const ImageList& small,
                    const ImageList& big) {
  // A row whose numbers were not set yet reads as 0 and so asks the image list for picture 0.
  const int number = row->data(0, largeIcons ? kBigPictureRole : kSmallPictureRole).toInt();
  row->setIcon(0, QIcon((largeIcons ? big : small).Picture(number)));
}

}  // namespace

void SetLargeIconView(QTreeWidget* list, bool largeIcons, const ImageList& small,
                      const ImageList& big) {
  list->setProperty(kLargeIconsProperty, largeIcons);
  list->setHeaderHidden(largeIcons);
  // Column 0 carries the icon and stays visible in both views, hence the start at 1.
  for (int column = 1; column < list->columnCount(); ++column)
    list->setColumnHidden(column, largeIcons);
  list->setIconSize(largeIcons ? kBigIcons : kSmallIcons);
  // Rows below the top level are not visited and keep the icon they have.
  for (int index = 0; index < list->topLevelItemCount(); ++index)
    ShowRowPicture(list->topLevelItem(index), largeIcons, small, big);
}

bool IsLargeIconView(const QTreeWidget* list) {
  return list->property(kLargeIconsProperty).toBool();
}

void SetRowPictures(QTreeWidgetItem* row, int smallPicture, int bigPicture, const ImageList& small,
                    const ImageList& big) {
  row->setData(0, kSmallPictureRole, smallPicture);
  row->setData(0, kBigPictureRole, bigPicture);
  const QTreeWidget* list = row->treeWidget();
  // A row that is not in a list yet has no view to ask and gets its small picture; a later
  // SetLargeIconView corrects that from the stored numbers.
  ShowRowPicture(row, list && IsLargeIconView(list), small, big);
}

void WidenColumnToTexts(QTreeWidget* list, int column) {
  if (list->isColumnHidden(column)) return;
  const int before = list->columnWidth(column);
  list->resizeColumnToContents(column);
  // Fitting to the contents can also shrink a column. One of 120 pixels whose texts need 90 goes
  // back to 120, while one that needs 150 stays at 150.
  if (list->columnWidth(column) < before) list->setColumnWidth(column, before);
}

void SetGridLines(QTreeWidget* list, bool on) {
  list->setProperty(kGridLinesProperty, on);
  list->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  list->setAllColumnsShowFocus(on);
  // A style sheet that draws the items' borders draws their selection too:
  // without its own colours a selected row would show white text on white.
  list->setStyleSheet(
      on ? QStringLiteral("QTreeView::item { border: 1px solid palette(midlight); "
                          "border-top: none; border-left: none; } "
                          "QTreeView::item:selected { background: palette(highlight); "
                          "color: palette(highlighted-text); }")
         : QString());
}

bool HasGridLines(const QTreeWidget* list) { return list->property(kGridLinesProperty).toBool(); }

}  // namespace velto
