#pragma once

#include <cstdint>

// The program's colours as colour values: red in the low byte, green in the second, blue in the
// third.

namespace qelm::ColourValue {

inline constexpr std::uint32_t Red = 255;
inline constexpr std::uint32_t Blue = 16711680;
inline constexpr std::uint32_t Green = 32768;
inline constexpr std::uint32_t Fuchsia = 16711935;
inline constexpr std::uint32_t Aqua = 16776960;
inline constexpr std::uint32_t Lime = 65280;
inline constexpr std::uint32_t Maroon = 128;
inline constexpr std::uint32_t Navy = 8388608;
inline constexpr std::uint32_t Olive = 32896;
inline constexpr std::uint32_t Purple = 8388736;
inline constexpr std::uint32_t Yellow = 65535;
inline constexpr std::uint32_t Silver = 12632256;

/// The backgrounds of the disk pie, the memory pie and the capacity pie.
inline constexpr std::uint32_t DiskPieBackground = 8421440;
inline constexpr std::uint32_t MemoryPieBackground = 16744576;
inline constexpr std::uint32_t CapacityPieBackground = 16777088;

}  // namespace qelm::ColourValue
