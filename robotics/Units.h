#pragma once
// The recorders the host reported: the unit table, their serial numbers,
// which of them sit inside the publisher, the recorder map text and the
// trays of the publisher's recorders.

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto::robo {

enum class ListResult { Good, BadLine, Empty };
// Fills the unit table from the recorder list text (at most 17 rows).
ListResult ParseRecorderList(const char* text);
// Reads each row's serial (the engine's GET CONFIGURATION, else the
// storage descriptor) and its bridge serial.
void ReadSerials();
// The serial of a GET CONFIGURATION answer (100 bytes); empty when none.
std::string SerialFromConfiguration(const std::uint8_t* data);

// Decides the publisher's recorders; false when Init must fail.
bool IdentifyRecorders();
// Matches the rows against the INI serials (Drive1/2Serial, then the bridge serials).
void FindTopAndBottomDrives(bool& top, bool& bottom);
// The name a publisher recorder gets, with its letter when printable.
std::string PublisherName(const char* base, char letter);

// Writes the map text of the publisher's recorders, whole lines only, into
// a buffer of size bytes; the count of lines, or -1 when a DVD recorder was
// chosen for a unit without DVD recorders (message 176).
int WriteMapText(char* buffer, std::size_t size);

int RowOfUnit(std::int32_t unitId);

// Moves a publisher recorder's tray through the engine (51 tries) and
// records the tray state.
void OpenCloseTray(bool close, int row, std::uint8_t state);
// Closing as needed: open with a disc closes to "closed with a disc", open
// empty or unknown to "closed empty"; other states stay.
void CloseTrayAsNeeded(int row);
void CloseRecorderTraysAsNeeded();
// Closes the publisher's recorders' trays, recording them empty.
void CloseRecorderTraysEmpty();
// Answers the tray check of Services code 300: 1, or 2 when the recorder does not answer.
int TrayCheck();

}  // namespace velto::robo
