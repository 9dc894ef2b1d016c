// The ffmpeg program encoding the slideshow: raw RGBA frames on its standard input, the music
// joined in order and cut to the movie's length (silence when there is none), H.264 and AAC in a
// QuickTime movie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Task.h"

namespace slideshow_renderer {

struct MovieFormat {
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;
    double seconds = 0;
};

// $VANTREL_FFMPEG, else "ffmpeg" found on PATH; empty when there is none.
std::string ffmpegProgram();
// The arguments after the program's name.
std::vector<std::string> encoderArguments(const MovieFormat& format, const std::vector<std::string>& audio,
                                          const std::string& outputPath);

class MovieEncoder {
public:
    // Starts ffmpeg writing the movie; false (with the reason on standard error) when it cannot.
    bool start(const MovieFormat& format, const std::vector<std::string>& audio,
               const std::string& outputPath);
    // False once ffmpeg no longer takes frames.
    bool writeFrame(std::string_view bytes);
    // Ends the input and waits; whether ffmpeg made the movie.
    bool finish();
    // Ends ffmpeg at once.
    void abort();

private:
    platform::Task task_;
};

}  // namespace slideshow_renderer
