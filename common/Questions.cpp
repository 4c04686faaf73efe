/*
 * Routes a question to the installed answerer, or else to the caller's dialog; with neither, the
 * answer is a cancelled one.
 */
#include "Questions.h"

#include <QCoreApplication>
#include <QVariant>

namespace velto {
namespace {

constexpr const char* kProperty = "velto.answerer";

}  // namespace

void InstallAnswerer(Answerer* answerer) {
  // Without an application object nothing is installed, and InstalledAnswerer then returns null.
  // The property holds a bare pointer, so the answerer must outlive its installation.
  if (auto* app = QCoreApplication::instance())
    app->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(answerer)));
}

Answerer* InstalledAnswerer() {
  auto* app = QCoreApplication::instance();
  if (!app) return nullptr;
  return static_cast<Answerer*>(app->property(kProperty).value<void*>());
}

Answer Ask(const Question& question, const std::function<Answer()>& showDialog) {
  if (Answerer* answerer = InstalledAnswerer()) return answerer->Respond(question);
  return showDialog ? showDialog() : Answer::Cancel();
}

}  // namespace velto
