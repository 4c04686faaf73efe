#pragma once
// A data job's image in the engine: a file-system tree the engine keeps in
// two temporary files, filled by the data-job scanner, then recorded on the
// round's recorders or saved as an image file, and closed at the end. The
// job engine's data set-up and the image builder both work with it through
// DataImageEngine, which also keeps the engine's in/out text buffers in one
// place; the texts the image carries and the temporary files' names are
// worked out here as well.

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/JobRecord.h"

namespace velto {

namespace qz {
class QzEngineClient;
}

// The texts of the image's volume descriptor.
struct DataImageTexts {
  std::string volumeLabel;
  std::string publisher;
  std::string preparer;
  std::string applicationId;
};

// What an image is saved as: a track image (ISO or UDF) or a whole-disc
// image (Disc-Capsule).
enum class DataImageFile { Track, Disc };

// The engine's data-image operations. Results are the engine's: 0 or above
// when done or started, negative engine errors.
class DataImageEngine {
public:
  virtual ~DataImageEngine() = default;

  // A new, empty tree: its image handle (0 or above). The two paths go in
  // and come back as the engine took them.
  virtual std::int32_t NewDataImage(std::int32_t handle, std::int32_t writeMode,
                                    std::int32_t cacheThreshold, std::string& treePath,
                                    std::string& catalogPath) = 0;
  // Carries the files of a recorded track of the unit's disc on into the tree.
  virtual std::int32_t ImportSession(std::int32_t handle, std::int32_t image, std::int32_t unit,
                                     std::int32_t writeMode, std::int32_t track) = 0;
  // Starts recording the tree on the units.
  virtual std::int32_t WriteDataImage(std::int32_t handle, const std::vector<std::int32_t>& units,
                                      std::int32_t speed, std::int32_t flags, std::int32_t cache,
                                      std::int32_t image, std::int32_t writeMode,
                                      const DataImageTexts& texts) = 0;
  // Starts saving the tree into the file; the file and the texts come back
  // as the engine took them.
  virtual std::int32_t SaveDataImage(DataImageFile kind, std::int32_t handle, std::int32_t image,
                                     std::string& file, std::int32_t writeMode,
                                     DataImageTexts& texts) = 0;
  // How the operation on the handle goes: 80 running, 1 done, 81 aborted,
  // negative failed; a non-zero abort asks it to stop.
  virtual std::int32_t RunningStatus(std::int32_t handle, std::int32_t abort, std::int32_t* done,
                                     std::int32_t* total) = 0;
  virtual std::int32_t CloseImage(std::int32_t image) = 0;
};

// The data-image operations of the job routines' engine (RecordingEngine);
// nullptr while no engine is loaded.
DataImageEngine* JobDataImageEngine();
// Puts a test's engine in place of the program's (nullptr: the program's).
void SetDataImageEngineForTesting(DataImageEngine* engine);

// The operations over an engine client. Every text travels in a buffer of
// its own large enough for it, so the engine never cuts a text it hands
// back; a text too long for the engine's buffers is refused as an argument
// error.
class ClientDataImageEngine : public DataImageEngine {
public:
  explicit ClientDataImageEngine(qz::QzEngineClient& client) : client_(&client) {}
  void SetClient(qz::QzEngineClient& client) { client_ = &client; }

  std::int32_t NewDataImage(std::int32_t handle, std::int32_t writeMode,
                            std::int32_t cacheThreshold, std::string& treePath,
                            std::string& catalogPath) override;
  std::int32_t ImportSession(std::int32_t handle, std::int32_t image, std::int32_t unit,
                             std::int32_t writeMode, std::int32_t track) override;
  std::int32_t WriteDataImage(std::int32_t handle, const std::vector<std::int32_t>& units,
                              std::int32_t speed, std::int32_t flags, std::int32_t cache,
                              std::int32_t image, std::int32_t writeMode,
                              const DataImageTexts& texts) override;
  std::int32_t SaveDataImage(DataImageFile kind, std::int32_t handle, std::int32_t image,
                             std::string& file, std::int32_t writeMode,
                             DataImageTexts& texts) override;
  std::int32_t RunningStatus(std::int32_t handle, std::int32_t abort, std::int32_t* done,
                             std::int32_t* total) override;
  std::int32_t CloseImage(std::int32_t image) override;

private:
  qz::QzEngineClient* client_;
};

// The size the save calls' text buffers are given at the least.
constexpr std::int32_t kDataImageTextSize = 40;

// The tree and catalogue files of the slot's image: "~QzJ<slot>DB.tmp" and
// "~QzJ<slot>CA.tmp" in the temporary folder.
std::string DataImageTreePath(int slot);
std::string DataImageCatalogPath(int slot);

// The volume label the job's image gets: VolumeLabel, or the date and time
// now (YYMMDD_HHMM) for "<DATE_TIME>".
std::string DataVolumeText(const JobRecord& record);
// The application id the job's image gets: ApplicationId, or the program's
// title, " - " and its build ("Build 1.0.005").
std::string DataApplicationId(const JobRecord& record);

// The track of the disc in the recorder whose files a new session carries
// on, from the job's MultiSession (-1 none, 0 the last session, n the n-th
// track) and what the disc information reported; kNoImportTrack for none.
constexpr std::int32_t kNoImportTrack = -1;
std::int32_t SessionImportTrack(std::int32_t multiSession, std::int32_t discType,
                                std::int32_t format, std::int32_t trackCount);

// Closes the slot's data image, when its data job holds one, and forgets it.
void CloseJobDataImage(int slot);

}  // namespace velto
