/*
 * Fits a window with hand-placed controls to its texts, in two recursive walks over the child
 * widgets. FitTextControls changes the layout by widening and moving controls, while
 * ControlsExtent only measures, so it has to run afterwards to take in the new widths. Both go
 * through ShownChildren and IsPanel and so agree on which controls count.
 */
#include "ControlFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace velto {
namespace {

// A plain panel holds controls of its own; other widgets with children
// (combo boxes, toolbars, frames) are controls.
bool IsPanel(const QWidget* widget) {
  // The class must be exactly QWidget; a combo box has a meta-object of its own and fails the
  // test. A plain QWidget without children counts as a control.
  return widget->metaObject() == &QWidget::staticMetaObject &&
         !widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

std::vector<QWidget*> ShownChildren(const QWidget* parent) {
  std::vector<QWidget*> children;
  // isHidden is false for a child whose window has merely not been shown yet, so the fitting also
  // works before the first show.
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden() && !child->isWindow()) children.push_back(child);
  return children;
}

// The width the control's text needs; 0 for a control whose text may be cut
// or wrapped, or that shows no text.
int TextWidthNeeded(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->wordWrap() || label->text().isEmpty()) return 0;
    return label->sizeHint().width();
  }
  if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
    return control->sizeHint().width();
  return 0;
}

bool SameRow(const QRect& a, const QRect& b) {
  return a.top() < b.bottom() && b.top() < a.bottom();
}

void FitRow(QWidget* parent) {
  const std::vector<QWidget*> children = ShownChildren(parent);
  for (QWidget* control : children) {
    if (IsPanel(control)) {
      FitRow(control);
      continue;
    }
    const int grow = TextWidthNeeded(control) - control->width();
    if (grow <= 0) continue;
    // The old place is kept because the widened control may already cover its neighbour. A label
    // at x 60, 40 wide, that needs 55 has its old right edge at 99, so a neighbour at 110 moves to
    // 125; measured against the new edge, 114, it would stay put.
    const QRect before = control->geometry();
    control->resize(control->width() + grow, control->height());
    for (QWidget* other : children) {
      if (other != control && other->x() >= before.right() && SameRow(before, other->geometry()))
        other->move(other->x() + grow, other->y());
    }
  }
}

void AddExtent(const QWidget* parent, QPoint offset,
               const std::map<const QWidget*, QSize>& leastSizes,
               const std::set<const QWidget*>& ignored, QRect& extent) {
  for (const QWidget* control : ShownChildren(parent)) {
    if (ignored.count(control) != 0) continue;
    if (IsPanel(control)) {
      // Positions are relative to the parent: a control at (60, 20) in a panel at (0, 100) counts
      // at (60, 120).
      AddExtent(control, offset + control->pos(), leastSizes, ignored, extent);
      continue;
    }
    QRect place = control->geometry().translated(offset);
    if (const auto least = leastSizes.find(control); least != leastSizes.end()) {
      if (least->second.width() >= 0) place.setWidth(least->second.width());
      if (least->second.height() >= 0) place.setHeight(least->second.height());
    }
    extent |= place;
  }
}

}  // namespace

void FitTextControls(QWidget* window) { FitRow(window); }

QRect ControlsExtent(const QWidget* window, const std::map<const QWidget*, QSize>& leastSizes,
                     const std::set<const QWidget*>& ignored) {
  QRect extent;
  AddExtent(window, QPoint(0, 0), leastSizes, ignored, extent);
  return extent;
}

}  // namespace velto
