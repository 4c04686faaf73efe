/*
 * Turns the text of a hive into a tree of keys and values and back, and looks up or adds keys in
 * that tree. Reading splits the bytes into complete lines, lets a cursor parse a line at a time,
 * hangs the values on the key opened last and finally merges repeated names. Writing walks the
 * tree depth first with one shared path, so a parent's line comes before its sub-keys'. Lookups
 * hand out pointers into vectors, which adding a sibling key or value may invalidate.
 */
#include "HiveFile.h"

#include <unordered_map>

#include "Registry.h"
#include "common/TextCase.h"

namespace velto::win {
namespace {

constexpr std::string_view kHeader = "VeltoDVD registry hive 1";
constexpr char kHexDigits[] = "0123456789abcdef";

// The item of that name in a key's sub-keys or values (const or not), or null.
template <class Items>
auto FindNamed(Items& items, std::string_view name) -> decltype(items.data()) {
  for (auto& item : items)
    if (EqualsIgnoringCase(item.name, name)) return &item;
  return nullptr;
}

// Key is deduced as const or not, so both FindKey overloads share this walk. An empty path gives
// the root itself.
template <class Key>
Key* FindKeyBelow(Key& root, const std::vector<std::string>& path) {
  Key* key = &root;
  for (const auto& name : path)
    if (!(key = key->SubKey(name))) return nullptr;
  return key;
}

// A file edited by hand may name a value twice; the last one counts, in the
// place of the first.
void MergeRepeatedValues(RegistryKey& key) {
  // Folded names lead to places in merged, which keeps this pass linear however many values a key
  // holds. The later value brings its own spelling along: "A", "B", "a" becomes "a", "B".
  std::unordered_map<std::string, std::size_t> placeOfName;
  std::vector<RegistryValue> merged;
  merged.reserve(key.values.size());
  for (auto& value : key.values) {
    // merged.size() is the place the value is about to take; for a repeated name emplace changes
    // nothing and yields the earlier place.
    const auto [place, isNew] = placeOfName.emplace(FoldCase(value.name), merged.size());
    if (isNew)
      merged.push_back(std::move(value));
    else
      merged[place->second] = std::move(value);
  }
  key.values = std::move(merged);
  for (auto& subKey : key.subKeys) MergeRepeatedValues(subKey);
}

// ---- writing ----

void AppendHexByte(std::string& out, std::uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would pass the test for
    // control characters below; as unsigned bytes they go out unchanged.
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      AppendHexByte(out, byte);
    } else {
      out += c;
    }
  }
  out += '"';
}

// Writes exactly that many digits, highest first, with leading zeros: 10 in 8 digits is
// "0000000a".
void AppendHexNumber(std::string& out, std::uint32_t number, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHexDigits[(number >> shift) & 0xF];
}

// The digits needed without leading zeros, at least one: 0 and 7 need 1, 0x10 needs 2.
int HexDigitsOf(std::uint32_t number) {
  int digits = 1;
  while (number >>= 4) ++digits;
  return digits;
}

void AppendHexList(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    AppendHexByte(out, static_cast<std::uint8_t>(bytes[i]));
  }
}

// Needs at least four bytes, which the caller checks. Starting from the last byte makes the first
// the lowest: 0a 00 00 00 gives 10.
std::uint32_t LittleEndian(std::string_view four) {
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<std::uint8_t>(four[i]);
  return number;
}

void AppendValue(std::string& out, const RegistryValue& value) {
  // A value really named "@" is written in quotes, so the bare sign stays free for the default
  // value.
  if (value.name.empty())
    out += '@';
  else
    AppendQuoted(out, value.name);
  out += '=';
  if (value.type == REG_SZ) {
    AppendQuoted(out, value.data);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    out += "dword:";
    AppendHexNumber(out, LittleEndian(value.data), 8);
  } else if (value.type == REG_BINARY) {
    out += "hex:";
    AppendHexList(out, value.data);
  } else {
    // The type goes into the brackets in hex, so types without a form of their own keep their
    // number. A REG_DWORD that is not four bytes long also lands here, because the dword form
    // could not hold its size.
    out += "hex(";
    AppendHexNumber(out, value.type, HexDigitsOf(value.type));
    out += "):";
    AppendHexList(out, value.data);
  }
  out += '\n';
}

// path already ends with this key's own name on entry and is the same again on return. The line is
// written even for a key without values or sub-keys, since it is the sole trace of such a key.
void AppendKey(std::string& out, const RegistryKey& key, std::vector<std::string>& path) {
  out += "\n[";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '\\';
    out += path[i];
  }
  out += "]\n";
  for (const auto& value : key.values) AppendValue(out, value);
  for (const auto& subKey : key.subKeys) {
    path.push_back(subKey.name);
    AppendKey(out, subKey, path);
    path.pop_back();
  }
}

// ---- reading ----

class Cursor {
public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  bool Next(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  bool Take(std::string_view literal) {
    if (text_.substr(pos_, literal.size()) != literal) return false;
    pos_ += literal.size();
    return true;
  }

  // Undoes AppendQuoted. A backslash must be followed by a backslash, a quote or "x" with two hex
  // digits; anything else fails. On failure out may hold part of the text, so callers drop it.
  bool Quoted(std::string& out) {
    if (!Take("\"")) return false;
    out.clear();
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
      } else if (Next('\\') || Next('"')) {
        out += text_[pos_++];
      } else {
        std::uint32_t byte = 0;
        if (!Take("x") || !HexNumber(byte, 2, 2)) return false;
        out += static_cast<char>(byte);
      }
    }
    return false;  // the closing quote is missing
  }

  // Takes at most maxDigits digits and leaves the rest for the caller: of "0000000a1" with a limit
  // of 8 the final "1" remains, and the line is then refused because it is not at its end. With
  // the limits used here, 8 at most, the number cannot overflow 32 bits.
  bool HexNumber(std::uint32_t& number, int minDigits, int maxDigits) {
    number = 0;
    int digits = 0;
    while (digits < maxDigits && pos_ < text_.size()) {
      const int digit = DigitValue(text_[pos_]);
      if (digit < 0) break;
      number = (number << 4) | static_cast<std::uint32_t>(digit);
      ++pos_;
      ++digits;
    }
    return digits >= minDigits;
  }

  bool HexList(std::string& out) {
    out.clear();
    while (!AtEnd()) {
      // A comma is due before every byte but the first. A trailing comma fails, because two digits
      // must follow it, while an empty list is accepted as empty data.
      if (!out.empty() && !Take(",")) return false;
      std::uint32_t byte = 0;
      if (!HexNumber(byte, 2, 2)) return false;
      out += static_cast<char>(byte);
    }
    return true;
  }

private:
  static int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool ParseData(Cursor& in, RegistryValue& value) {
  if (in.Next('"')) {
    value.type = REG_SZ;
    return in.Quoted(value.data);
  }
  if (in.Take("dword:")) {
    std::uint32_t number = 0;
    if (!in.HexNumber(number, 8, 8)) return false;
    value.type = REG_DWORD;
    value.data.clear();
    // Lowest byte first, the order LittleEndian reads, so 0000000a is stored as 0a 00 00 00.
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
    return true;
  }
  if (in.Take("hex:")) {
    value.type = REG_BINARY;
    return in.HexList(value.data);
  }
  return in.Take("hex(") && in.HexNumber(value.type, 1, 8) && in.Take("):") &&
         in.HexList(value.data);
}

bool ParseValueLine(std::string_view line, RegistryValue& value) {
  Cursor in(line);
  if (!in.Take("@") && !in.Quoted(value.name)) return false;
  // Text left over after the data makes the whole line invalid, not just its tail.
  return in.Take("=") && ParseData(in, value) && in.AtEnd();
}

// "[a\b]" names the key a\b, "[]" the hive's root.
bool ParseKeyLine(std::string_view line, std::vector<std::string>& path) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  const std::string_view inner = line.substr(1, line.size() - 2);
  path.clear();
  if (inner.empty()) return true;
  for (std::size_t start = 0;;) {
    const std::size_t end = inner.find('\\', start);
    // Without a further backslash end is npos, and substr cuts the oversized length to the rest of
    // the line. Empty names, as in "[a\\b]" with two backslashes or "[a\]", are refused.
    const std::string_view name = inner.substr(start, end - start);
    if (name.empty()) return false;
    path.emplace_back(name);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The lines of the file; a last line without its line end is a write cut
// short and is not offered as a line.
std::vector<std::string_view> CompleteLines(std::string_view bytes, bool& cutShort) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    std::string_view line = bytes.substr(start, end - start);
    // Accepts files saved with Windows line ends; the "\r" would otherwise count as text after the
    // data.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  // For "a\nb" start is 2 of 3 bytes, so the "b" was cut short; after a final line end start
  // equals the size.
  cutShort = start < bytes.size();
  return lines;
}

}  // namespace

RegistryKey* RegistryKey::SubKey(std::string_view name) { return FindNamed(subKeys, name); }
const RegistryKey* RegistryKey::SubKey(std::string_view name) const {
  return FindNamed(subKeys, name);
}
RegistryValue* RegistryKey::Value(std::string_view name) { return FindNamed(values, name); }
const RegistryValue* RegistryKey::Value(std::string_view name) const {
  return FindNamed(values, name);
}

// An existing value keeps its place and the spelling of its name; setting "COUNT" over "Count"
// leaves "Count".
void RegistryKey::SetValue(RegistryValue value) {
  if (RegistryValue* existing = Value(value.name)) {
    existing->type = value.type;
    existing->data = std::move(value.data);
  } else {
    values.push_back(std::move(value));
  }
}

RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& path) {
  return FindKeyBelow(root, path);
}

const RegistryKey* FindKey(const RegistryKey& root, const std::vector<std::string>& path) {
  return FindKeyBelow(root, path);
}

RegistryKey& CreateKey(RegistryKey& root, const std::vector<std::string>& path, bool* created) {
  RegistryKey* key = &root;
  bool made = false;
  for (const auto& name : path) {
    RegistryKey* next = key->SubKey(name);
    // Overwritten at every step, so after the loop it speaks of the last name alone. It stays
    // false for an empty path, which returns the root.
    made = next == nullptr;
    if (made) {
      key->subKeys.push_back(RegistryKey{name, {}, {}});
      next = &key->subKeys.back();
    }
    key = next;
  }
  if (created) *created = made;
  return *key;
}

RegistryKey ParseHive(std::string_view bytes, bool* damaged) {
  RegistryKey root;
  bool cutShort = false;
  const std::vector<std::string_view> lines = CompleteLines(bytes, cutShort);
  // Empty input is an undamaged, empty hive. A wrong first line marks the damage, yet the lines
  // after it are still read.
  bool bad = cutShort || (!bytes.empty() && (lines.empty() || lines.front() != kHeader));
  // Values belong to the key of the last key line; pointers into the tree are
  // taken again after every key line because adding keys moves them.
  RegistryKey* current = nullptr;
  std::vector<std::string> path;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || (i == 0 && line == kHeader)) continue;
    if (line.front() == '[') {
      // An unreadable key line clears current, so the values below it are dropped instead of
      // landing in the previous key. "[]" gives an empty path and therefore the root.
      current = ParseKeyLine(line, path) ? &CreateKey(root, path) : nullptr;
      bad |= current == nullptr;
      continue;
    }
    RegistryValue value;
    // Appended without a search for the name; repeats are settled once at the end, which also
    // covers a key whose line appears twice in the file.
    if (current && ParseValueLine(line, value))
      current->values.push_back(std::move(value));
    else
      bad = true;
  }
  MergeRepeatedValues(root);
  if (damaged) *damaged = bad;
  return root;
}

std::string FormatHive(const RegistryKey& root) {
  std::string out(kHeader);
  out += '\n';
  // The root has no name to write, so it gets a "[]" line, and that just when it has values to
  // carry.
  if (!root.values.empty()) {
    out += "\n[]\n";
    for (const auto& value : root.values) AppendValue(out, value);
  }
  std::vector<std::string> path;
  for (const auto& subKey : root.subKeys) {
    path.push_back(subKey.name);
    AppendKey(out, subKey, path);
    path.pop_back();
  }
  return out;
}

}  // namespace velto::win
