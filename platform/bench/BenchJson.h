#pragma once
// The bench's state file: BenchState as JSON text.

#include <string>

#include "BenchModel.h"

namespace velto::bench {

std::string StateToJson(const BenchState& state);
// False (with a reason) when the text is not a bench state of a known version.
bool StateFromJson(const std::string& text, BenchState& state, std::string* error = nullptr);

// Shared with the packed disc image, whose header is one disc.
std::string DiscToJson(const Disc& disc);
bool DiscFromJson(const std::string& text, Disc& disc);

}  // namespace velto::bench
