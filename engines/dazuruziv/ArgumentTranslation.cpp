#include "ArgumentTranslation.h"

#include <set>
#include <string_view>

namespace dazuruziv {

namespace {

// ffmpeg options that take no value; every other option consumes the argument after it, so a
// value such as "title=-d" or "-1" is never mistaken for an option.
const std::set<std::string_view>& optionsWithoutValue() {
    // clang-format off
    static const std::set<std::string_view> names = {
        "d", "y", "n", "an", "vn", "sn", "dn", "re", "shortest", "copyts", "start_at_zero", "xerror", "stats",
        "nostats", "stdin", "nostdin", "hide_banner", "report", "benchmark", "benchmark_all", "dump", "hex",
        "debug_ts", "psnr", "vstats", "qphist", "bitexact", "copyinkf", "copypriorss", "intra",
        "accurate_seek", "noaccurate_seek", "autorotate", "noautorotate", "autoscale", "noautoscale",
        "find_stream_info", "ignore_unknown", "copy_unknown", "recast_media", "fix_sub_duration"};
    // clang-format on
    return names;
}

bool takesNoValue(std::string_view name) {
    return optionsWithoutValue().count(name) != 0;
}

bool isOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// "-c:a" has the base name "c" and the stream specifier ":a".
std::string_view baseName(std::string_view option) {
    option.remove_prefix(1);
    return option.substr(0, option.find(':'));
}

std::string_view specifier(std::string_view option) {
    std::size_t colon = option.find(':');
    return colon == std::string_view::npos ? std::string_view() : option.substr(colon);
}

// "+mv4+aic" -> {"+mv4", "+aic"}; a sign starts a new flag.
std::vector<std::string> splitFlags(const std::string& value) {
    std::vector<std::string> flags;
    for (char c : value) {
        if (flags.empty() || c == '+' || c == '-') flags.emplace_back();
        flags.back() += c;
    }
    return flags;
}

bool isFlag(const std::string& token, std::string_view name) {
    std::string_view bare = token;
    if (!bare.empty() && (bare[0] == '+' || bare[0] == '-')) bare.remove_prefix(1);
    return bare == name;
}

// The "mv0" flag moved from the general "-flags" to the MPEG encoders' "-mpv_flags"; ffmpeg
// 5.1 refuses the whole run when it meets it in the old place.
void appendFlags(std::vector<std::string>& out, const std::string& option, const std::string& value) {
    std::string general, mpegVideo;
    for (const std::string& token : splitFlags(value)) (isFlag(token, "mv0") ? mpegVideo : general) += token;
    if (!general.empty()) {
        out.push_back(option);
        out.push_back(general);
    }
    if (!mpegVideo.empty()) {
        out.push_back("-mpv_flags" + std::string(specifier(option)));
        out.push_back(mpegVideo);
    }
}

bool isCodecOption(std::string_view base) {
    return base == "c" || base == "codec" || base == "acodec";
}

// AAC encoders that Debian's ffmpeg does not have; the built-in encoder takes their place.
bool isMissingAacEncoder(const std::string& value) {
    return value == "libfaac" || value == "libfdk_aac" || value == "libvo_aacenc";
}

}  // namespace

std::vector<std::string> translateArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> out;
    out.reserve(arguments.size() + 2);
    // Per-file state: a "-f concat" waiting for its "-i", and whether "-safe" was given with it.
    bool concatInput = false;
    bool safeGiven = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!isOption(argument)) {
            out.push_back(argument);  // an output file ends the options that belong to it
            concatInput = safeGiven = false;
            continue;
        }
        std::string_view base = baseName(argument);
        if (takesNoValue(base)) {
            // "-d" is private to the engine's vectors and means nothing to ffmpeg.
            if (base != "d") out.push_back(argument);
            continue;
        }
        if (i + 1 == arguments.size()) {
            out.push_back(argument);  // a missing value is ffmpeg's to report
            break;
        }
        const std::string& value = arguments[++i];

        if (base == "i") {
            // Join lists name absolute paths, which ffmpeg's concat reader refuses unless unsafe
            // names are allowed.
            if (concatInput && !safeGiven) {
                out.push_back("-safe");
                out.push_back("0");
            }
            concatInput = safeGiven = false;
            out.push_back(argument);
            out.push_back(value);
            continue;
        }
        if (base == "f") concatInput = value == "concat";
        if (base == "safe") safeGiven = true;

        if (base == "flags") {
            appendFlags(out, argument, value);
        } else if (base == "me_method" && value == "full") {
            out.push_back(argument);
            out.push_back("esa");  // the H.264 encoder's name for exhaustive search
        } else if (base == "rc_lookahead") {
            // The old spelling is taken by another encoder's option and would be ignored.
            out.push_back("-rc-lookahead" + std::string(specifier(argument)));
            out.push_back(value);
        } else if (isCodecOption(base) && isMissingAacEncoder(value)) {
            out.push_back(argument);
            out.push_back("aac");
        } else {
            out.push_back(argument);
            out.push_back(value);
        }
    }
    return out;
}

}  // namespace dazuruziv
