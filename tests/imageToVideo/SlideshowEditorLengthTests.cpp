// A slideshow's length reads the same wherever it shows: in the editor, in its row of the media
// list and on the progress sheet while the real batch converts its movie, each the whole seconds
// of what the renderer really made, the fraction dropped as for a file's length.
#include <gtest/gtest.h>

#include <string>

#include "SlideshowEditorTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "fakes/FakeAlertPresenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/Nib.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"
#include "tableView/DNRootPhotoCell.h"

using platform::Color;
using namespace slideshoweditortest;

namespace {

class SheetOwner : public NXProgressPanelOwner {
public:
    void setProgressController(std::shared_ptr<NXProgressController> controller) override {
        sheet = std::move(controller);
    }
    std::shared_ptr<NXProgressController> sheet;
};

double videoStreamSeconds(const std::string& movie) {
    std::string output;
    platform::Task::run("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "stream=duration", "-of", "csv=p=0", movie},
                        &output);
    return output.empty() ? -1 : std::stod(output);
}

// Passes the batch's reports on to the real sheet and notes what the sheet then shows for the
// item, and what the renderer made: the batch waits for the switch to the conversion view, so
// the movie is still there then.
class WatchedSheet : public NXConvertProgressSheet {
public:
    WatchedSheet(std::shared_ptr<NXProgressController> sheet, std::shared_ptr<DNGraphicsNode> show)
        : sheet_(std::move(sheet)), show_(std::move(show)) {}

    void setTotalConvertCount(std::int32_t count) override { sheet_->setTotalConvertCount(count); }
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override {
        sheet_->setInfoWithNode(node);
        shownEnd = sheet_->endTimeLabel->stringValue();
        shownLength = sheet_->medioDuration->stringValue();
    }
    void setStartConvertFailed(bool failed) override { sheet_->setStartConvertFailed(failed); }
    bool isShowConvertView() const override { return false; }
    void showConvertViewView() override {
        if (show_->fileNode()) renderedSeconds = videoStreamSeconds(show_->fileNode()->path());
    }
    void zadodededStateDidChanged(std::int32_t code) override { sheet_->zadodededStateDidChanged(code); }

    std::string shownEnd, shownLength;
    double renderedSeconds = -1;

private:
    std::shared_ptr<NXProgressController> sheet_;
    std::shared_ptr<DNGraphicsNode> show_;
};

struct LengthCase {
    int photos;
    const char* secondsPerPhoto;  // as typed into the editor; each photo also takes its transition's second
};

const LengthCase kLengths[] = {
    {3, "3.5"},   // 13.5 s
    {1, "1.0"},   // 2 s
    {10, "2.3"},  // 33 s, from an interval a float holds a hair short
    {2, "4.7"},   // 11.4 s: 273.6 frames at 24 a second
};

TEST(SlideshowLength, EditorRowAndProgressSheetShowTheRenderedLengthAlike) {
    platform::fakes::ScopedAlertPresenter alerts;
    auto profile = DNProfile::parserFromContentOfFile(platform::Bundle::main().resourcePath() +
                                                      "/configFiles/Profiles/Video/MP4_H264_profile.plist");
    profile->videoResolution()->setCurrentValue("160x120");
    profile->videoFrameRate()->setCurrentValue("24");
    NXRegisterProgressPanelNib();
    SheetOwner owner;
    ASSERT_TRUE(platform::Nib::loadNibNamed("NXProgressPanel", owner));
    auto editor = loadEditor();
    ASSERT_TRUE(editor);

    for (const LengthCase& c : kLengths) {
        SCOPED_TRACE(std::to_string(c.photos) + " photos at " + c.secondsPerPhoto + " s");
        const std::string output = vantrel::testing::makeTempFolder("output");
        DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(output);
        auto show = slideshowOf({photoFolder("length", std::vector<Color>(c.photos, Color::rgb(0, 0, 1)), 16, 12)});
        show->setProfile(profile);
        show->nodeInfo()->setOutputName("Length");

        editor->setGraphicsNode(show);
        editor->displayOnWindow(nullptr);
        editor->durationBox->setStringValue(c.secondsPerPhoto);
        editor->durationBox->sendAction();
        const std::string inEditor = editor->videoDurationLabel->stringValue();
        editor->onDone(nullptr);

        const auto row = DNRootCell::cellNormal<DNRootPhotoCell>();
        row->setData(show);
        const std::string inRow = row->duration_output()->stringValue();

        auto watched = std::make_shared<WatchedSheet>(owner.sheet, show);
        const auto batch = convertInBatch(show, watched);
        ASSERT_EQ(batch->convertedOutputs(), std::vector<std::string>{output + "/Length.mp4"});

        ASSERT_GT(watched->renderedSeconds, 0) << "the rendered movie was not seen";
        const std::string rendered = DNTimeStringFromSeconds(DNShownSecondsOfLength(watched->renderedSeconds));
        EXPECT_EQ(inEditor, rendered) << watched->renderedSeconds << " s rendered";
        EXPECT_EQ(inRow, "00:00:00 - " + rendered);
        EXPECT_EQ(watched->shownEnd, rendered);
        EXPECT_EQ(watched->shownLength, rendered);
    }
}

}  // namespace
