// Equal-power pan gains: entry i = floor(32768 * sqrt(i / 254)), Q15, for pan positions 0-254.
#pragma once

#include <cstdint>

namespace PanTable {
constexpr int kSize = 255;
// The shared table, built on first use.
const int32_t* Get();
} // namespace PanTable
