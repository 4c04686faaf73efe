#pragma once
// A temporary folder for one test, removed when the test ends. Tests that
// need files make them here; tests that need a data folder point
// $VELTODVD_HOME at it.

#include <string>
#include <string_view>

namespace velto::testing {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes a file (creating its folders) and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;

private:
  std::string path_;
};

// Points $VELTODVD_HOME at a fresh temporary folder for the fixture's lifetime.
class ScopedDataFolder {
public:
  ScopedDataFolder();
  ~ScopedDataFolder();
  const TempFolder& Folder() const { return folder_; }

private:
  TempFolder folder_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace velto::testing
