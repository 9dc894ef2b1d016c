/*
 * Turns an argument vector into a job, and the job with the facts of its title into the arguments
 * of one ffmpeg run. A job from parseMKVJob goes to planRun, which settles the first cell and the
 * length; chapterMetadata and buildMKVCommand then work from that same run. planRun leaves the
 * run's three paths empty, so they have to be filled in before buildMKVCommand reads them. No
 * state is kept between calls, and a refusal comes back as nullopt with a sentence in error.
 */
#include "MKVJob.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "DiscArguments.h"
#include "FfmpegCommand.h"
#include "ReaderProtocol.h"

namespace zerada2vuz {

namespace {

constexpr int kLPCM = 4;  // the information files' code of linear PCM sound

// Option and value stay separate elements, so a value with spaces or quotes remains one argument.
void add(std::vector<std::string>& arguments, const std::string& option, const std::string& value) {
    arguments.push_back(option);
    arguments.push_back(value);
}

template <typename Number>
bool readNumber(const std::string& text, Number& number) {
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Reading must end at the last character: "12" passes, while "12x", " 12" and an empty text
    // fail.
    return failure == std::errc() && end == text.data() + text.size();
}

std::optional<std::vector<int>> readTrackList(const std::string& text) {
    std::vector<int> tracks;
    std::stringstream stream(text);
    // "1,,2" fails on its empty item, but a comma at the very end yields no further item, so
    // "1,2," reads as 1 and 2.
    for (std::string item; std::getline(stream, item, ',');) {
        int track = 0;
        if (!readNumber(item, track) || track < 1) return std::nullopt;
        tracks.push_back(track);
    }
    if (tracks.empty()) return std::nullopt;
    return tracks;
}

std::string languageTag(const std::string& language) {
    // "und" is the ISO 639-2 code of an undetermined language.
    return "language=" + (language.empty() ? std::string("und") : qvvideocore::threeLetterLanguage(language));
}

}  // namespace

std::optional<MKVJob> parseMKVJob(const std::vector<std::string>& arguments, std::string& error) {
    MKVJob job;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // The one option without a value, so it must be handled before the check that a value
        // follows.
        if (option == "-m") {
            job.chapters = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "The option " + option + " has no value.";
            return std::nullopt;
        }
        // Steps over the value, so a value that begins with a dash is not taken for the next
        // option.
        const std::string& value = arguments[++i];
        bool read = true;
        if (option == "-i") {
            job.source = value;
        } else if (option == "-o") {
            job.output = value;
        } else if (option == "-t") {
            read = readNumber(value, job.title) && job.title >= 1;
        } else if (option == "-b") {
            read = readNumber(value, job.videoKbps) && job.videoKbps > 0;
        } else if (option == "--start") {
            read = readNumber(value, job.start) && job.start >= 0;
        } else if (option == "-info") {
            job.tags = qvvideocore::parseInfoTags(value);
        } else if (option == "-a" || option == "-s") {
            auto tracks = readTrackList(value);
            read = tracks.has_value();
            // A repeated option replaces the earlier list instead of adding to it.
            if (read) (option == "-a" ? job.audio : job.subtitles) = std::move(*tracks);
        } else if (option == "-f" || option == "-e" || option == "-E") {
            // The engine makes Matroska with MPEG-4 video and the sound copied, and nothing else.
            const char* made = option == "-f" ? "mkv" : option == "-e" ? "ffmpeg4" : "copy:aac";
            if (value != made) {
                error = "The value " + value + " of " + option + " is not one the engine makes.";
                return std::nullopt;
            }
        } else {
            error = "The option " + option + " is unknown.";
            return std::nullopt;
        }
        if (!read) {
            error = "The value " + value + " of " + option + " cannot be used.";
            return std::nullopt;
        }
    }
    // Zero and empty stand for "not given", as -t and -b refuse values below 1. Tracks, start,
    // chapters and tags may be left out.
    if (job.source.empty() || job.output.empty() || job.title == 0 || job.videoKbps == 0) {
        error = "The vector lacks the source, the output, the title or the video bitrate.";
        return std::nullopt;
    }
    return job;
}

// With cells of 10, 20 and 30 seconds and a start of 35, the first two cells are passed over:
// firstCell is 2 and skippedSeconds 30. buildMKVCommand has ffmpeg drop the remaining 5 seconds.
// The last cell is kept however late the start is.
MKVRun planRun(const MKVJob& job, const iforead::TitlePlayback& title, int runLength) {
    MKVRun run;
    // Whole cells before the start need not be read at all.
    while (run.firstCell + 1 < title.cells.size() &&
           run.skippedSeconds + title.cells[run.firstCell].seconds <= job.start)
        run.skippedSeconds += title.cells[run.firstCell++].seconds;
    // A start beyond the title's end gives 0, not a negative length.
    run.seconds = std::max(0.0, title.seconds - job.start);
    if (runLength > 0) run.seconds = std::min(run.seconds, static_cast<double>(runLength));
    return run;
}

std::string chapterMetadata(const iforead::TitlePlayback& title, const MKVJob& job, const MKVRun& run) {
    // The run opens with a chapter of its own even when it starts in the middle of one. A chapter
    // exactly at the start shifts to 0 and is left out below, so it is not listed twice.
    std::vector<double> starts{0};
    double at = 0;
    for (const iforead::TitleCell& cell : title.cells) {
        const double shifted = at - job.start;
        if (cell.startsChapter && shifted > 0 && shifted < run.seconds) starts.push_back(shifted);
        // Cells that start no chapter still take up time.
        at += cell.seconds;
    }
    std::string text = ";FFMETADATA1\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Each chapter ends where the next begins, the last with the run. Chapters at 0, 10 and 30
        // seconds, a start of 15 and a run of 40 give 0 to 15000 and 15000 to 40000 milliseconds,
        // numbered 1 and 2.
        const double end = i + 1 < starts.size() ? starts[i + 1] : run.seconds;
        text += fmt::format("[CHAPTER]\nTIMEBASE=1/1000\nSTART={}\nEND={}\ntitle=Chapter {}\n",
                            std::llround(starts[i] * 1000), std::llround(end * 1000), i + 1);
    }
    return text;
}

std::optional<std::vector<std::string>> buildMKVCommand(const MKVJob& job,
                                                        const iforead::TitlePlayback& title,
                                                        const MKVRun& run, std::string& error) {
    // A track the title set lists but this title does not play has nothing to copy.
    std::vector<const iforead::TitleSubpicture*> subpictures;
    for (const int track : job.subtitles) {
        // Track 1 is position 0. A track of 0 would wrap to a huge position and be refused by the
        // same test.
        const auto position = static_cast<std::size_t>(track - 1);
        if (position >= title.subpictures.size()) {
            error = fmt::format("The title has no subtitle track {} (it has {}).", track,
                                title.subpictures.size());
            return std::nullopt;
        }
        if (title.subpictures[position].streamID != 0) subpictures.push_back(&title.subpictures[position]);
    }
    // The order matters to ffmpeg: options apply to the next input or output named after them.
    // Progress goes to file descriptor 3, which whoever starts ffmpeg must have opened.
    std::vector<std::string> out = {"-hide_banner", "-nostats",  "-y",    "-abort_on",
                                    "empty_output", "-progress", "pipe:3"};
    // Streams of a DVD may first show up some way into the title.
    add(out, "-analyzeduration", "60000000");
    // Probing ends at whichever limit is reached first, so the byte limit has to suit the 60
    // seconds (in microseconds) above.
    add(out, "-probesize", std::to_string(qvvideocore::kProbedBytes));
    const std::string palette = qvvideocore::paletteText(title);
    if (!subpictures.empty()) {
        // The subpictures are drawn anew in the title's colours on a frame of its picture's size.
        add(out, "-palette:s", palette);
        add(out, "-canvas_size", fmt::format("{}x{}", title.width, title.height));
    }
    add(out, "-i", run.pipe);
    // This becomes input 1, the number -map_chapters uses below; the packs are input 0.
    if (!run.chapterFile.empty()) {
        add(out, "-f", "ffmetadata");
        add(out, "-i", run.chapterFile);
    }
    // Standing after the inputs, -ss makes ffmpeg read and discard up to this point, which also
    // works on a pipe that cannot seek.
    if (const double skip = job.start - run.skippedSeconds; skip > 0)
        add(out, "-ss", fmt::format("{:.3f}", skip));
    add(out, "-map", "0:v:0");
    add(out, "-c:v", "mpeg4");
    add(out, "-b:v", fmt::format("{}k", job.videoKbps));
    // Counts the tracks really mapped, not those asked for: if the first of two has no stream, the
    // second becomes a:0.
    std::size_t k = 0;
    for (const int track : job.audio) {
        const auto position = static_cast<std::size_t>(track - 1);
        if (position >= title.audio.size()) {
            error = fmt::format("The title has no audio track {} (it has {}).", track, title.audio.size());
            return std::nullopt;
        }
        const iforead::TitleAudio& audio = title.audio[position];
        if (audio.streamID == 0) continue;
        add(out, "-map", fmt::format("0:i:{:#x}", qvvideocore::demuxerAudioID(audio.streamID)));
        // Matroska holds every sound of a DVD as it is, but its linear PCM.
        if (audio.format == kLPCM) {
            add(out, fmt::format("-c:a:{}", k), "aac");
            add(out, fmt::format("-b:a:{}", k), "256k");
        } else {
            add(out, fmt::format("-c:a:{}", k), "copy");
        }
        // The last use of k for this track, so the count advances here.
        add(out, fmt::format("-metadata:s:a:{}", k++), languageTag(audio.language));
    }
    // ffmpeg numbers subtitle streams apart from sound streams.
    k = 0;
    for (const iforead::TitleSubpicture* subpicture : subpictures) {
        // A title may declare a stream it never shows a picture of.
        add(out, "-map", fmt::format("0:i:{:#x}?", subpicture->streamID));
        add(out, fmt::format("-c:s:{}", k), "dvdsub");
        add(out, fmt::format("-metadata:s:s:{}", k++), languageTag(subpicture->language));
    }
    // Given again among the output options, this time for the subtitle encoder; the one before -i
    // serves the decoder.
    if (!subpictures.empty()) add(out, "-palette:s", palette);
    add(out, "-map_chapters", run.chapterFile.empty() ? "-1" : "1");
    // Drops the inputs' global tags, so that the job's own tags follow on a clean slate.
    add(out, "-map_metadata", "-1");
    for (auto& argument : qvvideocore::tagMetadata(job.tags)) out.push_back(std::move(argument));
    if (run.seconds > 0) add(out, "-t", fmt::format("{:.3f}", run.seconds));
    add(out, "-f", "matroska");
    // The output must come last, after the options that apply to it.
    out.push_back(run.outputPath);
    return out;
}

}  // namespace zerada2vuz
