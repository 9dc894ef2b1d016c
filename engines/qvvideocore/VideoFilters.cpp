/*
 * Turns a comma-separated chain of the older filter names into ffmpeg's and works out what picture
 * comes out of it. translateVideoFilters cuts the chain into names and arguments and hands them in
 * order to one Translation, which appends the ffmpeg filter and in the same step updates its
 * record of the size, the display aspect and the picture's place in the frame. A filter is worked
 * out from what the ones before it left, so the order of the chain matters. The first filter that
 * cannot be translated ends the work without a chain.
 */
#include "VideoFilters.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace qvvideocore {

namespace {

// An empty text gives no parts and a separator at the end adds none, but a gap between two
// separators is kept: "1::2" gives "1", "" and "2".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

// "720::576" fails on its empty part and "720:57a" on its letter. More numbers than wanted are
// accepted, so a crop may bring two, three or four.
bool readNumbers(const std::string& text, std::vector<int>& numbers, std::size_t wanted) {
    numbers.clear();
    for (const std::string& part : split(text, ':')) {
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0') return false;
        numbers.push_back(static_cast<int>(value));
    }
    return numbers.size() >= wanted;
}

// The aspect is the outcome of floating-point steps, hence the tolerance. 1024x576 at 16:9 is
// square; 720x576 is not, since 720/576 is 1.25. The size tests come first to keep a zero height
// out of the division.
bool squarePixels(const Picture& picture) {
    return picture.width > 0 && picture.height > 0 &&
           std::abs(picture.displayAspect - static_cast<double>(picture.width) / picture.height) < 1e-6;
}

// Rounds to the nearest whole number, then lifts an odd one by 1: 853.33 becomes 853 and then 854.
int even(double value) {
    const int rounded = static_cast<int>(std::lround(value));
    return rounded + (rounded & 1);
}

// picture_ and area_ describe the frame as it stands after the filters taken so far, with area_
// measured in picture_'s pixels. A method that changes the size must move area_ while picture_
// still holds the old size, and store the new size after that.
class Translation {
public:
    Translation(Picture picture, double forcedAspect)
        : picture_(picture), forcedAspect_(forcedAspect), area_{0, 0, picture.width, picture.height} {}

    bool apply(const std::string& name, const std::string& arguments, std::string& error) {
        std::vector<int> numbers;
        if (name == "pp") {
            add(arguments.empty() ? "pp" : "pp=" + arguments);
        } else if (name == "yadif") {
            add(arguments.empty() ? "yadif" : "yadif=" + arguments);
        } else if (name == "crop") {
            if (!readNumbers(arguments, numbers, 2)) return unreadable(name, arguments, error);
            // -1 marks an offset that was not given, which crop() then centres.
            numbers.resize(4, -1);
            crop(numbers[0], numbers[1], numbers[2], numbers[3]);
        } else if (name == "scale") {
            if (!readNumbers(arguments, numbers, 2)) return unreadable(name, arguments, error);
            scale(numbers[0], numbers[1]);
        } else if (name == "expand") {
            if (!readNumbers(arguments, numbers, 2)) return unreadable(name, arguments, error);
            expand(numbers[0], numbers[1]);
        } else if (name == "rotate") {
            if (!readNumbers(arguments, numbers, 1)) return unreadable(name, arguments, error);
            rotate(numbers[0]);
        } else if (name == "flip") {
            add("vflip");
            // Upside down, the gap that was below the picture becomes the gap above it.
            area_.y = picture_.height - area_.y - area_.height;
        } else if (name == "mirror") {
            add("hflip");
            area_.x = picture_.width - area_.x - area_.width;
        } else if (name == "eq2") {
            equalize(arguments);
        } else if (name == "harddup" || name == "fixpts" || name == "softskip" || name == "dsize") {
            // Frame duplication and timestamps are the output rate's business in ffmpeg.
        } else {
            error = "The video filter " + name + " is unknown.";
            return false;
        }
        return true;
    }

    VideoFilterChain result() const {
        // The values go in by position, in the order VideoFilterChain declares its fields.
        // Exchanging the two flags would still compile.
        VideoFilterChain chain{filters_, picture_, framed_, area_, quarterTurned_};
        // A frame of square pixels says so itself: "-aspect" holds no ratio with a term above 255
        // exactly, and 720:406 came out as pixels of 46081:46080.
        if (framed_ && squarePixels(picture_))
            chain.filters += chain.filters.empty() ? "setsar=1" : ",setsar=1";
        return chain;
    }

private:
    static bool unreadable(const std::string& name, const std::string& arguments, std::string& error) {
        error = "The video filter " + name + "=" + arguments + " has unreadable numbers.";
        return false;
    }

    void add(const std::string& filter) {
        if (!filters_.empty()) filters_ += ',';
        filters_ += filter;
    }

    // A forced aspect wins over the picture's own, even after a crop has changed the latter.
    double aspectInForce() const { return forcedAspect_ > 0 ? forcedAspect_ : picture_.displayAspect; }

    void crop(int width, int height, int x, int y) {
        width = std::min(width, picture_.width);
        height = std::min(height, picture_.height);
        // Offsets left out centre the crop, as the old filter did.
        if (x < 0) x = (picture_.width - width) / 2;
        if (y < 0) y = (picture_.height - height) / 2;
        // Pulls the window back inside the frame: 704 of 720 columns at offset 30 start at 16
        // instead.
        x = std::clamp(x, 0, picture_.width - width);
        y = std::clamp(y, 0, picture_.height - height);
        add(fmt::format("crop={}:{}:{}:{}", width, height, x, y));
        // The right and bottom edges are taken in the window's coordinates before area_ moves.
        // With a picture at y 72, 432 high, a crop of 480 rows from 48 gives bottom 456, y 24 and
        // again height 432. A picture wholly outside the window ends with a side of 0.
        const int right = std::min(area_.x + area_.width - x, width);
        const int bottom = std::min(area_.y + area_.height - y, height);
        area_.x = std::max(area_.x - x, 0);
        area_.y = std::max(area_.y - y, 0);
        area_.width = std::max(right - area_.x, 0);
        area_.height = std::max(bottom - area_.y, 0);
        // The shape changes by the share of the width kept over the share of the height kept: 704
        // of 720 columns at 16:9 leave 1.7778 * 0.9778 = 1.7383.
        picture_.displayAspect *=
            (static_cast<double>(width) / picture_.width) / (static_cast<double>(height) / picture_.height);
        picture_.width = width;
        picture_.height = height;
    }

    // A side of 0 or less is worked out from the other one. With both sides given, displayAspect
    // stays as it was, because stretching the storage size does not change the shape shown.
    void scale(int width, int height) {
        const double aspect = aspectInForce();
        if (width <= 0 && height <= 0) return;
        const bool square = width <= 0 || height <= 0;
        // At most one side is missing here, so each formula has a positive side to start from:
        // height 480 at 16:9 gives 853.33 and so width 854.
        if (width <= 0) width = even(height * aspect);
        if (height <= 0) height = even(width / aspect);
        add(fmt::format("scale={}:{}", width, height));
        // A side worked out from the aspect leaves square pixels.
        if (square) {
            add("setsar=1");
            picture_.displayAspect = static_cast<double>(width) / height;
        }
        // Multiplies before dividing, since these are whole numbers and a ratio taken first would
        // be cut to its integer part.
        if (picture_.width > 0 && picture_.height > 0)
            area_ = {area_.x * width / picture_.width, area_.y * height / picture_.height,
                     area_.width * width / picture_.width, area_.height * height / picture_.height};
        picture_.width = width;
        picture_.height = height;
    }

    // A side smaller than the picture's, or negative, leaves that side as it is, so padding never
    // cuts.
    void expand(int width, int height) {
        width = std::max(width, picture_.width);
        height = std::max(height, picture_.height);
        add(fmt::format("pad={}:{}:(ow-iw)/2:(oh-ih)/2", width, height));
        // The filter puts the picture at even places.
        area_.x += ((width - picture_.width) / 2) & ~1;
        // Clearing the lowest bit keeps area_ in step with the filter: 430 rows in 576 leave 146,
        // half is 73, and the picture lies at 72.
        area_.y += ((height - picture_.height) / 2) & ~1;
        // The pixels keep their shape while the frame grows, so 432 rows at 16:9 padded to 576
        // show at 1.7778 / 1.3333 = 1.3333.
        picture_.displayAspect *=
            (static_cast<double>(width) / picture_.width) / (static_cast<double>(height) / picture_.height);
        picture_.width = width;
        picture_.height = height;
        framed_ = true;
    }

    // 2 turns counter-clockwise; other values turn clockwise.
    void rotate(int turn) {
        add(turn == 2 ? "transpose=cclock" : "transpose=clock");
        // Uses the size from before the swap below. Clockwise in 720x576, an area at 0,72 of
        // 720x432 goes to x 576 - 72 - 432 = 72, y 0, and measures 432x720.
        area_ = turn == 2
                    ? FrameArea{area_.y, picture_.width - area_.x - area_.width, area_.height, area_.width}
                    : FrameArea{picture_.height - area_.y - area_.height, area_.x, area_.height, area_.width};
        std::swap(picture_.width, picture_.height);
        picture_.displayAspect = 1.0 / picture_.displayAspect;
        // The forced aspect turns too, so that a later scale works out its missing side for the
        // turned picture.
        if (forcedAspect_ > 0) forcedAspect_ = 1.0 / forcedAspect_;
        // A second quarter turn brings the picture back to upright or upside down, so the flag
        // toggles.
        quarterTurned_ = !quarterTurned_;
    }

    // eq2=gamma:contrast:brightness:saturation; the builders' 1:1:0:1 changes nothing.
    void equalize(const std::string& arguments) {
        std::vector<std::string> parts = split(arguments, ':');
        // Values left out become empty parts, which the loop skips like defaults; values after the
        // fourth are dropped.
        parts.resize(4);
        const char* defaults[] = {"1", "1", "0", "1"};
        const char* names[] = {"gamma", "contrast", "brightness", "saturation"};
        std::string settings;
        for (std::size_t i = 0; i < 4; ++i) {
            // Compares as numbers, so "1.0" counts as the default "1". "1:1.2:0:1" gives just
            // "eq=contrast=1.2".
            if (parts[i].empty() ||
                std::strtod(parts[i].c_str(), nullptr) == std::strtod(defaults[i], nullptr))
                continue;
            settings += fmt::format("{}{}={}", settings.empty() ? "" : ":", names[i], parts[i]);
        }
        if (!settings.empty()) add("eq=" + settings);
    }

    Picture picture_;
    double forcedAspect_;
    std::string filters_;
    bool framed_ = false;
    FrameArea area_;
    bool quarterTurned_ = false;
};

}  // namespace

// 720x576 at 16:9 gives "1.777778", and 1024x576 at 16:9 gives an empty text.
std::string aspectOption(const Picture& picture) {
    return squarePixels(picture) ? std::string() : fmt::format("{:.6f}", picture.displayAspect);
}

// Without a separator the number must fill the whole text; with one, the second number must reach
// the end and both must be above 0, which also rules out a division by zero.
double readAspect(const std::string& text) {
    const std::size_t separator = text.find_first_of(":/x");
    char* end = nullptr;
    const double first = std::strtod(text.c_str(), &end);
    if (separator == std::string::npos) return *end == '\0' && first > 0 ? first : 0;
    const double second = std::strtod(text.c_str() + separator + 1, &end);
    return first > 0 && second > 0 && *end == '\0' ? first / second : 0;
}

// For 720x576 at 16:9 without a forced aspect, "crop=704:576,scale=320:-2" becomes
// "crop=704:576:8:0,scale=320:184,setsar=1": the crop leaves 1.7383, and 320 / 1.7383 is 184.09.
std::optional<VideoFilterChain> translateVideoFilters(const std::string& chain, Picture input,
                                                      double forcedAspect, std::string& error) {
    Translation translation(input, forcedAspect);
    for (const std::string& filter : split(chain, ',')) {
        if (filter.empty()) continue;
        // Only the first "=" divides name from arguments, so later ones stay in the arguments.
        const std::size_t equals = filter.find('=');
        const std::string name = filter.substr(0, equals);
        const std::string arguments = equals == std::string::npos ? std::string() : filter.substr(equals + 1);
        if (!translation.apply(name, arguments, error)) return std::nullopt;
    }
    return translation.result();
}

}  // namespace qvvideocore
