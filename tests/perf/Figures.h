#pragma once
// What every benchmark prints beside its timings: the median of repeated
// runs, so one disturbed run does not decide a figure, and the machine's load,
// so a reader can tell a quiet measurement from a busy one.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace velto::perf {

// The middle value; of an even count, the mean of the two middle ones; 0 of none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The 1-minute load average, or -1 when the system does not tell it.
inline double LoadAverage() {
  double load = -1;
  return ::getloadavg(&load, 1) == 1 ? load : -1;
}

// The 1, 5 and 15 minute load averages, as uptime shows them.
inline std::string LoadText() {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) != 3) return "load unknown";
  char text[64];
  std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

}  // namespace velto::perf
