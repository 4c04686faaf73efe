// Cells of the program's list views, reached by row and column as the
// system's list-view messages reached items and sub-items.

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QVariant>
#include <cstdint>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "WindowHandles.h"

namespace {

constexpr int kLongestText = QZSUB_LV_TEXT_SIZE - 1;

// Gives null when the handle's widget is not an item view, so callers must check the result.
QAbstractItemView* ListView(std::int32_t handle) {
  return qobject_cast<QAbstractItemView*>(velto::qzsub::WindowFromHandle(handle));
}

// Indexes are taken under the view's root, so row 0 is the first row shown even when the view
// displays a branch of its model. A missing view or model gives an invalid index.
QModelIndex Cell(const QAbstractItemView* view, std::int32_t item, std::int32_t subItem) {
  if (!view || !view->model()) return {};
  return view->model()->index(item, subItem, view->rootIndex());
}

}  // namespace

// The result is 0 in every case; a cell that does not exist shows only as empty text.
int32_t GetLVItemText(int32_t listView, int32_t item, int32_t subItem, char* text) {
  const QModelIndex cell = Cell(ListView(listView), item, subItem);
  const QString value = cell.isValid() ? cell.data(Qt::DisplayRole).toString() : QString();
  // The cut counts UTF-16 units, not bytes of the converted text, so WriteText is given the
  // buffer's size as well.
  velto::qzsub::WriteText(text, QZSUB_LV_TEXT_SIZE,
                          velto::qzsub::ToStdString(value.left(kLongestText)));
  return 0;
}

int32_t SetLVItemText(int32_t listView, int32_t item, int32_t subItem, const char* text) {
  const QAbstractItemView* view = ListView(listView);
  const QModelIndex cell = Cell(view, item, subItem);
  // A valid cell also proves that the view and its model exist, which the call below relies on.
  if (!cell.isValid()) return 0;
  const QString value =
      velto::qzsub::ToQString(velto::qzsub::TextArgument(text)).left(kLongestText);
  return view->model()->setData(cell, value, Qt::EditRole) ? 1 : 0;
}

int32_t RemoveLVFocus(int32_t listView) {
  const QAbstractItemView* view = ListView(listView);
  if (!view || !view->selectionModel()) return 0;
  // NoUpdate moves only the current item; the selected rows stay selected.
  view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  return 1;
}
