// Edits made through the sheet's own controls reach the movie that the real batch renders and
// converts: a photo removed, two folders swapped by dragging, 4 s per photo, two music files and
// only the fade transition. The movie lasts (4 + 1) s per photo, each photo's span shows its
// colour in the new order, and the sound is the music cut to the movie.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>

#include "KitTestSupport.h"
#include "SlideshowEditorTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/encoder/NXConvertProgressSheet.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "imageToVideo/views/EffectPreviewTile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "platform/kit/Button.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/Panel.h"
#include "support/TestEnvironment.h"

using platform::Color;
using namespace slideshoweditortest;

namespace {

struct QuietSheet : NXConvertProgressSheet {
    void setTotalConvertCount(std::int32_t) override {}
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>&) override {}
    void setStartConvertFailed(bool failed) override { failures += failed ? 1 : 0; }
    bool isShowConvertView() const override { return true; }
    void showConvertViewView() override {}
    void zadodededStateDidChanged(std::int32_t) override {}
    std::atomic<int> failures{0};
};

// The conversion sets up fonts for subtitles in the environment; later tests get theirs back.
struct FontEnvironmentKept {
    std::optional<std::string> file, path;
    FontEnvironmentKept() {
        if (const char* v = std::getenv("FONTCONFIG_FILE")) file = v;
        if (const char* v = std::getenv("FONTCONFIG_PATH")) path = v;
    }
    ~FontEnvironmentKept() {
        file ? ::setenv("FONTCONFIG_FILE", file->c_str(), 1) : ::unsetenv("FONTCONFIG_FILE");
        path ? ::setenv("FONTCONFIG_PATH", path->c_str(), 1) : ::unsetenv("FONTCONFIG_PATH");
    }
};

double probeSeconds(const std::string& movie, const char* stream) {
    std::string output;
    std::vector<std::string> arguments = {"-v", "error"};
    if (stream) arguments.insert(arguments.end(), {"-select_streams", stream});
    arguments.insert(arguments.end(), {"-show_entries", stream ? "stream=duration" : "format=duration", "-of",
                                       "csv=p=0", movie});
    platform::Task::run("/usr/bin/ffprobe", arguments, &output);
    return output.empty() ? -1 : std::stod(output);
}

// The frame's average colour at the time.
Color colourAt(const std::string& movie, double seconds) {
    std::string pixel;
    platform::Task::run("/usr/bin/ffmpeg",
                        {"-v", "error", "-ss", std::to_string(seconds), "-i", movie, "-frames:v", "1", "-vf",
                         "scale=1:1:flags=area", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                        &pixel);
    if (pixel.size() < 3) return Color::clear();
    const auto channel = [&](int i) { return static_cast<unsigned char>(pixel[i]) / 255.0; };
    return Color::rgb(channel(0), channel(1), channel(2));
}

::testing::AssertionResult sameColour(Color actual, Color expected) {
    const double tolerance = 0.16;
    if (std::abs(actual.red - expected.red) < tolerance &&
        std::abs(actual.green - expected.green) < tolerance &&
        std::abs(actual.blue - expected.blue) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.red << ", " << actual.green << ", " << actual.blue << ") is not (" << expected.red
           << ", " << expected.green << ", " << expected.blue << ")";
}

// Drags the grid's item onto the left half of another, through the window's input.
void dragItem(DNImageEditor& editor, std::size_t from, std::size_t onto) {
    auto& grid = *editor.imageBrowserView;
    const auto base = [&](std::size_t index, double dx) {
        const platform::Rect cell = grid.frameOfItemAtIndex(index);
        return grid.convertPointToView({cell.midX() + dx, cell.midY()}, nullptr);
    };
    platform::Window& window = *editor.panel;
    kittest::click(window, base(from, 0));
    kittest::press(window, base(from, 0));
    kittest::moveMouse(window, base(onto, -30));
    kittest::moveMouse(window, base(onto, -20));
    kittest::release(window, base(onto, -20));
}

TEST(SlideshowEditorMovie, EditsInTheSheetReachTheConvertedMovie) {
    FontEnvironmentKept fonts;
    platform::fakes::ScopedAlertPresenter alerts;
    platform::fakes::ScopedFilePanelPresenter panels;
    const std::string output = vantrel::testing::makeTempFolder("output");
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(output);
    const Color red = Color::rgb(1, 0, 0), green = Color::rgb(0, 1, 0), white = Color::rgb(1, 1, 1),
                blue = Color::rgb(0, 0, 1);
    auto show = slideshowOf({photoFolder("a", {red, green, white}), photoFolder("b", {blue})});
    auto profile = DNProfile::parserFromContentOfFile(platform::Bundle::main().resourcePath() +
                                                      "/configFiles/Profiles/Video/MP4_H264_profile.plist");
    profile->videoResolution()->setCurrentValue("160x120");
    profile->videoFrameRate()->setCurrentValue("10");
    show->setProfile(profile);
    show->nodeInfo()->setOutputName("Edited");
    const std::string musicFolder = vantrel::testing::makeTempFolder("music");
    const std::vector<std::string> music = {tone(musicFolder + "/one.m4a", 6),
                                            tone(musicFolder + "/two.mp3", 12, 660)};

    auto editor = loadEditor();
    editor->setGraphicsNode(show);
    editor->displayOnWindow(nullptr);
    kittest::pump();
    // The green photo goes.
    editor->photoGridCellWasDoubleClicked(*editor->imageBrowserView, 0);
    editor->imageBrowserView->setSelectionIndexes({1});
    editor->removeButton->performClick();
    editor->goRootButton->performClick();
    // Folder b is dragged before folder a.
    dragItem(*editor, 1, 0);
    ASSERT_EQ(photoPaths(*editor).size(), 3u);
    EXPECT_NE(photoPaths(*editor)[0].find("/p0.jpg"), std::string::npos);
    ASSERT_EQ(show->imageNodes()[1]->imageNodes().size(), 2u) << "folder b did not move before folder a";
    // Two pieces of music, 18 s in all, then 4 s per photo.
    panels->answers.push_back({true, music});
    editor->addMusicButton->performClick();
    editor->durationBox->setStringValue("4.0");
    editor->durationBox->sendAction();
    // Only the fade transition stays ticked.
    const auto tiles = editor->effectsView()->tiles();
    ASSERT_EQ(tiles.size(), 18u);
    for (const auto& tile : tiles) tile->setState(tile->filterIndex() == 11 ? 1 : 0);
    editor->effectsView()->onEffectsSelectChanged(*tiles[11]);
    editor->doneButton->performClick();
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_EQ(*show->setting()->transitions(), std::vector<std::int32_t>{11});
    EXPECT_FLOAT_EQ(show->setting()->interval(), 4.0f);
    EXPECT_EQ(show->audioTracksPath(), music);

    auto sheet = std::make_shared<QuietSheet>();
    const auto batch = convertInBatch(show, sheet);

    ASSERT_EQ(batch->convertedOutputs(), std::vector<std::string>{output + "/Edited.mp4"});
    const std::string movie = output + "/Edited.mp4";
    EXPECT_NEAR(probeSeconds(movie, nullptr), (4 + 1) * 3, 0.3);
    EXPECT_NEAR(probeSeconds(movie, "a"), (4 + 1) * 3, 0.3);  // 18 s of music cut to the movie
    const Color order[] = {blue, red, white};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameColour(colourAt(movie, i * 5 + 0.5), order[i])) << "photo " << i << " at its start";
        EXPECT_TRUE(sameColour(colourAt(movie, i * 5 + 3.5), order[i]))
            << "photo " << i << " before its fade";
    }
    // Halfway through the fade from the first photo to the second the two are mixed.
    EXPECT_TRUE(sameColour(colourAt(movie, 4.5), Color::rgb(0.5, 0, 0.5)));
}

}  // namespace
