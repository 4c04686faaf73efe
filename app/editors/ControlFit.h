#pragma once
// Fitting a window laid out in twips to the texts of the interface font.
// The designs give each label and check box the width its text took in the
// font they were drawn with; another font may need more. The controls grow
// to their text, pushing what stands to their right on the same row along,
// and the window's least size is what holds every control.

#include <QRect>
#include <QSize>

#include <map>
#include <set>

class QWidget;

namespace velto {

// Widens every label (one that does not wrap), check box and option button
// of the window, and of its plain panels, to the width its text needs; the
// controls to its right on the same row move along by as much.
void FitTextControls(QWidget* window);

// The rectangle that the window's visible controls take (in the window's
// own pixels), looking into plain panels. A control listed in leastSizes
// follows the window's size: it counts with that size (an axis of -1 counts
// as it stands). Controls in ignored do not count.
QRect ControlsExtent(const QWidget* window, const std::map<const QWidget*, QSize>& leastSizes,
                     const std::set<const QWidget*>& ignored);

}  // namespace velto
