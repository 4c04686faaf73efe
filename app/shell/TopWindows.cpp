/*
 * Walks the application's top-level widgets and stops at the first match, so the count is 0 or 1.
 */
#include "TopWindows.h"

#include <QApplication>
#include <QWidget>

#include "WildcardMatch.h"

namespace velto {
namespace {

constexpr int kLongestTitle = 127;

}  // namespace

int CountTopWindowsByTitle(std::string_view pattern, int caseMode, QWidget** match) {
  if (match) *match = nullptr;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // A dialog can be a top-level widget and still have a parent; those are passed over.
    if (!window->isVisible() || window->parentWidget()) continue;
    QString title = window->windowTitle().left(kLongestTitle);
    if (title.isEmpty()) continue;
    if (MatchesWildcard(title.toStdString(), pattern, caseMode)) {
      if (match) *match = window;
      return 1;
    }
  }
  return 0;
}

}  // namespace velto
