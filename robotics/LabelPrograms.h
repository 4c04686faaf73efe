#pragma once
// The outside label programs that print STD and DISCUS label files.
//
// SureThing is reached through its automation objects, which cannot exist
// on this system: the labellers are a seam that answers "not installed"
// unless a test puts its own labeller in place, so the rules around them
// (version check, settings, merge record, the estimate after the print)
// stay as they are. Discus is a program whose path the registry store
// keeps; it is started with an argument list, never a command line.

#include <memory>
#include <string>

namespace velto::robo {

// SureThing 5's application and file-information objects.
class LabellerVersion5 {
public:
  virtual ~LabellerVersion5() = default;
  virtual bool Installed() = 0;
  virtual void SetSetting(const std::string& name, const std::string& value) = 0;
  virtual bool Print() = 0;
  // The file-information object: opens a label file and reads its values.
  virtual bool OpenFile(const std::string& path) = 0;
  virtual std::string FileValue(const std::string& name, const std::string& fallback) = 0;
};

// SureThing 3's application object.
class LabellerVersion3 {
public:
  virtual ~LabellerVersion3() = default;
  virtual bool Installed() = 0;
  virtual void SetHidePrintingDialog(int on) = 0;
  virtual void SetSecondSwitch(int on) = 0;
  virtual void SetMergeRecord(int record) = 0;
  virtual bool Print(const std::wstring& file, const std::wstring& printer, const std::wstring& driver,
                     const std::wstring& port) = 0;
};

// Tests' labellers (null: none, as on this system); taken by the next Init.
void SetLabellersForTesting(std::shared_ptr<LabellerVersion5> five,
                            std::shared_ptr<LabellerVersion3> three);

// Make the objects; each answers its installed state.
bool CreateLabelerVersion5();
bool CreateLabelerVersion3();
// Init's look for the label programs: sets the module's flags, logs them,
// and answers whether any is installed.
bool DetectLabelPrograms();

bool LabelFileNeedsVersion5(const std::string& path);
// Prints an STD file through SureThing: what the labeller answered.
bool PrintStdFile(const std::string& path, const std::string& printer, int discNumber);

// The Discus program's path (at most 260 characters); false when none is registered.
bool ReadDiscusAppPath(std::string& path);
// Starts Discus on a DISCUS file for the printer and waits for it (90 s
// nominal); one still running then fails the print and is left running.
bool PrintDiscusFile(const std::string& path, const std::string& printer);
// Starts Discus without a file (Services 200) and waits 500 ms.
bool StartDiscus();

}  // namespace velto::robo
