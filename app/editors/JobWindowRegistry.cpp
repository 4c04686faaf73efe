/*
 * Connects each job kind to the factory of its window type and fills two service hooks, one that
 * scans a job's files and one that shows the file-verify window.
 */
#include "JobWindowRegistry.h"

#include "AudioJobWindow.h"
#include "CopyJobWindow.h"
#include "DataJobWindow.h"
#include "DataScanner.h"
#include "FileVerifyWindow.h"
#include "ImageJobWindow.h"
#include "ServerJobWindow.h"
#include "StreamJobWindow.h"
#include "VideoJobWindow.h"
#include "app/engine/JobHooks.h"
#include "app/engine/NewJob.h"
#include "app/shell/JobRecord.h"

namespace velto {

void RegisterJobWindows() {
  RegisterJobWindowFactory(JobKindCopy, &OpenJobWindow<frmJobCopy>);
  RegisterJobWindowFactory(JobKindStream, &OpenJobWindow<frmJobStream>);
  RegisterJobWindowFactory(JobKindImage, &OpenJobWindow<frmJobImage>);
  RegisterJobWindowFactory(JobKindData, &OpenJobWindow<frmJobData>);
  RegisterJobWindowFactory(JobKindAudio, &OpenJobWindow<frmJobAudio>);
  RegisterJobWindowFactory(JobKindVideoCd, &OpenJobWindow<frmJobVideo>);
  RegisterJobWindowFactory(JobKindServer, &OpenJobWindow<frmJobServer>);
  JobExecutionHooks().scanJobFiles = ScanJobFiles;
  // ShowFileVerify takes a second argument that the hook's callers do not pass, so the lambda
  // supplies nullptr.
  DataJobServices().showFileVerify = [](int slot) { ShowFileVerify(slot, nullptr); };
}

}  // namespace velto
