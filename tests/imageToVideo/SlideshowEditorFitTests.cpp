// Fitting the photos to the music: the duration the sheet sets when music is added makes a movie
// no longer than the music, shown and stored to one decimal, and as long as that allows; the
// renderer, given that duration as the batch gives it, makes a movie of that length whichever
// transitions the slideshow uses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SlideshowEditorTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "fakes/FakeAlertPresenter.h"
#include "imageToVideo/NXImageEngine.h"
#include "platform/foundation/Task.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"

using platform::Color;
using namespace slideshoweditortest;

namespace {

std::shared_ptr<DNGraphicsNode> slideshowOfPhotos(int count) {
    std::vector<Color> colours;
    for (int i = 0; i < count; ++i) colours.push_back(Color::rgb(i % 2, (i / 2) % 2, 0.5));
    return slideshowOf({photoFolder("fit", colours)});
}

double videoStreamSeconds(const std::string& movie) {
    std::string output;
    platform::Task::run("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "stream=duration", "-of", "csv=p=0", movie},
                        &output);
    return output.empty() ? -1 : std::stod(output);
}

struct FitCase {
    int photos;
    int musicSeconds;
    const char* duration;     // the field and the stored interval
    const char* movieLength;  // as the sheet shows it: whole seconds, the fraction dropped
};

// 4.0 s per photo is chosen first; adding the music replaces it with the fit.
const FitCase kFits[] = {
    {5, 60, "11.0", "00:01:00"},  // exactly the music
    {7, 60, "7.5", "00:00:59"},   // 59.5 s: a tenth more would be 60.2 s
    {10, 95, "8.5", "00:01:35"},
    {3, 61, "19.3", "00:01:00"},  // 60.9 s
    {1, 7, "6.0", "00:00:07"},
    {10, 7, "1.0", "00:00:20"},  // music too short for the shortest duration the sheet takes
};

TEST(SlideshowEditorFit, MusicAddedSetsTheLongestDurationWhoseMovieEndsWithTheMusic) {
    platform::fakes::ScopedAlertPresenter alerts;
    auto editor = loadEditor();
    ASSERT_TRUE(editor);
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(std::to_string(c.photos) + " photos, " + std::to_string(c.musicSeconds) + " s of music");
        auto show = slideshowOfPhotos(c.photos);
        editor->setGraphicsNode(show);
        editor->displayOnWindow(nullptr);
        editor->durationBox->setStringValue("4.0");
        editor->durationBox->sendAction();
        editor->appendMusicFiles({music(c.musicSeconds)});

        EXPECT_EQ(editor->durationBox->stringValue(), c.duration);
        EXPECT_EQ(editor->displayDurations().front(), c.duration);
        EXPECT_FLOAT_EQ(show->setting()->interval(), std::stof(c.duration));
        EXPECT_EQ(editor->videoDurationLabel->stringValue(), c.movieLength);
        if (std::string(c.duration) != "1.0") {
            EXPECT_LE(show->videoDuration(), static_cast<float>(c.musicSeconds) + 1e-4f);
            EXPECT_GT((show->setting()->interval() + 1.1) * c.photos, c.musicSeconds) << "not the longest";
        }
        editor->onDone(nullptr);
    }
}

// The renderer makes a still and then a one-second transition (or cut) per photo; with the fitted
// duration its movie ends with the music whether the slideshow fades, picks at random, or cuts.
TEST(SlideshowEditorFit, TheRenderedMovieEndsWithTheMusicWithAnyTransitions) {
    platform::fakes::ScopedAlertPresenter alerts;
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(vantrel::testing::makeTempFolder("fitted"));
    const std::vector<std::pair<const char*, std::vector<std::int32_t>>> transitions = {
        {"cuts", {}}, {"fades", {11}}, {"random", {19}}};
    constexpr int kFramesPerSecond = 4;
    auto editor = loadEditor();
    ASSERT_TRUE(editor);
    for (const FitCase& c : {kFits[0], kFits[1], kFits[3]}) {
        auto show = slideshowOfPhotos(c.photos);
        editor->setGraphicsNode(show);
        editor->displayOnWindow(nullptr);
        editor->appendMusicFiles({music(c.musicSeconds)});
        const float interval = show->setting()->interval();
        std::vector<std::string> photos;
        for (const auto& photo : editor->flatPhotoList()) photos.push_back(photo->path());
        editor->onDone(nullptr);
        for (const auto& [name, codes] : transitions) {
            SCOPED_TRACE(std::to_string(c.photos) + " photos, " + std::to_string(c.musicSeconds) + " s, " + name);
            NXImageEngine engine;
            engine.setShowDuration(interval);
            engine.setEffectList(codes);
            engine.setDataSource(photos);
            engine.setAudioList({music(c.musicSeconds)});
            engine.setVideoFrameResolution(DNSize{64, 48});
            engine.setFrameRate(kFramesPerSecond);
            engine.beginEncoding();
            const auto movie = engine.finiallyVideoPath();
            ASSERT_TRUE(movie);
            EXPECT_LE(engine.totalFrames(), static_cast<std::uint32_t>(c.musicSeconds * kFramesPerSecond));
            EXPECT_GT(engine.totalFrames(), static_cast<std::uint32_t>((c.musicSeconds - 1) * kFramesPerSecond));
            EXPECT_LE(videoStreamSeconds(*movie), c.musicSeconds + 0.5 / kFramesPerSecond);
        }
    }
}

}  // namespace
