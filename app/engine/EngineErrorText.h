#pragma once
// The text of a failed drive command, from the command and sense bytes the
// engine kept for the drive (QzLastError, 17 bytes each): the class of the
// error, then the bytes, all of them with the full error report, else the
// command's operation code and the sense key, ASC and ASCQ.

#include <array>
#include <cstdint>
#include <string>

namespace velto {

using ErrorBytes = std::array<std::uint8_t, 17>;

// "Buffer-underrun", "Fout tijdens lezen van schijf", ...; "" for a class
// without a text.
std::string ErrorClassText(std::int32_t errorClass);
// EngineErrorText for the drive (a drive-table index) and the bytes.
std::string EngineErrorText(int drive, const ErrorBytes& command, const ErrorBytes& sense);
// The drive's last error bytes through the handle, and their text.
struct LastDriveError {
  ErrorBytes command{};
  ErrorBytes sense{};
};
LastDriveError ReadLastDriveError(std::int32_t handle, int drive);
std::string LastErrorText(std::int32_t handle, int drive);

}  // namespace velto
