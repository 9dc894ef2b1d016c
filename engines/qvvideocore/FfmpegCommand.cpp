#include "FfmpegCommand.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "CodecOptions.h"
#include "ReaderProtocol.h"
#include "VideoFilters.h"
#include "shared/subtitlePage/SubtitlePagePlace.h"

namespace qvvideocore {

namespace {

void add(std::vector<std::string>& arguments, const std::string& option, const std::string& value) {
    arguments.push_back(option);
    arguments.push_back(value);
}

// A value inside a filter's options, inside a filter graph: both levels escaped.
std::string filterValue(const std::string& text) {
    std::string option;
    for (char c : text) {
        if (c == '\\' || c == '\'' || c == ':') option += '\\';
        option += c;
    }
    std::string graph;
    for (char c : option) {
        if (c == '\\' || c == '\'' || c == '[' || c == ']' || c == ',' || c == ';') graph += '\\';
        graph += c;
    }
    return graph;
}

std::optional<std::string> audioFilters(const DiscJob& job, const std::string& extra, std::string& error) {
    std::string chain;
    auto append = [&chain](const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; };
    std::stringstream stream(job.audioFilters);
    std::string filter;
    while (std::getline(stream, filter, ',')) {
        const std::size_t equals = filter.find('=');
        const std::string name = filter.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : filter.substr(equals + 1);
        if (name.empty() || name == "volnorm") {
            // The builders write it for a volume of 100 %, which leaves the sound as it is.
        } else if (name == "volume") {
            // The builders' level is volume / 20, so a fifth of it is the factor: 50 % halves
            // the sound, 200 % doubles it.
            append(fmt::format("volume={:.4f}", std::strtod(value.c_str(), nullptr) / 5.0));
        } else if (name == "lavcresample") {
            append("aresample=" + value);
        } else {
            error = "The audio filter " + name + " is unknown.";
            return std::nullopt;
        }
    }
    if (!extra.empty()) append(extra);
    return chain;
}

std::string subtitleFileFilter(const DiscJob& job) {
    std::string filter = "subtitles=filename=" + filterValue(job.subtitleFile);
    if (!job.subtitleCodePage.empty()) filter += ":charenc=" + filterValue(job.subtitleCodePage);
    const std::size_t slash = job.fontPath.find_last_of('/');
    if (slash != std::string::npos) filter += ":fontsdir=" + filterValue(job.fontPath.substr(0, slash));
    // "-subpos" counts from the top; the renderer's margin from the bottom of its 288 lines.
    const int margin = std::clamp(100 - job.subtitleHeight, 0, 100) * 288 / 100;
    return filter + ":force_style=" + filterValue(fmt::format("MarginV={}", margin));
}

const iforead::TitleAudio* chosenAudio(const DiscJob& job, const iforead::TitlePlayback& title,
                                       std::string& error) {
    if (job.noSound || title.audio.empty()) return nullptr;
    const auto position = static_cast<std::size_t>(job.audioPosition);
    if (job.audioPosition < 0 || position >= title.audio.size()) {
        error = fmt::format("The title has no audio track {} (it has {}).", job.audioPosition + 1,
                            title.audio.size());
        return nullptr;
    }
    // A sound the title set lists but this title leaves out, or does not carry: it converts silent.
    return title.audio[position].streamID == 0 ? nullptr : &title.audio[position];
}

// The aspect the output's frame is shown at, as "-aspect" below gives it: the frame's own when the
// picture was padded into it, else the one asked for, else the picture's.
double shownAspect(const DiscJob& job, const VideoFilterChain& chain) {
    const double asked = readAspect(job.aspect);
    if (chain.framed || asked <= 0) return chain.picture.displayAspect;
    return chain.quarterTurned ? 1.0 / asked : asked;
}

// The subpicture laid over the picture the title's filters leave, as a player shows it: its page
// covers the title's frame, and is neither turned nor cut with the picture (shared/subtitlePage).
std::string subpicturePage(const iforead::TitleSubpicture& subpicture, const iforead::TitlePlayback& title,
                           const VideoFilterChain& chain, double frameShownAt) {
    const Picture& frame = chain.picture;
    const double pixelAspect = frame.width > 0 ? frameShownAt * frame.height / frame.width : 1;
    const FrameArea page = placeSubtitlePage(title.displayAspect, chain.pictureArea, pixelAspect);
    return fmt::format("[0:i:{:#x}]scale={}:{}[page];[picture][page]overlay={}:{}:eof_action=pass",
                       subpicture.streamID, page.width, page.height, page.x, page.y);
}

}  // namespace

std::string paletteText(const iforead::TitlePlayback& title) {
    std::string text;
    for (std::uint32_t colour : title.palette) {
        const double y = (colour >> 16) & 0xff, cr = ((colour >> 8) & 0xff) - 128.0,
                     cb = (colour & 0xff) - 128.0;
        auto channel = [](double value) {
            return static_cast<int>(std::clamp(std::lround(value), 0L, 255L));
        };
        const int r = channel(y + 1.402 * cr), g = channel(y - 0.344136 * cb - 0.714136 * cr),
                  b = channel(y + 1.772 * cb);
        text += fmt::format("{}{:02x}{:02x}{:02x}", text.empty() ? "" : ",", r, g, b);
    }
    return text;
}

int demuxerAudioID(int dvdStreamID) {
    // MPEG audio travels in its own PES stream ids (0x1C0 on); the rest in private stream 1.
    return dvdStreamID >= 0xC0 && dvdStreamID <= 0xDF ? dvdStreamID + 0x100 : dvdStreamID;
}

std::string threeLetterLanguage(const std::string& code) {
    static const std::map<std::string, std::string> codes = {
        {"en", "eng"}, {"fr", "fre"}, {"de", "ger"}, {"es", "spa"}, {"it", "ita"}, {"nl", "dut"},
        {"pt", "por"}, {"ru", "rus"}, {"ja", "jpn"}, {"zh", "chi"}, {"ko", "kor"}, {"sv", "swe"},
        {"da", "dan"}, {"fi", "fin"}, {"no", "nor"}, {"pl", "pol"}, {"cs", "cze"}, {"hu", "hun"},
        {"el", "gre"}, {"tr", "tur"}, {"he", "heb"}, {"ar", "ara"}, {"hi", "hin"}, {"th", "tha"}};
    const auto found = codes.find(code);
    return found == codes.end() ? code : found->second;
}

std::optional<Command> buildCommand(const DiscJob& job, const CommandInput& input, std::string& error) {
    const iforead::TitlePlayback* title = input.title;
    const iforead::TitleAudio* audio = title ? chosenAudio(job, *title, error) : nullptr;
    if (!error.empty()) return std::nullopt;
    const iforead::TitleSubpicture* subpicture = nullptr;
    if (title && job.subtitlePosition >= 0) {
        const auto position = static_cast<std::size_t>(job.subtitlePosition);
        if (position >= title->subpictures.size() || title->subpictures[position].streamID == 0) {
            error = fmt::format("The title has no subtitle track {} (it has {}).", job.subtitlePosition + 1,
                                title->subpictures.size());
            return std::nullopt;
        }
        subpicture = &title->subpictures[position];
    }
    auto video = videoEncoder(job, input.safeMode, error);
    if (!video) return std::nullopt;
    auto sound = audioEncoder(job, audio ? audio->format : -1, error);
    if (!sound) return std::nullopt;
    auto muxer = outputMuxer(job, error);
    if (!muxer) return std::nullopt;

    Command command;
    auto& out = command.arguments;
    out = {"-hide_banner", "-nostats", "-y", "-abort_on", "empty_output", "-progress", "pipe:3"};
    if (title) {
        // Streams of a DVD may first show up some way into the title.
        add(out, "-analyzeduration", "60000000");
        add(out, "-probesize", std::to_string(kProbedBytes));
        if (input.safeMode) add(out, "-fflags", "+genpts");
        if (subpicture) {
            add(out, "-palette:s", paletteText(*title));
            if (job.forcedSubtitlesOnly) add(out, "-forced_subs_only:s", "1");
        }
    } else {
        add(out, "-f", "concat");
        add(out, "-safe", "0");
    }
    add(out, "-i", input.path);
    // A title of a merge writes its sound apart (JoinedSound.h); its join takes those sounds.
    const bool titleSoundApart = title && job.joinedSound;
    const bool joinsTitleSounds = !title && job.joinedSound && !input.joinedSounds.empty();
    const bool soundOfItsOwn = !title && !job.joinedSound && !input.soundPath.empty();
    if (soundOfItsOwn) {
        add(out, "-f", "concat");
        add(out, "-safe", "0");
        add(out, "-i", input.soundPath);
    }
    if (joinsTitleSounds) {
        if (sound->copies) {
            error = "The sound of joined titles must be encoded; it cannot be copied.";
            return std::nullopt;
        }
        for (auto& argument : joinedSoundInputs(input.joinedSounds)) out.push_back(std::move(argument));
        add(out, "-filter_complex", joinedSoundGraph(input.joinedSounds, 1));
    }

    const bool filtersVideo = !video->copies && !video->drops;
    // Each picture at the title's time of it: "-r" alone, where it drops frames, shows every
    // picture two frames late against its sound.
    const std::string rateStep = job.frameRate.empty() ? "" : "fps=" + job.frameRate;
    std::optional<std::string> frameAspect;  // of a picture padded into its frame or turned
    if (filtersVideo && title) {
        const Picture picture{title->width, title->height, title->displayAspect};
        auto chain = translateVideoFilters(job.videoFilters, picture, readAspect(job.aspect), error);
        if (!chain) return std::nullopt;
        if (chain->framed)
            frameAspect = aspectOption(chain->picture);
        else if (chain->quarterTurned && readAspect(job.aspect) > 0)
            frameAspect = fmt::format("{:.6f}", shownAspect(job, *chain));
        std::string filters = chain->filters;
        if (!job.subtitleFile.empty()) filters += (filters.empty() ? "" : ",") + subtitleFileFilter(job);
        std::string graph = "[0:v:0]" + (filters.empty() ? "null" : filters);
        if (subpicture)
            graph += "[picture];" + subpicturePage(*subpicture, *title, *chain, shownAspect(job, *chain));
        if (!rateStep.empty()) graph += "," + rateStep;
        add(out, "-filter_complex", graph + "[video]");
        add(out, "-map", "[video]");
    } else if (!video->drops) {
        add(out, "-map", title ? "0:v:0" : "0:v?");
        std::string filters;
        if (filtersVideo && !job.videoFilters.empty()) {
            const Picture unknown{0, 0, 0};
            auto chain = translateVideoFilters(job.videoFilters, unknown, 0, error);
            if (!chain) return std::nullopt;
            filters = chain->filters;
        }
        if (filtersVideo && !rateStep.empty()) filters += (filters.empty() ? "" : ",") + rateStep;
        if (!filters.empty()) add(out, "-vf", filters);
    }
    const std::string soundMap = audio ? fmt::format("0:i:{:#x}", demuxerAudioID(audio->streamID)) : "";
    // The sound that goes into the output itself.
    const bool mapsSound = !sound->drops && !titleSoundApart && (title ? audio != nullptr
                                                                       : !job.joinedSound || joinsTitleSounds);
    if (mapsSound) {
        add(out, "-map",
            audio              ? soundMap
            : joinsTitleSounds ? "[sound]"
            : soundOfItsOwn    ? "1:a?"
                               : "0:a?");
        if (audio && !audio->language.empty())
            add(out, "-metadata:s:a:0", "language=" + threeLetterLanguage(audio->language));
    }
    for (auto& argument : video->arguments) out.push_back(argument);
    if (filtersVideo) {
        if (!job.frameRate.empty()) add(out, "-r", job.frameRate);
        if (frameAspect) {
            if (!frameAspect->empty()) add(out, "-aspect", *frameAspect);
        } else if (readAspect(job.aspect) > 0) {
            add(out, "-aspect", job.aspect.find('x') == std::string::npos ? job.aspect : std::string());
        }
    }
    // The title's sound starts where its first frame is laid: at the output's start.
    if (titleSoundApart && !video->drops && !video->copies) add(out, "-fps_mode", "cfr");
    for (auto& argument : mapsSound ? sound->arguments : std::vector<std::string>{"-an"})
        out.push_back(argument);
    std::string soundFilters;
    if (!sound->drops && !sound->copies && (audio || !title)) {
        auto filters = audioFilters(job, sound->extraAudioFilter, error);
        if (!filters) return std::nullopt;
        soundFilters = *filters;
    }
    if (mapsSound && !sound->copies) {
        if (!job.sampleRate.empty()) add(out, "-ar", job.sampleRate);
        if (!job.channels.empty()) add(out, "-ac", job.channels);
        if (!soundFilters.empty()) add(out, "-af", soundFilters);
    }
    // An encoder's lead-in stamped before the start would move the pictures of an AVI file, which
    // counts frames, by whole frames: a title's, and the copied ones of a join.
    const bool encodesTitleSound = title && mapsSound && !sound->copies;
    if ((joinsTitleSounds || encodesTitleSound) && *muxer == "avi")
        add(out, "-avoid_negative_ts", "disabled");
    if (const auto pass = job.lavcOptions.value("vpass");
        pass && video->arguments.size() > 0 && !video->copies) {
        add(out, "-pass", *pass);
        if (!job.passLogFile.empty()) add(out, "-passlogfile", job.passLogFile);
    }
    for (auto& argument : tagMetadata(job.tags)) out.push_back(std::move(argument));
    add(out, "-map_chapters", "-1");

    std::vector<std::string> trims;
    const double skipped = std::min(input.skippedSeconds, job.start);
    if (job.start - skipped > 0.001) add(trims, "-ss", fmt::format("{:.3f}", job.start - skipped));
    const double length = job.length > 0 ? job.length : input.runLength;
    if (length > 0) add(trims, "-t", fmt::format("{:.3f}", length));
    out.insert(out.end(), trims.begin(), trims.end());
    command.videoLength = length > 0 ? length : title ? std::max(0.0, title->seconds - job.start) : 0;
    add(out, "-f", *muxer);
    out.push_back(input.outputPath);
    // The first of two passes writes no file at all.
    if (titleSoundApart && audio && !sound->drops && job.output != "/dev/null") {
        for (auto& argument : titleSoundOutput(soundMap, job.sampleRate, job.channels, soundFilters, trims,
                                               joinedSoundPath(job.output)))
            out.push_back(std::move(argument));
    }
    return command;
}

std::vector<std::string> tagMetadata(const std::vector<std::pair<std::string, std::string>>& tags) {
    static const std::map<std::string, std::string> names = {
        {"name", "title"},          {"artist", "artist"},   {"genre", "genre"},
        {"copyright", "copyright"}, {"comment", "comment"}, {"subject", "description"}};
    std::vector<std::string> out;
    for (const auto& [key, value] : tags) {
        const auto found = names.find(key);
        const bool blank = value.find_first_not_of(' ') == std::string::npos;
        if (found != names.end() && !blank) add(out, "-metadata", found->second + "=" + value);
    }
    return out;
}

}  // namespace qvvideocore
