#include "convertAndProfile/dazuruzivArgv/video_encoder/DNH264Level.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

struct LevelLimits {
    int level;
    std::int64_t macroblocksPerSecond;
    std::int64_t macroblocksPerFrame;
};

// The limits of each level, lowest first (1b is left out: no profile here writes it).
constexpr std::array<LevelLimits, 19> kLevels = {{
    {10, 1485, 99},        {11, 3000, 396},       {12, 6000, 396},        {13, 11880, 396},
    {20, 11880, 396},      {21, 19800, 792},      {22, 20250, 1620},      {30, 40500, 1620},
    {31, 108000, 3600},    {32, 216000, 5120},    {40, 245760, 8192},     {41, 245760, 8192},
    {42, 522240, 8704},    {50, 589824, 22080},   {51, 983040, 36864},    {52, 2073600, 36864},
    {60, 4177920, 139264}, {61, 8355840, 139264}, {62, 16711680, 139264},
}};

std::int64_t macroblocks(int pixels) {
    return (static_cast<std::int64_t>(pixels) + 15) / 16;
}

}  // namespace

int DNLeastH264Level(int width, int height, double framesPerSecond, int lowest) {
    const std::int64_t across = macroblocks(width), down = macroblocks(height);
    const std::int64_t perFrame = across * down;
    const double perSecond = static_cast<double>(perFrame) * framesPerSecond;
    for (const LevelLimits& limits : kLevels) {
        if (limits.level < lowest) continue;
        // Neither side of the frame may be longer than that of a square frame of 8 times the area.
        const double longestSide = std::sqrt(8.0 * static_cast<double>(limits.macroblocksPerFrame));
        if (perFrame <= limits.macroblocksPerFrame &&
            perSecond <= static_cast<double>(limits.macroblocksPerSecond) &&
            static_cast<double>(across) <= longestSide && static_cast<double>(down) <= longestSide)
            return limits.level;
    }
    return kLevels.back().level;
}
