/*
 * Finds units and discs in a bench state, says where a disc stands and takes it out of there. With
 * a catalogue, FindDisc and ShelfOf copy what is asked for into the state, and later calls answer
 * from that copy; code that reads state.discs or state.shelf directly can miss what was not
 * fetched yet. The const overloads cast const away and run the same code, so two threads looking
 * at one state need a lock.
 */
#include "BenchModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velto::bench {
namespace {

bool RemoveFrom(std::vector<std::string>& list, const std::string& disc) {
  const auto it = std::find(list.begin(), list.end(), disc);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& disc) {
  return std::find(list.begin(), list.end(), disc) != list.end();
}

std::string LetterName(const Unit& unit) {
  // The braces make a string of two characters, such as "E:"; with parentheses the letter would be
  // taken as a count, 69 colons for 'E'. A blank or a control character counts as no letter.
  if (unit.letter > ' ') return std::string{unit.letter, ':'};
  return std::string(1, '#').append(std::to_string(unit.id));
}

}  // namespace

Unit* FindUnit(BenchState& state, int id) {
  for (Unit& unit : state.units) {
    if (unit.id == id) return &unit;
  }
  return nullptr;
}

const Unit* FindUnit(const BenchState& state, int id) {
  return FindUnit(const_cast<BenchState&>(state), id);
}

Unit* FindUnitByName(BenchState& state, const std::string& name) {
  if (name.empty()) return nullptr;
  if (name[0] == '#') {
    // atoi gives 0 for text that is no number, so "#" and "#x" fail the range check; "#2" gives
    // units[1].
    const int position = std::atoi(name.c_str() + 1);
    if (position < 1 || position > static_cast<int>(state.units.size())) return nullptr;
    return &state.units[static_cast<std::size_t>(position - 1)];
  }
  // A single digit is no letter and goes on to the id below; a letter that no unit has ends here
  // with nullptr.
  const bool letter = name.size() == 1 || (name.size() == 2 && name[1] == ':');
  if (letter && std::isalpha(static_cast<unsigned char>(name[0]))) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    for (Unit& unit : state.units) {
      if (unit.letter == wanted) return &unit;
    }
    return nullptr;
  }
  char* end = nullptr;
  const long id = std::strtol(name.c_str(), &end, 10);
  return end && *end == '\0' ? FindUnit(state, static_cast<int>(id)) : nullptr;
}

Disc* FindDisc(BenchState& state, const std::string& id) {
  const auto it = state.discs.find(id);
  if (it != state.discs.end()) return &it->second;
  Disc disc;
  if (!state.catalogue || id.empty() || !state.catalogue->Fetch(id, disc)) return nullptr;
  // Map entries stay in place when others are added, so the pointer outlives later fetches.
  return &(state.discs[id] = std::move(disc));
}

// Fetching from the catalogue fills in what the state stands for without
// changing it: a state looked at may still fetch.
const Disc* FindDisc(const BenchState& state, const std::string& id) {
  return FindDisc(const_cast<BenchState&>(state), id);
}

std::map<std::string, Disc>& AllDiscs(BenchState& state) {
  if (state.catalogue) {
    for (const std::string& id : state.catalogue->Ids()) FindDisc(state, id);
  }
  return state.discs;
}

const std::map<std::string, Disc>& AllDiscs(const BenchState& state) {
  return AllDiscs(const_cast<BenchState&>(state));
}

std::vector<std::string>& ShelfOf(BenchState& state) {
  if (state.catalogue && !state.shelfFetched) {
    // The flag, not an empty list, marks a fetched shelf: one emptied since must not be filled
    // again from the catalogue.
    state.shelf = state.catalogue->Shelf();
    state.shelfFetched = true;
  }
  return state.shelf;
}

const std::vector<std::string>& ShelfOf(const BenchState& state) {
  return ShelfOf(const_cast<BenchState&>(state));
}

bool InTray(const BenchState& state, const std::string& disc) {
  for (const Unit& unit : state.units) {
    // An empty id would match every empty tray.
    if (!disc.empty() && unit.tray.disc == disc) return true;
  }
  return false;
}

Unit* UnitHolding(BenchState& state, const std::string& disc) {
  for (Unit& unit : state.units) {
    if (!disc.empty() && unit.tray.disc == disc) return &unit;
  }
  return nullptr;
}

std::string DiscLocation(const BenchState& state, const std::string& disc) {
  for (const Unit& unit : state.units) {
    if (unit.tray.disc == disc) return "tray " + LetterName(unit);
    if (Contains(unit.pile, disc)) return "pile " + LetterName(unit);
    if (Contains(unit.stack.discs, disc)) return "stack " + LetterName(unit);
  }
  for (const Robot& robot : state.robots) {
    for (const auto& [bin, discs] : robot.bins) {
      if (Contains(discs, disc)) return "bin " + robot.name + "/" + bin;
    }
    if (robot.picker == disc) return "picker " + robot.name;
    if (robot.printerDisc == disc) return "printer " + robot.name;
  }
  // Asked last, so that a disc found in a unit or robot needs no shelf fetch.
  if (Contains(ShelfOf(state), disc)) return "shelf";
  return "nowhere";
}

void DetachDisc(BenchState& state, const std::string& disc) {
  // ShelfOf fetches the shelf first if need be; a removal made before the fetch would be undone by
  // it.
  RemoveFrom(ShelfOf(state), disc);
  for (Unit& unit : state.units) {
    if (unit.tray.disc == disc) {
      unit.tray.disc.clear();
      unit.tray.attention = true;
    }
    RemoveFrom(unit.pile, disc);
    RemoveFrom(unit.stack.discs, disc);
  }
  for (Robot& robot : state.robots) {
    for (auto& entry : robot.bins) RemoveFrom(entry.second, disc);
    if (robot.picker == disc) robot.picker.clear();
    if (robot.printerDisc == disc) robot.printerDisc.clear();
  }
}

}  // namespace velto::bench
