#pragma once
// The bench's files as JSON text: the hot state (state.json) and the
// catalogue of discs no unit holds (catalogue.json). Readers refuse numbers
// out of range (a damaged or crafted file), naming the first one.

#include <string>
#include <unordered_map>

#include "BenchModel.h"

namespace velto::bench {

std::string StateToJson(const BenchState& state);

// Writes the successive states of one bench. Most saves change one unit or
// disc, or none: each item's text is kept with the item it shows (a unit by
// its id, a disc by its id, a robot by its name, wherever it stands in its
// array) and made again only when that item changed. The text is
// StateToJson's. One thread at a time (the bench's cache holds one, under
// its mutex, whichever thread saves).
class StateWriter {
public:
  std::string Write(const BenchState& state);

  template <class Item>
  using Shown = std::unordered_map<std::string, std::pair<Item, std::string>>;

private:
  Shown<Unit> units_;
  Shown<Disc> discs_;
  Shown<Robot> robots_;
};
// False (with a reason) when the text is not a bench state of a known version.
bool StateFromJson(const std::string& text, BenchState& state, std::string* error = nullptr);

// Reads the successive states of one bench. Another process's save changes
// a unit or two and the robot, or nothing: each item read is kept with its
// text, and a text read before (wherever it stands now) is not parsed again.
// The state (and a refusal) is StateFromJson's. One thread at a time (the
// bench's cache holds one, under its mutex).
class StateReader {
public:
  bool Read(const std::string& text, BenchState& state, std::string* error = nullptr);

  template <class Item>
  using Known = std::unordered_map<std::string, Item>;

private:
  Known<Unit> units_;
  Known<Disc> discs_;
  Known<Robot> robots_;
};

std::string CatalogueToJson(const std::map<std::string, Disc>& discs,
                            const std::vector<std::string>& shelf);
bool CatalogueFromJson(const std::string& text, std::map<std::string, Disc>& discs,
                       std::vector<std::string>& shelf, std::string* error = nullptr);

// One change of the catalogue, a line of its journal (catalogue.journal):
// a disc kept (added or changed), a disc put on the end of the shelf or taken
// off it, or the whole shelf when it changed otherwise. Replaying a change
// that the catalogue file already holds gives what it holds.
struct CatalogueChange {
  enum class Kind { kDisc, kShelfAdd, kShelfRemove, kShelf };
  Kind kind = Kind::kDisc;
  Disc disc;                       // kDisc
  std::string id;                  // kShelfAdd, kShelfRemove
  std::vector<std::string> shelf;  // kShelf
};

// One line without its line end.
std::string CatalogueChangeToJson(const CatalogueChange& change);
bool CatalogueChangeFromJson(const std::string& line, CatalogueChange& change,
                             std::string* error = nullptr);

// Shared with the packed disc image, whose header is one disc.
std::string DiscToJson(const Disc& disc);
bool DiscFromJson(const std::string& text, Disc& disc, std::string* error = nullptr);

}  // namespace velto::bench
