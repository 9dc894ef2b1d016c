/*
 * Turns the encoder and container options of a parsed DiscJob into ffmpeg arguments. videoEncoder
 * and audioEncoder pick a branch by the lowercased encoder name, translate the matching OptionList
 * and hand back an EncoderChoice; outputMuxer settles the container from the output name, the
 * muxer option or both. An unknown name fills the error text and yields nullopt, while an empty
 * encoder name simply adds no codec argument. The functions share no changing state, since the
 * lookup tables are static constants, so they can be called in any order.
 */
#include "CodecOptions.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/foundation/ASCIICase.h"

namespace qvvideocore {

namespace {

// Option and value go in as two separate elements, so a value with spaces in it stays one
// argument.
void add(std::vector<std::string>& arguments, const std::string& option, const std::string& value) {
    arguments.push_back(option);
    arguments.push_back(value);
}

// x264 keys that ffmpeg takes through -x264-params under x264's own names.
const std::map<std::string, std::string>& x264Keys() {
    // The left side is the key as the option list spells it, the right side x264's name for it. A
    // key that is neither here nor read by x264Arguments is passed over without an error, so a new
    // setting needs an entry to take effect.
    static const std::map<std::string, std::string> keys = {{"bframes", "bframes"},
                                                            {"frameref", "ref"},
                                                            {"keyint", "keyint"},
                                                            {"me", "me"},
                                                            {"subq", "subme"},
                                                            {"weightp", "weightp"},
                                                            {"partitions", "partitions"},
                                                            {"trellis", "trellis"},
                                                            {"keyint_min", "min-keyint"},
                                                            {"b_pyramid", "b-pyramid"},
                                                            {"direct_pred", "direct"}};
    return keys;
}

// level=30 and level_idc=30 mean level 3.0.
std::string x264Level(const std::string& value) {
    // Numbers from ten up are split into tens and units: 41 gives 4.1 and 30 gives 3.0. A value
    // already written as 4.1 reads as 4 here, which is below ten, and passes through unchanged.
    const int number = std::atoi(value.c_str());
    if (number >= 10) return std::to_string(number / 10) + "." + std::to_string(number % 10);
    return value;
}

// Conflicting keys are settled by their last place in the list, with -1 for an absent one. In
// crf=20:bitrate=1500 the bitrate stands at 1 and crf at 0, so -b:v 1500k is written and crf is
// left out. With neither key present both are -1, the comparison fails and no rate argument is
// added.
void x264Arguments(const OptionList& options, EncoderChoice& choice) {
    auto& out = choice.arguments;
    add(out, "-c:v", "libx264");
    add(out, "-pix_fmt", "yuv420p");
    // Of a rate given twice the later one counts, as the old encoder read its list.
    if (options.lastPosition("bitrate") > options.lastPosition("crf"))
        add(out, "-b:v", bitrate(*options.value("bitrate")));
    else if (options.has("crf"))
        add(out, "-crf", *options.value("crf"));
    if (auto profile = options.value("profile")) add(out, "-profile:v", *profile);
    // Two spellings of one setting, and the later one counts, as with the rate. The strict
    // comparison also guarantees that the key exists before its value is dereferenced, because its
    // position must then be above -1.
    if (options.lastPosition("level") > options.lastPosition("level_idc"))
        add(out, "-level", x264Level(*options.value("level")));
    else if (options.has("level_idc"))
        add(out, "-level", x264Level(*options.value("level_idc")));
    if (options.has("global_header")) add(out, "-flags:v", "+global_header");
    // These settings gather in one string because -x264-params takes a single colon-separated
    // list. With frameref=3:subq=6:nocabac the result is ref=3:subme=6:cabac=0. They come out in
    // the order of the table's sorted keys, not in the order given, and a key without a value gets
    // 1, so a bare weightp becomes weightp=1.
    std::string params;
    auto param = [&params](const std::string& text) { params += (params.empty() ? "" : ":") + text; };
    for (const auto& [old, current] : x264Keys())
        if (auto value = options.value(old)) param(current + "=" + (value->empty() ? "1" : *value));
    if (options.has("nocabac")) param("cabac=0");
    if (options.has("no8x8dct")) param("8x8dct=0");
    if (options.has("chroma_me")) param("chroma-me=1");
    if (!params.empty()) add(out, "-x264-params", params);
}

// Keys must be in lower case, since the caller lowercases the name before the lookup. Several
// names lead to one encoder: h264 and x264 both give libx264, and divx gives ffmpeg's own mpeg4.
const std::map<std::string, std::string>& lavcVideoCodecs() {
    static const std::map<std::string, std::string> codecs = {{"h264", "libx264"},
                                                              {"x264", "libx264"},
                                                              {"libx264", "libx264"},
                                                              {"mpeg4", "mpeg4"},
                                                              {"xvid", "libxvid"},
                                                              {"libxvid", "libxvid"},
                                                              {"divx", "mpeg4"},
                                                              {"wmv1", "wmv1"},
                                                              {"wmv2", "wmv2"},
                                                              {"flv", "flv"},
                                                              {"h263", "h263"},
                                                              {"h263p", "h263p"},
                                                              {"mpeg1video", "mpeg1video"},
                                                              {"mpeg2video", "mpeg2video"},
                                                              {"msmpeg4", "msmpeg4"},
                                                              {"msmpeg4v2", "msmpeg4v2"}};
    return codecs;
}

// Without a vcodec key the codec is mpeg4. An unknown codec returns false before any argument is
// written, with the reason in error.
bool lavcVideoArguments(const OptionList& options, EncoderChoice& choice, std::string& error) {
    auto& out = choice.arguments;
    const std::string codec = platform::lowercaseASCII(options.value("vcodec").value_or("mpeg4"));
    const auto found = lavcVideoCodecs().find(codec);
    if (found == lavcVideoCodecs().end()) {
        error = "The video codec " + codec + " is unknown.";
        return false;
    }
    add(out, "-c:v", found->second);
    add(out, "-pix_fmt", "yuv420p");
    if (auto value = options.value("vbitrate")) add(out, "-b:v", bitrate(*value));
    if (auto value = options.value("keyint")) add(out, "-g", *value);
    if (auto value = options.value("vmax_b_frames")) add(out, "-bf", *value);
    // Unlike vbitrate, these two are kbit/s (and kbit) whatever their size.
    if (auto value = options.value("vrc_maxrate"))
        add(out, "-maxrate", std::to_string(std::atol(value->c_str())) + "k");
    // A buffer size of 20000 gives 20000k here, where bitrate() would have passed it on as 20000
    // bit/s.
    if (auto value = options.value("vrc_buf_size"))
        add(out, "-bufsize", std::to_string(std::atol(value->c_str())) + "k");
    if (auto value = options.value("mbd")) add(out, "-mbd", *value);
    if (options.has("trell")) add(out, "-trellis", "1");
    // Each global header goes to its own encoder: a transport stream keeps "aglobal" alone, and
    // MPEG-4 video there must repeat its headers in the stream to be decodable at all.
    std::string flags;
    // Both flags are joined into one -flags:v value, such as +mv4+global_header. The plus signs
    // add to the encoder's default flags instead of replacing them.
    if (options.has("v4mv")) flags += "+mv4";
    if (options.has("vglobal")) flags += "+global_header";
    if (!flags.empty()) add(out, "-flags:v", flags);
    // audioEncoder does not read this key: the audio flag travels among the video arguments, and
    // so appears when the video encoder is lavc.
    if (options.has("aglobal")) add(out, "-flags:a", "+global_header");
    if (auto value = options.value("threads")) add(out, "-threads", *value);
    return true;
}

// Matches without regard to case and answers an empty string for an unknown name, which
// audioEncoder turns into its error. Old names become ffmpeg's, so faac gives aac and mp3 gives
// libmp3lame.
std::string lavcAudioCodec(const std::string& name) {
    static const std::map<std::string, std::string> codecs = {
        {"libfaac", "aac"}, {"faac", "aac"},      {"aac", "aac"},         {"mp2", "mp2"},
        {"ac3", "ac3"},     {"ac3_fixed", "ac3"}, {"mp3", "libmp3lame"},  {"libmp3lame", "libmp3lame"},
        {"wmav1", "wmav1"}, {"wmav2", "wmav2"},   {"vorbis", "libvorbis"}};
    const auto found = codecs.find(platform::lowercaseASCII(name));
    return found == codecs.end() ? std::string() : found->second;
}

// A bit rate takes precedence over a quality: br=128:abr gives -b:a 128k -abr 1, and q is read
// when br is absent. abr has an effect together with br alone, as it needs a rate to average to.
void lameArguments(const OptionList& options, EncoderChoice& choice) {
    auto& out = choice.arguments;
    add(out, "-c:a", "libmp3lame");
    if (auto value = options.value("br")) {
        add(out, "-b:a", bitrate(*value));
        if (options.has("abr")) add(out, "-abr", "1");
    } else if (auto quality = options.value("q")) {
        add(out, "-q:a", *quality);
    }
    // vol= carries the builders' level (volume / 20): a fifth of it is the factor, so 100 % of
    // the user's volume leaves the sound as it is.
    if (auto volume = options.value("vol")) {
        // vol=5 gives a factor of 1, and no filter is set; vol=10 gives volume=2.000000. The gain
        // is a filter, not an encoder option, so it goes to extraAudioFilter and stays out of the
        // arguments.
        const double factor = std::strtod(volume->c_str(), nullptr) / 5.0;
        if (factor != 1.0) choice.extraAudioFilter = "volume=" + std::to_string(factor);
    }
}

}  // namespace

// The limit itself still counts as kbit/s: 16000 becomes 16000k, while 16001 stays 16001 and means
// bit/s. An ordinary 1500 becomes 1500k.
std::string bitrate(const std::string& value) {
    const long number = std::atol(value.c_str());
    return number > 16000 ? std::to_string(number) : std::to_string(number) + "k";
}

// A dot before the last slash belongs to a directory, so /a.b/movie has no extension and gives an
// empty string, as does a name ending in a dot. /a.b/Movie.MP4 gives mp4.
std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return platform::lowercaseASCII(path.substr(dot + 1));
}

// A nullopt result comes with error filled in. An empty encoder name is accepted and leaves the
// choice without a codec argument, though the tag and the thread limit below may still be added.
std::optional<EncoderChoice> videoEncoder(const DiscJob& job, bool safeMode, std::string& error) {
    EncoderChoice choice;
    const std::string encoder = platform::lowercaseASCII(job.videoEncoder);
    if (encoder == "copy") {
        choice.copies = true;
        add(choice.arguments, "-c:v", "copy");
    } else if (encoder == "frameno" || encoder == "null") {
        choice.drops = true;
        choice.arguments.push_back("-vn");
    } else if (encoder == "x264") {
        x264Arguments(job.x264Options, choice);
    } else if (encoder == "lavc") {
        if (!lavcVideoArguments(job.lavcOptions, choice, error)) return std::nullopt;
    } else if (encoder == "xvid") {
        add(choice.arguments, "-c:v", "libxvid");
        if (auto value = job.xvidOptions.value("bitrate")) add(choice.arguments, "-b:v", bitrate(*value));
        if (auto value = job.xvidOptions.value("threads")) add(choice.arguments, "-threads", *value);
    } else if (!encoder.empty()) {
        error = "The video encoder " + job.videoEncoder + " is unknown.";
        return std::nullopt;
    }
    // The tag and the thread limit are settings for an encoder, so a copied or dropped stream gets
    // neither.
    if (!job.fourcc.empty() && !choice.copies && !choice.drops) add(choice.arguments, "-tag:v", job.fourcc);
    // Must stay behind the encoder's own options: ffmpeg takes the later of two values for one
    // option, so this single thread overrides a threads key from the option lists.
    if (safeMode && !choice.copies && !choice.drops) add(choice.arguments, "-threads", "1");
    return choice;
}

// noSound is tested first and beats the encoder name, which is then not even checked for being
// known.
std::optional<EncoderChoice> audioEncoder(const DiscJob& job, int sourceFormat, std::string& error) {
    EncoderChoice choice;
    const std::string encoder = platform::lowercaseASCII(job.audioEncoder);
    if (job.noSound) {
        choice.drops = true;
        choice.arguments.push_back("-an");
    } else if (encoder == "copy") {
        // A raw AC-3 file holds AC-3 only: another track is encoded to it.
        if (platform::lowercaseASCII(job.muxer) == "rawaudio" && lowerExtension(job.output) == "ac3" &&
            sourceFormat > 0) {
            // Reached for a track known to be something other than AC-3. Format 0 is AC-3 already
            // and -1 is unknown, and both of these take the copy branch below.
            add(choice.arguments, "-c:a", "ac3");
        } else {
            choice.copies = true;
            add(choice.arguments, "-c:a", "copy");
        }
    } else if (encoder == "faac") {
        add(choice.arguments, "-c:a", "aac");
        if (auto value = job.faacOptions.value("br")) add(choice.arguments, "-b:a", bitrate(*value));
    } else if (encoder == "mp3lame") {
        lameArguments(job.lameOptions, choice);
    } else if (encoder == "lavc") {
        // mp2 is the codec when the list has no acodec key. The name keeps its original case here
        // so that the error shows it as it was given.
        const std::string name = job.lavcOptions.value("acodec").value_or("mp2");
        const std::string codec = lavcAudioCodec(name);
        if (codec.empty()) {
            error = "The audio codec " + name + " is unknown.";
            return std::nullopt;
        }
        add(choice.arguments, "-c:a", codec);
        if (auto value = job.lavcOptions.value("abitrate")) add(choice.arguments, "-b:a", bitrate(*value));
    } else if (!encoder.empty()) {
        error = "The audio encoder " + job.audioEncoder + " is unknown.";
        return std::nullopt;
    }
    return choice;
}

// Tries three sources in order: extensions that settle the container alone, then the muxer option,
// then the extension table at the end. With an output of a.ts, a muxer of avi is not looked at and
// the answer is mpegts.
std::optional<std::string> outputMuxer(const DiscJob& job, std::string& error) {
    const std::string extension = lowerExtension(job.output);
    // The file's name wins where the old options named another container than it promises.
    if (extension == "ts" || extension == "mts" || extension == "m2ts") return "mpegts";
    if (extension == "3gp" || extension == "3g2") return extension;
    if (extension == "mkv") return std::string("matroska");
    const std::string muxer = platform::lowercaseASCII(job.muxer);
    if (muxer == "lavf") {
        const std::string format = platform::lowercaseASCII(job.lavfOptions.value("format").value_or(""));
        static const std::map<std::string, std::string> formats = {
            {"ipod", "ipod"},     {"mov", "mov"},      {"psp", "psp"},           {"mp4", "mp4"},
            {"mpegts", "mpegts"}, {"flv", "flv"},      {"wmv", "asf"},           {"asf", "asf"},
            {"avi", "avi"},       {"mkv", "matroska"}, {"matroska", "matroska"}, {"3gp", "3gp"}};
        // An empty format matches nothing here and is no error either: it falls through to the
        // extension table, so lavf with an output of a.mp4 gives mp4.
        if (auto found = formats.find(format); found != formats.end()) return found->second;
        if (!format.empty()) {
            error = "The container format " + format + " is unknown.";
            return std::nullopt;
        }
    } else if (muxer == "avi") {
        return std::string("avi");
    } else if (muxer == "mpeg") {
        // The comparison is exact, so format=dvd in lower case selects dvd; a missing format or
        // another one gives vob.
        return std::string(job.mpegOptions.has("format") && job.mpegOptions.value("format") == "dvd" ? "dvd"
                                                                                                     : "vob");
    } else if (!muxer.empty() && muxer != "rawaudio") {
        error = "The output format " + job.muxer + " is unknown.";
        return std::nullopt;
    }
    // Serves jobs with no muxer, with rawaudio, or with lavf lacking a format. The values are
    // ffmpeg's muxer names, which often differ from the extension: aac needs adts, and m4a and m4v
    // use ipod.
    static const std::map<std::string, std::string> byExtension = {
        {"mp4", "mp4"}, {"m4v", "ipod"}, {"mov", "mov"},  {"avi", "avi"}, {"mkv", "matroska"},
        {"flv", "flv"}, {"wmv", "asf"},  {"asf", "asf"},  {"mpg", "vob"}, {"mpeg", "vob"},
        {"vob", "vob"}, {"mp3", "mp3"},  {"aac", "adts"}, {"ac3", "ac3"}, {"m4a", "ipod"},
        {"psp", "psp"}, {"wav", "wav"}};
    if (auto found = byExtension.find(extension); found != byExtension.end()) return found->second;
    error = "The container of " + job.output + " cannot be told from its name.";
    return std::nullopt;
}

}  // namespace qvvideocore
