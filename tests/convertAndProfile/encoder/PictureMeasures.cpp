/*
 * Measures media files in two ways: stream fields read from the container become numbers in
 * mediaFactsOf, and gray bytes decoded by FFmpeg are examined pixel by pixel. Raw frames carry no
 * size of their own, so pictureAspectInsideBars needs the PictureFacts of the very file its frame
 * came from, and that frame must be unturned because the rotation is applied in the arithmetic
 * afterwards. decodedToTheEnd can also produce the 8x8 frames that drawnFrameNumbers reads.
 * expectEachTitleAtItsOwnShape joins both ways, reading the facts once and decoding one frame per
 * title.
 */
#include "PictureMeasures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "EngineTestSupport.h"
#include "support/MediaStreams.h"

using dazuruziv::testing::captureOutput;

namespace encoder_test {

namespace {

// Shared by the scale filter in decodedToTheEnd and the reader in drawnFrameNumbers, whose fixed
// columns and rows hold for a side of 8 only.
constexpr int kShrunkSide = 8;

// What the command writes to its standard error; its standard output is dropped.
std::string captureErrors(const std::vector<std::string>& command) {
    // The command's first word becomes $0 and the rest "$@", so paths with spaces need no quoting.
    // The order of the redirections matters: standard error is pointed at the captured output
    // first, and only then is standard output dropped; the other way round both would be lost.
    std::vector<std::string> shell = {"sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null"};
    shell.insert(shell.end(), command.begin(), command.end());
    return captureOutput(shell);
}

// A file that cannot be opened gives an empty string, which is how decodedToTheEnd leaves the
// frames nobody asked for empty.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using Fields = vantrel::testing::MediaFields;

// ffprobe's fields of each stream, in file order, and of the container.
struct Sections {
    std::vector<Fields> streams;
    Fields format;
};

Sections probedSections(const std::string& path) {
    vantrel::testing::MediaStreams read = vantrel::testing::readMediaStreams(path);
    return {std::move(read.streams), std::move(read.format)};
}

// "64:45", "20/1"; 0 for "N/A", "0:1" and the like.
double ratio(const std::string& text) {
    // "64:45" gives about 1.42 and a plain "3.0" gives 3. "N/A" splits at its slash too, and its
    // denominator reads as 0, so it ends as 0 rather than as a division by zero.
    const std::size_t split = text.find_first_of(":/");
    if (split == std::string::npos) return std::atof(text.c_str());
    const double denominator = std::atof(text.c_str() + split + 1);
    return denominator > 0 ? std::atof(text.substr(0, split).c_str()) / denominator : 0;
}

// Expects a rotation already brought into 0 to 359, as mediaFactsOf does; -90 would not count as
// sideways here.
bool turnedSideways(int rotation) {
    return rotation == 90 || rotation == 270;
}

}  // namespace

// 720x576 with samples of 64:45 shows at 1.78, and turned by 90 degrees at 0.56.
double PictureFacts::displayAspect() const {
    const double aspect = width * sampleAspect / height;
    return turnedSideways(rotation) ? 1 / aspect : aspect;
}

MediaFacts mediaFactsOf(const std::string& path) {
    const Sections sections = probedSections(path);
    MediaFacts facts;
    auto format = sections.format.find("duration");
    facts.seconds = format == sections.format.end() ? 0 : std::atof(format->second.c_str());
    const Fields* video = nullptr;
    for (const Fields& stream : sections.streams) {
        const std::string& type = stream.count("codec_type") ? stream.at("codec_type") : std::string();
        if (type == "audio" && !facts.sound) {
            facts.sound = true;
            if (stream.count("duration")) facts.soundSeconds = std::atof(stream.at("duration").c_str());
        }
        if (type != "video") continue;
        ++facts.pictureStreams;
        if (!video) video = &stream;
    }
    // Without a picture the length and the sound found so far are still returned.
    if (!video) return facts;
    auto field = [&](const char* key) {
        auto found = video->find(key);
        return found == video->end() ? std::string() : found->second;
    };
    PictureFacts picture;
    picture.codec = field("codec_name");
    picture.width = std::atoi(field("width").c_str());
    picture.height = std::atoi(field("height").c_str());
    // An unknown sample aspect such as "0:1" comes back as 0 and is taken as square; kept as 0 it
    // would make every display aspect 0.
    const double sampleAspect = ratio(field("sample_aspect_ratio"));
    picture.sampleAspect = sampleAspect > 0 ? sampleAspect : 1;
    // The remainder of a negative number stays negative in C++, hence the second step: -90 becomes
    // 270, and 360 becomes 0.
    picture.rotation = ((std::atoi(field("rotation").c_str()) % 360) + 360) % 360;
    picture.pixelFormat = field("pix_fmt");
    picture.level = std::atoi(field("level").c_str());
    picture.framesPerSecond = ratio(field("avg_frame_rate"));
    facts.picture = picture;
    return facts;
}

std::optional<double> pictureAspectInsideBars(const std::string& frame, const PictureFacts& facts) {
    const int width = facts.width, height = facts.height;
    if (width <= 0 || height <= 0 || frame.size() < static_cast<std::size_t>(width) * height)
        return std::nullopt;
    // Bars are black (16); a picture's edge holds something brighter, blurred edges a little.
    constexpr unsigned char kAboveBars = 48;
    // The box starts inside out, so the first bright pixel sets all four edges, and a right edge
    // still at -1 means that none was found.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (static_cast<unsigned char>(frame[static_cast<std::size_t>(y) * width + x]) <= kAboveBars)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    // Both edges belong to the picture, hence the added ones: columns 80 to 559 and rows 0 to 479
    // make 480 by 480, an aspect of 1 with square samples.
    const double aspect = (right - left + 1) * facts.sampleAspect / (bottom - top + 1);
    return turnedSideways(facts.rotation) ? 1 / aspect : aspect;
}

std::string frameAt(const std::string& path, double seconds) {
    // Decoded from the start, and from the file's first instant: a seek in the input lands on a
    // picture that can start a decode, which a short clip may hold only one of.
    return captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-noautorotate", "-i", path, "-ss",
                          fmt::format("{:.3f}", seconds), "-map", "0:v:0", "-frames:v", "1", "-pix_fmt",
                          "gray", "-f", "rawvideo", "-"});
}

void expectEachTitleAtItsOwnShape(const std::string& path, const std::vector<TitleShape>& titles) {
    const MediaFacts facts = mediaFactsOf(path);
    if (!facts.picture) {
        ADD_FAILURE() << path << " has no picture";
        return;
    }
    for (const TitleShape& title : titles) {
        const std::optional<double> shown =
            pictureAspectInsideBars(frameAt(path, title.seconds), *facts.picture);
        // A missing or black frame counts as aspect 0, far outside the tolerance, so it fails
        // instead of being skipped.
        EXPECT_NEAR(shown.value_or(0), title.aspect, title.aspect * 0.02)
            << "the picture at " << title.seconds << " s in a frame of " << facts.picture->width << "x"
            << facts.picture->height << " with pixels " << facts.picture->sampleAspect << " wide";
    }
}

std::vector<int> drawnFrameNumbers(const std::string& frames) {
    // Each frame shrunk to 8x8: the left half's tens and the right half's units are read from
    // the middle rows, away from where the halves meet and from any bars.
    constexpr int kSide = kShrunkSide;
    // Digits are drawn 20 luma steps apart from 16 up: 16 is 0, 196 is 9, and a blurred 118 still
    // rounds to 5.
    auto digit = [](double luma) { return static_cast<int>(std::lround((luma - 16) / 20)); };
    std::vector<int> numbers;
    // An incomplete frame at the end is left out.
    for (std::size_t at = 0; at + kSide * kSide <= frames.size(); at += kSide * kSide) {
        // Through unsigned char, since a plain char may be signed and would turn luma above 127
        // negative.
        auto pixel = [&](int x, int y) {
            return static_cast<double>(static_cast<unsigned char>(frames[at + y * kSide + x]));
        };
        // Lumas of 56 on the left and 156 on the right read as 2 and 7, frame 27.
        const double tens = (pixel(2, 3) + pixel(2, 4)) / 2;
        const double units = (pixel(5, 3) + pixel(5, 4)) / 2;
        numbers.push_back(digit(tens) * 10 + digit(units));
    }
    return numbers;
}

DecodedFile decodedToTheEnd(const std::string& path, DecodeAlso also) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/decoded-XXXXXX";
    // The failure is handed back as a complaint, so a caller expecting none sees it.
    if (!mkdtemp(pattern.data())) return {"cannot make a folder for the decoded frames", 0, {}, {}};
    const std::string first = pattern + "/first.gray", shrunk = pattern + "/shrunk.gray";
    const std::string progress = pattern + "/progress";
    // Every stream to nothing, as a player decodes it; the pictures as they are stored (not
    // turned), beside it from the same decode.
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v",   "error", "-progress", progress,
                                        "-noautorotate", "-i", path, "-f", "null", "-"};
    // FFmpeg applies output options only to the next output named, so each extra output repeats
    // its own mapping and format, while -noautorotate stands before the input and holds for them
    // all.
    if (also != DecodeAlso::Nothing) {
        for (const char* part : {"-map", "0:v:0", "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo"})
            command.emplace_back(part);
        command.push_back(first);
    }
    if (also == DecodeAlso::FirstAndShrunkFrames) {
        // Area scaling averages the source pixels under each small one, and the whole frame, bars
        // included, is squeezed into the square whatever its shape.
        const std::string scale = "scale=" + std::to_string(kShrunkSide) + ":" + std::to_string(kShrunkSide) +
                                  ":flags=area,format=gray";
        for (const char* part : {"-map", "0:v:0", "-vf", scale.c_str(), "-f", "rawvideo"}) command.emplace_back(part);
        command.push_back(shrunk);
    }
    DecodedFile decoded;
    decoded.complaints = captureErrors(command);
    decoded.seconds = dazuruziv::testing::decodedSecondsInProgress(contentsOf(progress));
    decoded.firstFrame = contentsOf(first);
    decoded.shrunkFrames = contentsOf(shrunk);
    // Only after the progress and both frame files have been read into memory.
    std::filesystem::remove_all(pattern);
    return decoded;
}

}  // namespace encoder_test
