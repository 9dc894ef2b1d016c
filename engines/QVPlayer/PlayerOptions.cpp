/*
 * Turns the argument list into a PlayerOptions in one pass, left to right. An argument is looked
 * up as a flag, then as an option whose value is the next argument; what is left is refused or
 * taken as the input. The readers write straight into the options and put the reason for a refusal
 * in the shared error string, so a failed parse can leave the options partly filled. Rules that
 * tie several options together are checked after the pass, which lets them come in any order.
 */
#include "PlayerOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace qvplayer {

namespace {

// The whole text must be a number: strtod stops at the first character it cannot use, so "12x"
// leaves end on the x and fails, while "inf" and "nan" fail the finite test.
bool readNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// Goes through the floating-point reader, so "2.0" and "1e3" count as integers (2 and 1000) while
// "2.5" does not. The limit of 1e9 keeps the cast inside the range of a 32-bit int.
bool readInteger(const std::string& text, int& value) {
    double number = 0;
    if (!readNumber(text, number) || number != std::floor(number) || std::fabs(number) > 1e9) return false;
    value = int(number);
    return true;
}

// Keeps empty pieces, so the result has at least one element and parts[0] is valid even for an
// empty text. For the last piece the search gives npos, and substr cuts the oversized count at the
// end of the text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        pieces.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return pieces;
        from = at + 1;
    }
}

bool readVideoOutput(const std::string& value, PlayerOptions& options, std::string& error) {
    const std::vector<std::string> parts = split(value, ':');
    if (parts[0] == "null") return true;
    if (parts[0] != "corevideo") {
        error = "Unknown video output \"" + parts[0] + "\".";
        return false;
    }
    // The name may hold ':' itself, so it is the rest of the value after "buffer_name=".
    const std::size_t at = value.find("buffer_name=");
    if (at == std::string::npos) {
        error = "The video output needs a buffer_name.";
        return false;
    }
    // 12 is the length of "buffer_name=". From corevideo:buffer_name="A:B" this takes "A:B" with
    // its quotes, and the pair is then stripped; a lone quote stays part of the name.
    std::string name = value.substr(at + 12);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) {
        error = "The video output's buffer_name is empty.";
        return false;
    }
    options.handoverName = name;
    return true;
}

// Filters add up over repeated -vf options, since no branch clears what an earlier one set; a
// later scale replaces an earlier one. Empty entries, as after a trailing comma, are passed over.
bool readVideoFilters(const std::string& value, PlayerOptions& options, std::string& error) {
    for (const std::string& filter : split(value, ',')) {
        if (filter == "screenshot") {
            options.screenshots = true;
        } else if (filter == "yadif" || filter.rfind("yadif=", 0) == 0) {
            options.deinterlace = true;
        } else if (filter.rfind("scale=", 0) == 0) {
            const std::vector<std::string> size = split(filter.substr(6), ':');
            int width = 0, height = 0;
            if (size.size() != 2 || !readInteger(size[0], width) || !readInteger(size[1], height) || width < 2 ||
                height < 2 || width > 16384 || height > 16384) {
                error = "Bad scale \"" + filter + "\": it needs a width and a height of 2 to 16384.";
                return false;
            }
            // 4:2:2 frames pair their pixels: an odd width becomes the next even one.
            options.scaleWidth = width + (width & 1);
            options.scaleHeight = height;
        } else if (!filter.empty()) {
            error = "Unknown video filter \"" + filter + "\".";
            return false;
        }
    }
    return true;
}

bool readInput(const std::string& value, PlayerOptions& options, std::string& error) {
    if (!options.input.empty()) {
        error = "Two inputs: \"" + options.input + "\" and \"" + value + "\".";
        return false;
    }
    for (const char* scheme : {"dvdnav://", "dvd://"}) {
        const std::string prefix = scheme;
        if (value.rfind(prefix, 0) != 0) continue;
        const std::string title = value.substr(prefix.size());
        if (title.empty()) {
            options.dvdTitle = 1;
        } else if (!readInteger(title, options.dvdTitle) || options.dvdTitle < 1 || options.dvdTitle > 99) {
            error = "Bad DVD title \"" + value + "\".";
            return false;
        }
    }
    options.input = value;
    return true;
}

}  // namespace

bool parsePlayerOptions(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error) {
    using Reader = std::function<bool(const std::string&)>;
    // Numbers out of range are pulled to the nearest limit, so a volume of 150 becomes 100,
    // whereas the integer reader below refuses a value under its minimum. Both hold references to
    // the field and to error, so they must not outlive this call.
    auto number = [&](double& field, double low, double high, const char* what) {
        return Reader([&field, low, high, what, &error](const std::string& value) {
            double read = 0;
            if (!readNumber(value, read)) {
                error = std::string("Bad ") + what + " \"" + value + "\".";
                return false;
            }
            field = std::clamp(read, low, high);
            return true;
        });
    };
    auto integer = [&](int& field, int low, const char* what) {
        return Reader([&field, low, what, &error](const std::string& value) {
            int read = 0;
            if (!readInteger(value, read) || read < low) {
                error = std::string("Bad ") + what + " \"" + value + "\".";
                return false;
            }
            field = read;
            return true;
        });
    };
    auto ignored = Reader([](const std::string&) { return true; });
    const std::map<std::string, Reader> valued = {
        {"-dvd-device", [&](const std::string& value) { options.dvdDevice = value; return !value.empty(); }},
        {"-vo", [&](const std::string& value) { return readVideoOutput(value, options, error); }},
        {"-vf", [&](const std::string& value) { return readVideoFilters(value, options, error); }},
        {"-ao", ignored},
        {"-osdlevel", ignored},
        {"-volume", number(options.volume, 0, 100, "volume")},
        {"-ss", number(options.startSeconds, 0, 1e9, "start position")},
        {"-loop", integer(options.loop, 0, "loop count")},
        {"-dumpfile", [&](const std::string& value) { options.dumpFile = value; return !value.empty(); }},
        {"-endpos", number(options.dumpSeconds, 0, 1e9, "dump length")},
        {"-cache", integer(options.cacheKB, 0, "cache size")},
        {"-aid", [&](const std::string& value) {
             int id = 0;
             // The field is optional, so a local takes the number first and audioId stays as it
             // was unless a valid id was read.
             if (!integer(id, 0, "audio id")(value)) return false;
             options.audioId = id;
             return true;
         }},
    };
    const std::map<std::string, bool*> flags = {
        {"-identify", &options.identify}, {"-slave", &options.slave}, {"-nosound", &options.noSound},
        {"-dumpstream", &options.dumpStream}};

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-nosub") continue;
        if (auto flag = flags.find(argument); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        if (auto option = valued.find(argument); option != valued.end()) {
            if (i + 1 >= arguments.size()) {
                error = "The option " + argument + " needs a value.";
                return false;
            }
            // The value is taken whatever it looks like: "-ss -5" reads -5 as the position,
            // clamped to 0, and not as an option.
            if (!option->second(arguments[++i])) {
                if (error.empty()) error = "Bad value for " + argument + ".";
                return false;
            }
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            error = "Unknown option " + argument + ".";
            return false;
        }
        if (!readInput(argument, options, error)) return false;
    }
    if (options.input.empty()) {
        error = "Nothing to play: no input was given.";
        return false;
    }
    // The title is above 0 only once a DVD address was read, so -dvd-device without one is
    // accepted.
    if (options.dvdTitle > 0 && options.dvdDevice.empty()) {
        error = "A DVD title needs -dvd-device.";
        return false;
    }
    if (options.dumpStream && (options.dvdTitle == 0 || options.dumpFile.empty())) {
        error = "A stream dump needs a DVD title and -dumpfile.";
        return false;
    }
    return true;
}

}  // namespace qvplayer
