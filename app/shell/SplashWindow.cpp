/*
 * Keeps one about window in splash mode: Show creates it when there is none, ShowProgress changes
 * its line, and Close frees it, so a later Show builds a new one.
 */
#include "SplashWindow.h"

#include "AboutWindow.h"

namespace velto {

SplashScreen::SplashScreen() = default;

SplashScreen::~SplashScreen() { Close(); }

void SplashScreen::Show(const std::string& runningText) {
  if (!window_) window_ = std::make_unique<frmAbout>(kAboutModeSplash);
  window_->show();
  ShowProgress(runningText);
}

void SplashScreen::ShowProgress(const std::string& runningText) {
  if (window_) window_->SetRunningText(QString::fromStdString(runningText));
}

void SplashScreen::Close() {
  if (!window_) return;
  window_->Unload();
  window_.reset();
}

bool SplashScreen::IsShown() const { return window_ && window_->isVisible(); }

}  // namespace velto
