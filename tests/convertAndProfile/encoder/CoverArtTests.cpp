// The cover-art step with the real tagging tool: MP4-family outputs get the picture as attached
// artwork; other outputs, pictures the tool cannot read and files it cannot tag stay exactly as
// they were, and no temporary file or hidden copy is left behind.
#include <gtest/gtest.h>

#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNCoverArt.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

// Has ffmpeg draw one blue 64x64 frame; the extension in the name decides whether it is written as
// PNG or JPEG. A file that cannot be read gives empty data, so callers check for that before using
// the picture.
platform::Data pictureBytes(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    dazuruziv::testing::captureOutput({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       "color=c=blue:size=64x64", "-frames:v", "1", path});
    return FileManager::readFile(path).value_or(platform::Data{});
}

// One stream flagged as an attached picture is enough; output without that flag counts as no
// artwork.
bool hasArtwork(const std::string& path) {
    return dazuruziv::testing::captureOutput({"ffprobe", "-v", "error", "-show_entries",
                                              "stream_disposition=attached_pic", "-of", "compact", path})
               .find("attached_pic=1") != std::string::npos;
}

}  // namespace

TEST(CoverArt, MP4FamilyOutputsGetTheArtworkAndEverythingElseStaysAsItWas) {
    const std::string folder = vantrel::testing::makeTempFolder("art");
    const platform::Data png = pictureBytes(folder, "cover.png");
    const platform::Data jpeg = pictureBytes(folder, "cover.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    // Plain text rather than empty data, so the case has bytes that are there but decode to no
    // image.
    const platform::Data noPicture = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};

    struct Case {
        const char* output;
        std::string source;  // copied to the output's name first
        const platform::Data* picture;
        bool tagged;
    };
    // The copy itself succeeds and only then carries an .mp4 name, so the refusal has to come from
    // the tagging.
    const std::string notAMovie = vantrel::testing::writeFile(folder + "/text.txt", "no movie in here");
    // All copies share one folder, so each output name must be unique. Each refused row spoils one
    // thing: the container, the picture or the movie.
    const Case cases[] = {
        {"movie.mp4", media("clip.mp4"), &png, true},
        {"MOVIE.M4V", media("clip.mp4"), &jpeg, true},
        {"phone.3gp", media("clip.mp4"), &png, true},
        {"movie.mkv", media("subtitled.mkv"), &png, false},
        {"unreadable.mp4", media("clip.mp4"), &noPicture, false},
        {"broken.mp4", notAMovie, &png, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.output);
        const std::string output = folder + "/" + test.output;
        ASSERT_TRUE(FileManager::copyItem(test.source, output));
        // Read after the copy and before the call, as the byte-for-byte reference for refused
        // cases.
        const auto before = FileManager::readFile(output);

        EXPECT_EQ(DNAddCoverArtToOutput(output, *test.picture), test.tagged);
        if (test.tagged) {
            EXPECT_TRUE(hasArtwork(output));
            EXPECT_TRUE(probe(output).readable);
        } else {
            EXPECT_EQ(FileManager::readFile(output), before);
        }
        // For movie.mp4 this looks for .movie.mp4 beside it, whether or not tagging succeeded.
        EXPECT_FALSE(FileManager::fileExists(folder + "/." + test.output));
    }
    EXPECT_FALSE(DNAddCoverArtToOutput(folder + "/missing.mp4", png));
    // Checked last, so it covers the refused calls and the missing output too.
    EXPECT_TRUE(temporaryEntries("dt_").empty());
}
