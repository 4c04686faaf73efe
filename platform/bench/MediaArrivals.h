#pragma once
// A disc that comes to lie in a closed tray is a medium arriving, as a
// desktop sees it. The bench counts those arrivals in a small file beside
// its state ("arrivals", one decimal number), written only when a disc
// arrives, so a program can watch the bench folder and learn of arrivals
// without reading the state. A library of its own (bench_arrivals), so
// that the program reads the count without linking the bench.

#include <cstdint>
#include <string>

namespace velto::bench {

// The bench folder: $VELTODVD_BENCH, else "bench" in the data folder.
std::string BenchFolder();

// The arrival file of a bench folder.
std::string ArrivalsPath(const std::string& benchFolder);
// The number of arrivals counted so far; 0 when none was ever counted.
std::uint64_t ArrivalCount(const std::string& benchFolder);
// Adds to the count (the caller holds the state's lock).
void CountArrivals(const std::string& benchFolder, int arrivals);

}  // namespace velto::bench
