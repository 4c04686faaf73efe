/*
 * Puts itself in the place of the data image engine when constructed and takes itself out when
 * destroyed. Each override first appends a DataImageCall to calls and only then works out its
 * answer, so calls that fail are on record too. NewDataImage and CloseImage share openImages: one
 * adds the handle it gives out, the other removes it. The test sets the result members before or
 * while the code under test runs, and afterwards reads calls through Named and Count.
 */
#pragma once
// Data images whose engine answers the test writes: every call is recorded
// with its arguments, images are handed out from 1 up, and the images still
// open can be asked for, so a test sees that every image made was closed.
// Put in place for the job routines while the object lives.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/engine/DataImage.h"
#include "platform/qz/QzEngine.h"

namespace velto::testing {

// The overrides fill name, handle, image, unit and writeMode by position, so these five must stay
// first and in this order. A field that a call does not take keeps its default, so a 0 can also
// mean that nothing was passed.
struct DataImageCall {
  std::string name;
  std::int32_t handle = 0;
  std::int32_t image = 0;
  std::int32_t unit = 0;
  std::int32_t writeMode = 0;
  std::int32_t cacheThreshold = 0;
  std::int32_t track = 0;
  std::int32_t speed = 0;
  std::int32_t flags = 0;
  std::int32_t cache = 0;
  std::int32_t abort = 0;
  std::vector<std::int32_t> units;
  DataImageFile kind = DataImageFile::Track;
  std::string treePath;
  std::string catalogPath;
  std::string file;
  DataImageTexts texts;
};

class ScriptedDataImage : public DataImageEngine {
public:
  ScriptedDataImage() { SetDataImageEngineForTesting(this); }
  ~ScriptedDataImage() override { SetDataImageEngineForTesting(nullptr); }
  // A copy would clear the installed engine in its own destructor while the first object is still
  // in use.
  ScriptedDataImage(const ScriptedDataImage&) = delete;
  ScriptedDataImage& operator=(const ScriptedDataImage&) = delete;

  // The next image handle, or the error NewDataImage answers.
  std::int32_t newResult = 1;
  std::int32_t importResult = QZ_OK;
  std::int32_t writeResult = QZ_OK;
  std::int32_t saveResult = QZ_OK;
  // RunningStatus: the queued answers first, then the standing one; done
  // and total as given.
  std::deque<std::int32_t> running;
  std::int32_t runningAfter = QZ_OK;
  std::int32_t done = 0;
  std::int32_t total = 0;
  // Runs at every RunningStatus, before it answers.
  std::function<void()> onRunningStatus;

  std::vector<DataImageCall> calls;
  std::set<std::int32_t> openImages;

  // Returns copies in call order, so a result stays valid while calls goes on growing.
  std::vector<DataImageCall> Named(const std::string& name) const {
    std::vector<DataImageCall> found;
    for (const DataImageCall& call : calls) {
      if (call.name == name) found.push_back(call);
    }
    return found;
  }
  int Count(const std::string& name) const { return static_cast<int>(Named(name).size()); }

  std::int32_t NewDataImage(std::int32_t handle, std::int32_t writeMode,
                            std::int32_t cacheThreshold, std::string& treePath,
                            std::string& catalogPath) override {
    DataImageCall call{"QzNewDataImage", handle};
    call.writeMode = writeMode;
    call.cacheThreshold = cacheThreshold;
    call.treePath = treePath;
    call.catalogPath = catalogPath;
    calls.push_back(call);
    // A negative newResult is answered again at each call, because it is not counted up, and no
    // image is entered as open.
    if (newResult < 0) return newResult;
    openImages.insert(newResult);
    // Counts up after answering: from 1, two calls answer 1 and 2 and leave newResult at 3.
    return newResult++;
  }
  std::int32_t ImportSession(std::int32_t handle, std::int32_t image, std::int32_t unit,
                             std::int32_t writeMode, std::int32_t track) override {
    DataImageCall call{"QzImportSession", handle, image, unit, writeMode};
    call.track = track;
    calls.push_back(call);
    return importResult;
  }
  std::int32_t WriteDataImage(std::int32_t handle, const std::vector<std::int32_t>& units,
                              std::int32_t speed, std::int32_t flags, std::int32_t cache,
                              std::int32_t image, std::int32_t writeMode,
                              const DataImageTexts& texts) override {
    DataImageCall call{"QzWriteDataImage", handle, image};
    call.writeMode = writeMode;
    call.speed = speed;
    call.flags = flags;
    call.cache = cache;
    call.units = units;
    call.texts = texts;
    calls.push_back(call);
    return writeResult;
  }
  std::int32_t SaveDataImage(DataImageFile kind, std::int32_t handle, std::int32_t image,
                             std::string& file, std::int32_t writeMode,
                             DataImageTexts& texts) override {
    // The kind picks the recorded name, so Count tells track saves from disc saves without looking
    // at kind.
    DataImageCall call{
        kind == DataImageFile::Track ? "QzSaveDataImageTrack" : "QzSaveDataImageDisc", handle,
        image};
    call.kind = kind;
    call.writeMode = writeMode;
    call.file = file;
    call.texts = texts;
    calls.push_back(call);
    return saveResult;
  }
  std::int32_t RunningStatus(std::int32_t handle, std::int32_t abort, std::int32_t* done_,
                             std::int32_t* total_) override {
    DataImageCall call{"QzRunningStatus", handle};
    call.abort = abort;
    calls.push_back(call);
    // Runs after the call is recorded but before done, total and the queue are read, so the
    // callback can still change this very answer.
    if (onRunningStatus) onRunningStatus();
    if (done_) *done_ = done;
    if (total_) *total_ = total;
    // With two answers queued, the first two calls give those and the third and later ones give
    // runningAfter.
    if (running.empty()) return runningAfter;
    const std::int32_t answer = running.front();
    running.pop_front();
    return answer;
  }
  std::int32_t CloseImage(std::int32_t image) override {
    DataImageCall call{"QzCloseImage"};
    call.image = image;
    calls.push_back(call);
    // erase gives 1 only for a handle that is still open, so closing an image twice answers
    // QZ_ERR_HANDLE the second time.
    return openImages.erase(image) == 1 ? QZ_OK : QZ_ERR_HANDLE;
  }
};

}  // namespace velto::testing
