#pragma once
// Profile (INI) files with the Windows functions' rules: sections and keys
// are matched without regard to case and without their surrounding blanks, a
// missing file, section or key gives the default, and writing creates the
// file, the section or the key as needed. A value is read without its
// surrounding blanks, and without quotes when it stands in a matching pair.
// Lines starting with ";" are comments; rewriting keeps them, and the order
// and line ends of everything else, untouched.
//
// Files are read as UTF-8, or as Windows-1252 when they are not valid UTF-8
// (files written by the Windows system), with CR LF or LF line ends; a
// rewritten file is UTF-8. A path without a folder names a file in the data
// folder, as Windows takes such names in its own folder. Writes lock the file
// and save it atomically, so two processes may write at once; reads need no
// lock, since a save replaces the whole file at once.

#include <cstdint>
#include <string>

namespace velto::win {

// Copies the value (or the default) into buffer, cut to size - 1 bytes and
// terminated; returns the number of bytes copied without the terminator.
// A null key copies the section's key names, a null section the section
// names, each terminated, with a second terminator at the end (an empty list
// is two terminators and returns 0; the default is not used for lists). A list
// that does not fit is cut to size - 2 bytes plus two terminators, and size - 2
// is returned. A default's trailing blanks are dropped.
std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const std::string& path);
// The value read as a decimal integer (an optional sign, then the leading
// digits; 0 when there are none), or the default when the key is missing or
// its value empty.
std::uint32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                   const std::string& path);
// Writes a value; a null value deletes the key, a null key the whole section
// (every section of that name, with all its lines). Deleting what is not
// there succeeds without writing. Returns true on success; false for a null
// or empty section, and for a section, key or value that would change the
// file's lines (a line break; a key with "=", or starting with ";" or "[").
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

// Convenience for C++ callers.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback = {});

}  // namespace velto::win
