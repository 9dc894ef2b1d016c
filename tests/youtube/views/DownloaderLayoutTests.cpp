// The downloader window and its two sheets laid out in every language the program speaks: nothing
// leaves its window, every label and button shows its whole text and no two controls overlap; a
// row names its sizes in one unit.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/SegmentedControl.h"
#include "youtube/DNYoutubeVideoSegment.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/DNYoutubeParseSheet.h"
#include "youtube/views/NXVideoDownloadOption.h"
#include "youtube/views/NXYoutubeControlller.h"

namespace {

class DownloaderLayout : public layout_checks::LanguageTest {};

TEST_P(DownloaderLayout, EveryTextShowsWhole) {
    ASSERT_TRUE(useLanguage());
    const std::string language = GetParam();
    auto controller = NXYoutubeControlller::create();
    ASSERT_TRUE(controller);
    {
        SCOPED_TRACE("the downloader window");
        layout_checks::expectCleanLayout(*controller->window()->contentView());
    }
    auto sheet = DNYoutubeParseSheet::create();
    ASSERT_TRUE(sheet);
    {
        SCOPED_TRACE("the address sheet");
        layout_checks::expectCleanLayout(*sheet->panel->contentView());
    }
    // A short folder: a long one is cut in its middle on purpose (its tooltip shows it whole).
    auto setting = std::make_shared<NXVideoDownloadSetting>();
    setting->setDownloadTarget("/tmp/videos");
    auto option = NXVideoDownloadOption::create(setting);
    ASSERT_TRUE(option);
    auto window = kittest::showWindow(platform::Rect(100, 100, 800, 560));
    option->displayPanelWithWindow(*window);
    option->enableProxy->setSelectedSegment(0);
    option->enableProxyChanged(option->enableProxy.get());
    {
        SCOPED_TRACE("the options sheet with the proxy on");
        layout_checks::expectCleanLayout(*option->optionPanel->contentView());
    }
    if (language == "de" || language == "ja") {
        EXPECT_TRUE(controller->window()->imageOfWindow().savePNG(kittest::picturesFolder() + "/downloader-" +
                                                                  language + ".png"));
        EXPECT_TRUE(option->optionPanel->imageOfWindow().savePNG(kittest::picturesFolder() + "/options-sheet-" +
                                                                 language + ".png"));
    }
    window->endSheet(option->optionPanel.get());
}

// The byte counts of a downloading row and the title of its choice stand side by side.
TEST_P(DownloaderLayout, ARowsByteCountsNameTheUnitItsChoiceNames) {
    ASSERT_TRUE(useLanguage());
    constexpr double kMiB = 1048576.0;
    DNYoutubeVideoSegment choice;
    choice.setContainerFormat("mp4");
    choice.setResolution(720);
    choice.setVideoSize(10 * kMiB);
    const auto unit = [](const std::string& text) { return text.substr(text.find_last_of(' ') + 1); };
    const std::string counts = DNYoutubeCell::sizeText(std::int64_t(2.5 * kMiB), 10 * kMiB);
    const std::string title = DNYoutubeCell::segmentTitle(choice);
    EXPECT_EQ(unit(counts), unit(title)) << counts << " beside " << title;
    EXPECT_EQ(counts.substr(0, counts.find_last_of(' ')),
              platform::localizedDecimal(2.5, 2) + "/" + platform::localizedDecimal(10, 2));
}

INSTANTIATE_TEST_SUITE_P(Languages, DownloaderLayout, testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
