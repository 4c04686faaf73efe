#pragma once
// One registry hive in memory and its file. The file is UTF-8 text in the
// manner of a registry export, one line per key or value:
//
//   VeltoDVD registry hive 1
//
//   [Software\Calvora\VeltoDVD]
//   @="default value"
//   "AppPath"="/opt/veltodvd/"
//   "Count"=dword:0000000a
//   "Pattern"=hex:00,ff,10
//   "List"=hex(7):61,00,62,00,00
//
// Keys are written parents first and sub-keys in the order of their creation,
// so reading the file back rebuilds the same tree. "@" is the default value.
// In quoted texts "\\", "\"" and "\xNN" stand for a backslash, a quote and any
// control byte, so names and REG_SZ data of any bytes survive exactly; REG_SZ
// data is kept without a terminator. REG_DWORD of four bytes is written as a
// number; every other type and size as its bytes in hex.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto::win {

struct RegistryValue {
  std::string name;  // empty for the default value
  std::uint32_t type = 0;
  std::string data;
};

struct RegistryKey {
  std::string name;  // as spelled when created
  std::vector<RegistryValue> values;
  std::vector<RegistryKey> subKeys;  // in the order of creation

  RegistryKey* SubKey(std::string_view name);
  const RegistryKey* SubKey(std::string_view name) const;
  RegistryValue* Value(std::string_view name);
  const RegistryValue* Value(std::string_view name) const;
  // Replaces the value of the same name, else adds it after the others.
  void SetValue(RegistryValue value);
};

// The key at path below root (names matched without regard to case), or null.
RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& path);
const RegistryKey* FindKey(const RegistryKey& root, const std::vector<std::string>& path);
// The key at path below root, made with its missing parents when absent;
// *created tells whether the key itself was new.
RegistryKey& CreateKey(RegistryKey& root, const std::vector<std::string>& path,
                       bool* created = nullptr);

// Reads a hive file. Lines that cannot be understood are left out, and so
// are values that follow a key line that cannot be; *damaged tells whether
// anything was left out, or the file did not start as a hive file.
RegistryKey ParseHive(std::string_view bytes, bool* damaged);

std::string FormatHive(const RegistryKey& root);

}  // namespace velto::win
