#pragma once
// The drive prompt's watch on the real drives: the engine asked through a
// caller's own handle (a job's temporary handle, or the program's), the disc
// analysed as the rest of the program analyses it, and the tray opened with
// the program's tray command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/DiscWatch.h"

namespace velto {

namespace qz {
class QzEngineClient;
}

class EngineDiscWatch : public DiscWatchDrives {
public:
  // engine may be nullptr (no engine loaded): every drive then reads as
  // absent and nothing is moved.
  EngineDiscWatch(qz::QzEngineClient* engine, std::int32_t handle);

  int UnitState(int drive) override;
  std::optional<int> DiscFormatCode(int drive) override;
  std::optional<std::int32_t> DiscIdentifier(int drive) override;
  void OpenTray(int drive) override;
  std::vector<int> FreeDrives() override;

private:
  // The unit id of a drive of the table; none for another index.
  std::optional<std::int32_t> UnitOf(int drive) const;

  qz::QzEngineClient* engine_;
  std::int32_t handle_;
};

// Shows the drive prompt (ShowDiscPrompt) watching the drives through the
// program's engine on the handle: 1 the wanted disc arrived, 2 cancelled.
int ShowEngineDiscPrompt(std::int32_t handle, int drive, const std::string& prompt, int mode);

}  // namespace velto
