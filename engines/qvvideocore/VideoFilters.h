// The old "-vf" chain in ffmpeg's filter names. "-2" in a scale stands for the side that keeps
// the display aspect in force (the "-aspect" given, else the picture's own after any crop), so
// 720x576 at 16:9 scaled to 320 wide becomes 320x180, where ffmpeg's own -2 would keep the
// storage ratio and give 320x256. Pure and thread-safe.
#pragma once

#include <optional>
#include <string>

#include "shared/subtitlePage/SubtitlePagePlace.h"

namespace qvvideocore {

struct Picture {
    int width = 0;
    int height = 0;
    double displayAspect = 0;  // width to height as shown
};

struct VideoFilterChain {
    std::string filters;  // ffmpeg's filter chain, empty when nothing is to be done
    Picture picture;      // what comes out of it
    // The picture was padded into a larger frame ("expand"): it keeps its shape in there, so the
    // frame shows at its own aspect (picture.displayAspect), not at the aspect asked for. A frame
    // of square pixels ends the filters in "setsar=1".
    bool framed = false;
    // Where the picture lies in that frame, turned and flipped with it: the whole frame but for
    // the bars of an expand.
    FrameArea pictureArea;
    // Turned a quarter (or three): a frame shape asked for is asked of the upright picture, so the
    // turned frame shows at its inverse.
    bool quarterTurned = false;
};

// The display aspect of the picture as ffmpeg's "-aspect" takes it; empty for square pixels, which
// the filters set exactly.
std::string aspectOption(const Picture& picture);

// Nullopt, with the reason in `error`, for an unknown filter or unreadable numbers. The aspect
// in force is `forcedAspect` when above 0.
std::optional<VideoFilterChain> translateVideoFilters(const std::string& chain, Picture input,
                                                      double forcedAspect, std::string& error);

// "16:9", "16/9", "1.7778" or "16x9" as a number; 0 when unreadable.
double readAspect(const std::string& text);

}  // namespace qvvideocore
