// What a player would find in a media file, measured with FFmpeg (its libraries read the streams,
// its program decodes the whole file): the picture's shape as shown (sample aspect and rotation
// applied), its pixel format and H.264 level, the picture inside any bars, the frame numbers the
// frame-counter fixture draws, and whether the whole file decodes without a complaint.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace encoder_test {

struct PictureFacts {
    int width = 0;   // coded
    int height = 0;  // coded
    double sampleAspect = 1;
    int rotation = 0;  // degrees, 0 to 359
    std::string codec;
    std::string pixelFormat;
    int level = 0;               // H.264's number: 30 for 3.0
    double framesPerSecond = 0;  // on average

    // Width over height as shown: sample aspect applied, then turned.
    double displayAspect() const;
};

struct MediaFacts {
    std::optional<PictureFacts> picture;  // the first picture stream's
    int pictureStreams = 0;
    bool sound = false;
    double seconds = 0;
    // The first sound stream's own length, from its first sample; 0 without one.
    double soundSeconds = 0;
};

MediaFacts mediaFactsOf(const std::string& path);

// What one decode of the whole file to its end gives: what FFmpeg says on the way (empty for a
// file that decodes cleanly), how long the file plays (where its last decoded frame ends), and,
// when asked for, the first frame and every frame shrunk, both in gray. One run serves every check
// of an output, since starting FFmpeg costs more than decoding a short clip.
struct DecodedFile {
    std::string complaints;
    double seconds = 0;
    std::string firstFrame;    // width x height bytes, not turned
    std::string shrunkFrames;  // 8 x 8 bytes a frame, in order
};
enum class DecodeAlso { Nothing, FirstFrame, FirstAndShrunkFrames };
DecodedFile decodedToTheEnd(const std::string& path, DecodeAlso also);

// The picture shown at `seconds` into the file, in gray and as stored (not turned): the file's
// coded width x height bytes; empty when there is none.
std::string frameAt(const std::string& path, double seconds);

// The shape of what is not black in the first frame, as shown (the file's sample aspect and
// rotation applied); none when the frame is black throughout.
std::optional<double> pictureAspectInsideBars(const std::string& firstFrame, const PictureFacts& facts);

// A title of a joined file: a time at which it shows and the display aspect its picture has.
struct TitleShape {
    double seconds;
    double aspect;
};
// Each title's picture, inside whatever bars the join framed it in, shows at its own aspect
// (within 2 %): squashed into a frame of another shape, or stretched to another title's, it fails.
void expectEachTitleAtItsOwnShape(const std::string& path, const std::vector<TitleShape>& titles);

// The numbers the frame-counter fixture draws, one per decoded frame, in order.
std::vector<int> drawnFrameNumbers(const std::string& shrunkFrames);

}  // namespace encoder_test
