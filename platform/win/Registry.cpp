#include "Registry.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "HiveFile.h"
#include "common/AtomicFile.h"
#include "common/DataFolder.h"

namespace velto::win {
namespace {

struct Hive {
  HKEY root;
  const char* name;
};

constexpr std::array<Hive, 6> kHives = {{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
}};

// Where a handle points: a hive and the key names below its root.
struct KeyLocation {
  std::size_t hive = 0;
  std::vector<std::string> path;
};

std::optional<std::size_t> HiveOfRoot(HKEY key) {
  for (std::size_t i = 0; i < kHives.size(); ++i)
    if (kHives[i].root == key) return i;
  return std::nullopt;
}

// ---- the handle table ----

class HandleTable {
public:
  HKEY Add(KeyLocation location) {
    std::lock_guard lock(mutex_);
    // Numbers are never given twice, so a handle closed by mistake cannot
    // come to stand for another key.
    const HKEY handle = next_;
    next_ += 4;
    keys_.emplace(handle, std::move(location));
    return handle;
  }
  bool Remove(HKEY handle) {
    std::lock_guard lock(mutex_);
    return keys_.erase(handle) > 0;
  }
  std::optional<KeyLocation> Find(HKEY handle) const {
    std::lock_guard lock(mutex_);
    const auto it = keys_.find(handle);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
  }

private:
  mutable std::mutex mutex_;
  std::unordered_map<HKEY, KeyLocation> keys_;
  HKEY next_ = 0x1000;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

std::optional<KeyLocation> Locate(HKEY key) {
  if (const auto hive = HiveOfRoot(key)) return KeyLocation{*hive, {}};
  return Handles().Find(key);
}

// "a\b\c" into its names. One "\" at either end is allowed; an empty name
// between two, or a name with control characters, is not a key name.
bool SplitKeyPath(std::string_view subKey, std::vector<std::string>& names) {
  names.clear();
  if (!subKey.empty() && subKey.front() == '\\') subKey.remove_prefix(1);
  if (!subKey.empty() && subKey.back() == '\\') subKey.remove_suffix(1);
  if (subKey.empty()) return true;
  for (const char c : subKey)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  for (std::size_t start = 0;;) {
    const std::size_t end = subKey.find('\\', start);
    const std::string_view name = subKey.substr(start, end - start);
    if (name.empty()) return false;
    names.emplace_back(name);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::vector<std::string> Joined(std::vector<std::string> path,
                                const std::vector<std::string>& more) {
  path.insert(path.end(), more.begin(), more.end());
  return path;
}

// ---- the hive files ----

std::string HivePath(std::size_t hive) {
  const std::string folder = DataPath("registry");
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + "/" + kHives[hive].name + ".reg";
}

struct LoadedHive {
  RegistryKey root;
  std::string bytes;
  bool damaged = false;
  bool unreadable = false;
};

LoadedHive LoadHive(const std::string& path) {
  LoadedHive hive;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return hive;
  hive.unreadable = !ReadWholeFile(path, hive.bytes);
  hive.root = ParseHive(hive.bytes, &hive.damaged);
  return hive;
}

// A hive file that could not be read whole is never simply replaced: its
// bytes are first kept aside as "<hive>.reg.damaged" (".damaged.2" and on when
// earlier copies exist), so what the parser left out can still be recovered by
// hand. Only then is the readable part, with the change, saved as the hive.
bool KeepDamagedCopy(const std::string& path, const std::string& bytes) {
  std::string copy = path + ".damaged";
  std::error_code error;
  for (int n = 2; std::filesystem::exists(copy, error); ++n)
    copy = path + ".damaged." + std::to_string(n);
  return WriteFileAtomically(copy, bytes);
}

// Runs read on the key at location as the hive's file has it now.
template <class Read>
long ReadKey(const KeyLocation& location, Read read) {
  const std::string path = HivePath(location.hive);
  // A lock that cannot be had (a read-only data folder) does not stop a
  // reader: every save renames a whole file into place, so no reader ever
  // sees half of one.
  const ScopedFileLock lock(path);
  const LoadedHive hive = LoadHive(path);
  const RegistryKey* key = FindKey(hive.root, location.path);
  if (!key) return ERROR_KEY_DELETED;
  return read(*key);
}

// Runs change on the key at location under the hive's lock and saves the
// hive when change succeeded and set changed.
template <class Change>
long ChangeKey(const KeyLocation& location, Change change) {
  const std::string path = HivePath(location.hive);
  const ScopedFileLock lock(path);
  if (!lock.Locked()) return ERROR_CANTWRITE;
  LoadedHive hive = LoadHive(path);
  if (hive.unreadable) return ERROR_CANTWRITE;
  RegistryKey* key = FindKey(hive.root, location.path);
  if (!key) return ERROR_KEY_DELETED;
  bool changed = false;
  const long result = change(*key, changed);
  if (result != ERROR_SUCCESS || !changed) return result;
  if (hive.damaged && !KeepDamagedCopy(path, hive.bytes)) return ERROR_CANTWRITE;
  return WriteFileAtomically(path, FormatHive(hive.root)) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// The location of parent and the names of subKey below it.
long Resolve(HKEY parent, const std::string& subKey, KeyLocation& location,
             std::vector<std::string>& names) {
  const auto found = Locate(parent);
  if (!found) return ERROR_INVALID_HANDLE;
  if (!SplitKeyPath(subKey, names)) return ERROR_INVALID_PARAMETER;
  location = *found;
  return ERROR_SUCCESS;
}

// A new handle for the key names below location; a root opened as itself
// stays the root.
HKEY HandleFor(HKEY parent, const KeyLocation& location, const std::vector<std::string>& names) {
  if (names.empty() && HiveOfRoot(parent)) return parent;
  return Handles().Add({location.hive, Joined(location.path, names)});
}

template <class Item>
long NameAt(const std::vector<Item>& items, std::uint32_t index, std::string& name,
            const Item** item = nullptr) {
  if (index >= items.size()) return ERROR_NO_MORE_ITEMS;
  name = items[index].name;
  if (item) *item = &items[index];
  return ERROR_SUCCESS;
}

}  // namespace

long RegCreateKeyEx(HKEY parent, const std::string& subKey, HKEY* result, bool* created) {
  if (!result) return ERROR_INVALID_PARAMETER;
  KeyLocation location;
  std::vector<std::string> names;
  if (const long status = Resolve(parent, subKey, location, names)) return status;
  bool made = false;
  const long status = ChangeKey(location, [&](RegistryKey& key, bool& changed) {
    CreateKey(key, names, &made);
    changed = made;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (created) *created = made;
  *result = HandleFor(parent, location, names);
  return ERROR_SUCCESS;
}

long RegOpenKeyEx(HKEY parent, const std::string& subKey, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  KeyLocation location;
  std::vector<std::string> names;
  if (const long status = Resolve(parent, subKey, location, names)) return status;
  const long status = ReadKey(location, [&](const RegistryKey& key) {
    return FindKey(key, names) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (status != ERROR_SUCCESS) return status;
  *result = HandleFor(parent, location, names);
  return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
  if (HiveOfRoot(key)) return ERROR_SUCCESS;
  return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long RegSetValueEx(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                   std::uint32_t size) {
  const auto location = Locate(key);
  if (!location) return ERROR_INVALID_HANDLE;
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  RegistryValue value{name, type, std::string(static_cast<const char*>(data), data ? size : 0)};
  if (type == REG_SZ && !value.data.empty() && value.data.back() == '\0') value.data.pop_back();
  return ChangeKey(*location, [&](RegistryKey& at, bool& changed) {
    at.SetValue(std::move(value));
    changed = true;
    return ERROR_SUCCESS;
  });
}

long RegQueryValueEx(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                     std::uint32_t* size) {
  const auto location = Locate(key);
  if (!location) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  return ReadKey(*location, [&](const RegistryKey& at) {
    const RegistryValue* value = at.Value(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    const bool terminated = value->type == REG_SZ;
    const auto needed = static_cast<std::uint32_t>(value->data.size() + (terminated ? 1 : 0));
    if (!size) return ERROR_SUCCESS;
    const bool fits = *size >= needed;
    *size = needed;
    if (!data) return ERROR_SUCCESS;
    if (!fits) return ERROR_MORE_DATA;
    std::memcpy(data, value->data.data(), value->data.size());
    if (terminated) static_cast<char*>(data)[value->data.size()] = '\0';
    return ERROR_SUCCESS;
  });
}

long RegDeleteValue(HKEY key, const std::string& name) {
  const auto location = Locate(key);
  if (!location) return ERROR_INVALID_HANDLE;
  return ChangeKey(*location, [&](RegistryKey& at, bool& changed) {
    const RegistryValue* value = at.Value(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    at.values.erase(at.values.begin() + (value - at.values.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

long RegDeleteKey(HKEY parent, const std::string& subKey) {
  KeyLocation location;
  std::vector<std::string> names;
  if (const long status = Resolve(parent, subKey, location, names)) return status;
  if (names.empty()) {
    // The handle's own key: delete it from its parent.
    if (location.path.empty()) return ERROR_ACCESS_DENIED;
    names.push_back(location.path.back());
    location.path.pop_back();
  }
  const std::string last = names.back();
  names.pop_back();
  return ChangeKey(location, [&](RegistryKey& at, bool& changed) {
    RegistryKey* holder = FindKey(at, names);
    const RegistryKey* doomed = holder ? holder->SubKey(last) : nullptr;
    if (!doomed) return ERROR_FILE_NOT_FOUND;
    if (!doomed->subKeys.empty()) return ERROR_ACCESS_DENIED;
    holder->subKeys.erase(holder->subKeys.begin() + (doomed - holder->subKeys.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

long RegEnumKeyEx(HKEY key, std::uint32_t index, std::string& name) {
  const auto location = Locate(key);
  if (!location) return ERROR_INVALID_HANDLE;
  return ReadKey(*location, [&](const RegistryKey& at) { return NameAt(at.subKeys, index, name); });
}

long RegEnumValue(HKEY key, std::uint32_t index, std::string& name, std::uint32_t* type) {
  const auto location = Locate(key);
  if (!location) return ERROR_INVALID_HANDLE;
  return ReadKey(*location, [&](const RegistryKey& at) {
    const RegistryValue* value = nullptr;
    const long status = NameAt(at.values, index, name, &value);
    if (status == ERROR_SUCCESS && type) *type = value->type;
    return status;
  });
}

std::string RegReadString(HKEY root, const std::string& subKey, const std::string& name,
                          const std::string& fallback) {
  KeyLocation location;
  std::vector<std::string> names;
  if (Resolve(root, subKey, location, names) != ERROR_SUCCESS) return fallback;
  location.path = Joined(location.path, names);
  std::string text;
  const long status = ReadKey(location, [&](const RegistryKey& key) {
    const RegistryValue* value = key.Value(name);
    if (!value || value->type != REG_SZ) return ERROR_FILE_NOT_FOUND;
    text = value->data;
    return ERROR_SUCCESS;
  });
  return status == ERROR_SUCCESS ? text : fallback;
}

std::string RegistryHivePath(HKEY root) {
  const auto hive = HiveOfRoot(root);
  return hive ? HivePath(*hive) : std::string();
}

}  // namespace velto::win
