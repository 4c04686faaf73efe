#pragma once
// The start-up splash: the about window in its splash mode, shown modeless
// while the program starts, with one running line that says what the
// start-up is doing now.

#include <memory>
#include <string>

namespace velto {

class frmAbout;

class SplashScreen {
public:
  SplashScreen();
  ~SplashScreen();  // closes the splash when it is still shown
  SplashScreen(const SplashScreen&) = delete;
  SplashScreen& operator=(const SplashScreen&) = delete;

  // Shows the splash (again) with its running line, at once.
  void Show(const std::string& runningText);
  // Replaces the running line, painted at once.
  void ShowProgress(const std::string& runningText);
  void Close();
  bool IsShown() const;
  // The window while it is shown, else nothing.
  frmAbout* Window() const { return window_.get(); }

private:
  std::unique_ptr<frmAbout> window_;
};

}  // namespace velto
