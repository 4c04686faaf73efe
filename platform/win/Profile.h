#pragma once
// Profile (INI) files with the Windows functions' rules: sections and keys
// are matched without regard to case, a missing file or key gives the
// default, and writing creates the file, the section or the key as needed.
// Writes lock the file and save it atomically, so two processes may write at once.

#include <cstdint>
#include <string>

namespace velto::win {

// Copies the value (or the default) into buffer, cut to size - 1 bytes and
// terminated; returns the number of bytes copied without the terminator.
// A null key copies the section's key names, a null section the section
// names, each terminated, with a second terminator at the end.
std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer,
                                      std::uint32_t size, const std::string& path);
// The value read as a decimal integer (leading digits only), else the default.
std::uint32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                   const std::string& path);
// Writes a value; a null value deletes the key, a null key the whole section.
// Returns true on success.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

// Convenience for C++ callers.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback = {});

}  // namespace velto::win
