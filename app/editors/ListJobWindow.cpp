/*
 * Builds the list control of a list job window, shifts it by a given number of twips and stretches
 * it to the space left.
 */
#include "ListJobWindow.h"

#include <QTreeWidget>

namespace velto {
namespace {

// The track list shows a few rows at the least (twips).
constexpr int kLeastListWidth = 4000;
constexpr int kLeastListHeight = 1200;

}  // namespace

ListJobWindow::ListJobWindow(int slot, JobWindowTraits traits, const char* listName,
                             QWidget* parent)
    : JobWindowBase(slot, std::move(traits), parent) {
  list_ = new QTreeWidget(this);
  list_->setObjectName(listName);
  list_->setRootIsDecorated(false);
  Place(list_, 60, kKindAreaTop, 6600, 2000);
  FollowsWindowSize(list_, kLeastListWidth, kLeastListHeight);
}

QTreeView* ListJobWindow::EntryListView() { return list_; }

void ListJobWindow::MoveKindControls(int deltaTwips) { MoveByTwips(list_, deltaTwips); }

void ListJobWindow::LayoutKindControls() {
  const int width = InnerWidthTwips() - 60;
  // Measured from the list's current top, so a list moved down gets shorter.
  const int height = InnerHeightTwips() - TopTwips(list_) - 30;
  // A window too small to leave room keeps the list's last geometry.
  if (width > 0 && height > 0) Place(list_, LeftTwips(list_), TopTwips(list_), width, height);
}

}  // namespace velto
