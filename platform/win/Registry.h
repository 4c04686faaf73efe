#pragma once
// The registry stand-in: a typed key/value store that every deliverable
// shares, with the Windows calls' shapes and result codes. One file per hive
// in the data folder ("registry/<hive>.reg", format in HiveFile.h); every
// call locks the hive and reads the file as it is now, so one process sees
// what another wrote, and every call that changes a hive reads it whole,
// changes it and saves it atomically under that lock, so two processes may
// write at once. Key and value names are case-insensitive; key names are
// printable text and use "\" between levels, as on Windows (one "\" at the
// start or end of a sub-key path is allowed, an empty name between two is
// not); sub-keys and values keep the order of their creation.
//
// A hive file that cannot be read whole (edited or damaged outside) gives
// what can be read; the next write keeps the file aside as
// "<hive>.reg.damaged" before it saves the readable part, so nothing is lost.
// A hive file that cannot be read at all is never written (ERROR_CANTWRITE).
//
// An opened key is a handle into a table shared by the process's threads; it
// remembers its hive and path, so it follows the key as the file has it at
// each call. The predefined roots are handles themselves and need no closing.

#include <cstdint>
#include <string>

namespace velto::win {

using HKEY = std::intptr_t;

// The predefined roots (the values Windows gives them).
constexpr HKEY HKEY_CLASSES_ROOT = static_cast<HKEY>(0x80000000u);
constexpr HKEY HKEY_CURRENT_USER = static_cast<HKEY>(0x80000001u);
constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002u);
constexpr HKEY HKEY_USERS = static_cast<HKEY>(0x80000003u);
constexpr HKEY HKEY_CURRENT_CONFIG = static_cast<HKEY>(0x80000005u);
constexpr HKEY HKEY_DYN_DATA = static_cast<HKEY>(0x80000006u);

// Result codes (Windows error numbers).
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_INVALID_PARAMETER = 87;
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_NO_MORE_ITEMS = 259;
constexpr long ERROR_CANTWRITE = 1013;
// The key of an open handle has since been deleted.
constexpr long ERROR_KEY_DELETED = 1018;

// Value types.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;

// Opens a key below parent, creating it and its missing parents.
// *created (when given) tells whether the key was new. An empty subKey opens
// parent itself (a predefined root is then given back as it is).
long RegCreateKeyEx(HKEY parent, const std::string& subKey, HKEY* result, bool* created = nullptr);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
long RegOpenKeyEx(HKEY parent, const std::string& subKey, HKEY* result);
long RegCloseKey(HKEY key);

// An empty name is the key's default value. A REG_SZ value is stored without
// its terminator (one trailing NUL in data is taken as the terminator and
// dropped); RegQueryValueEx gives it back with one, counted in *size.
long RegSetValueEx(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                   std::uint32_t size);
// data may be null to ask for the size only. When *size is too small the
// call returns ERROR_MORE_DATA with *size set to the size needed and the
// buffer untouched.
long RegQueryValueEx(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                     std::uint32_t* size);
long RegDeleteValue(HKEY key, const std::string& name);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise), with its
// values. An empty subKey deletes parent's own key; a hive's root cannot be
// deleted.
long RegDeleteKey(HKEY parent, const std::string& subKey);
// The index-th sub-key's name; ERROR_NO_MORE_ITEMS past the last.
long RegEnumKeyEx(HKEY key, std::uint32_t index, std::string& name);
// The index-th value's name; ERROR_NO_MORE_ITEMS past the last.
long RegEnumValue(HKEY key, std::uint32_t index, std::string& name, std::uint32_t* type = nullptr);

// Convenience for C++ callers: a string value, or fallback when absent.
std::string RegReadString(HKEY root, const std::string& subKey, const std::string& name,
                          const std::string& fallback = {});

// The file that holds a predefined root's hive; empty for any other handle.
std::string RegistryHivePath(HKEY root);

}  // namespace velto::win
