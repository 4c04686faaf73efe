#pragma once
// The size of a data job's disc image, estimated from the folders, files and
// kilobytes its entries were counted to hold, before the image is built:
// the data, the file system's directory records (by the file system chosen
// for CDs) and the 150 sectors of the lead area, never below 300 sectors.

#include <cstdint>

namespace velto {

constexpr std::int32_t MinimumDataEstimate = 300;

// The estimate in 2,048-byte sectors for a CdFileSystem code.
std::int32_t EstimateDataSectors(std::int32_t dataKB, std::int32_t folders, std::int32_t files,
                                 std::int32_t cdFileSystem);
// The estimate of the data job in the slot, from its run state's counts.
std::int32_t EstimateDataSectors(int slot);

}  // namespace velto
