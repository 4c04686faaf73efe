#pragma once
// Makes the job windows known to the job tables: one window type per job
// kind, made by the new-job command and the job-file opener alike. Start-up
// calls it once, before any job opens.

namespace velto {

void RegisterJobWindows();

}  // namespace velto
