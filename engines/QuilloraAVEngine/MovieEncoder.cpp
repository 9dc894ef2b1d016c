/*
 * Runs ffmpeg as a child process that turns raw frames from its standard input into a movie file.
 * The program is looked up, its command line built from the format and the music list, and the
 * child launched; frames then go in one by one. A successful start must be followed by either
 * finish or abort, since these close the input and wait for the child.
 */
#include "MovieEncoder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace slideshow_renderer {

namespace {

// Returns the first match in PATH order, or an empty string. An empty entry means the current
// folder, so "/opt/bin::/bin" tries /opt/bin, then ".", then /bin.
std::string executableOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Each piece of music as stereo at one rate, so that they join, then silence to the end.
std::string musicFilter(std::size_t pieces) {
    // Input 0 is the picture stream, so piece i is input i + 1. Two pieces give
    // [1:a]...[a0];[2:a]...[a1];[a0][a1]concat=n=2, in list order.
    std::string filter;
    std::string joined;
    for (std::size_t i = 0; i < pieces; ++i) {
        filter += fmt::format("[{}:a]aresample=44100,aformat=sample_fmts=fltp:channel_layouts=stereo[a{}];",
                              i + 1, i);
        joined += fmt::format("[a{}]", i);
    }
    // The padding has no end of its own; the -t option of the command line is what stops it.
    return filter + joined + fmt::format("concat=n={}:v=0:a=1,apad[music]", pieces);
}

}  // namespace

std::string ffmpegProgram() {
    const char* configured = std::getenv("VANTREL_FFMPEG");
    // A configured path is used as it stands, without a check here that it can be run.
    if (configured != nullptr && *configured != '\0') return configured;
    return executableOnPath("ffmpeg");
}

std::vector<std::string> encoderArguments(const MovieFormat& format, const std::vector<std::string>& audio,
                                          const std::string& outputPath) {
    // Raw video has no header, so layout, size and rate must stand before the "-i" they describe,
    // and each frame must be width * height * 4 bytes. "-y" is needed because the renderer has
    // already created the output file.
    std::vector<std::string> arguments = {"-hide_banner",
                                          "-nostats",
                                          "-loglevel",
                                          "error",
                                          "-y",
                                          "-f",
                                          "rawvideo",
                                          "-pix_fmt",
                                          "rgba",
                                          "-s",
                                          fmt::format("{}x{}", format.width, format.height),
                                          "-r",
                                          fmt::format("{:g}", format.framesPerSecond),
                                          "-i",
                                          "-"};
    if (audio.empty()) {
        // The silent source is endless too and becomes input 1.
        arguments.insert(arguments.end(),
                         {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-map", "0:v", "-map", "1:a"});
    } else {
        // Named as files, so that no part of a name is taken for a protocol.
        for (const std::string& piece : audio) arguments.insert(arguments.end(), {"-i", "file:" + piece});
        arguments.insert(arguments.end(),
                         {"-filter_complex", musicFilter(audio.size()), "-map", "0:v", "-map", "[music]"});
    }
    // The length limit applies to the output, so it cuts music that runs longer than the movie.
    // The container is named outright rather than left to the file's extension.
    arguments.insert(arguments.end(),
                     {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                      "128k", "-t", fmt::format("{:.3f}", format.seconds), "-f", "mov", outputPath});
    return arguments;
}

bool MovieEncoder::start(const MovieFormat& format, const std::vector<std::string>& audio,
                         const std::string& outputPath) {
    const std::string program = ffmpegProgram();
    if (program.empty()) {
        std::fprintf(stderr, "The ffmpeg program is not installed.\n");
        return false;
    }
    task_.setLaunchPath(program);
    task_.setArguments(encoderArguments(format, audio, outputPath));
    // ffmpeg's messages go to standard error, because the renderer's standard output carries its
    // progress and result lines.
    task_.setOutputLineHandler(
        [](const std::string& line, bool) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (!task_.launch()) {
        std::fprintf(stderr, "%s\n", task_.launchError().c_str());
        return false;
    }
    return true;
}

bool MovieEncoder::writeFrame(std::string_view bytes) {
    return task_.writeToStandardInput(bytes);
}

bool MovieEncoder::finish() {
    // Closing comes before waiting: ffmpeg reads frames until its input ends, so the wait would
    // otherwise not return.
    task_.closeStandardInput();
    task_.waitUntilExit();
    // Both tests are needed: an ffmpeg ended by a signal has not made the movie, nor has one that
    // exits with an error status.
    return task_.terminationReason() == platform::Task::TerminationReason::Exit &&
           task_.terminationStatus() == 0;
}

void MovieEncoder::abort() {
    // The kill comes before the close, since an ended input would tell ffmpeg to complete the
    // movie normally. Waiting last lets the caller delete the partial file once nothing writes to
    // it.
    task_.kill();
    task_.closeStandardInput();
    task_.waitUntilExit();
}

}  // namespace slideshow_renderer
