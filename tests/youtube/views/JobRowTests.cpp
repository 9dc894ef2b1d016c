// A download job's row and the list of rows: what a row shows as its job goes through its states
// (words, colour, which controls work, the reason of a failure), its bytes and bar, its choices,
// its context menu, and rows taken out of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "KitTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewAnimation.h"
#include "platform/kit/Window.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/NXButton.h"
#include "youtube/views/NXProgressBar.h"
#include "youtube/views/NXYoutubeView.h"

using platform::Color;
using platform::Rect;

namespace {

// Sizes are given to the jobs in bytes, while the row's words divide by this: 10 * kMiB reads as
// "10.00 Mb".
constexpr double kMiB = 1048576.0;

// One choice of a job. The codec and address are the same for all of them, and no test here starts
// a download, so the address is never fetched. A resolution or size of 0 stands for "not known",
// which the pop-up's titles must cope with.
DNYoutubeVideoSegmentPtr segment(const char* container, int resolution, double bytes, bool selected) {
    auto s = std::make_shared<DNYoutubeVideoSegment>();
    s->setContainerFormat(container);
    s->setVideoFormat("h264");
    s->setResolution(resolution);
    s->setVideoSize(bytes);
    s->setVideoURLs({"http://127.0.0.1/v"});
    s->setIsSelected(selected);
    return s;
}

// A job of 10 MiB (the selected 720-line mp4), with a second choice of no known size.
DNYoutubeNodePtr job(double selectedBytes = 10 * kMiB) {
    // Exactly one of the two segments is passed as selected, since the row takes its total from
    // the selected one. job(0) gives a job whose selected choice has no size either.
    auto link = DNYoutubeLinkNode::linkNode();
    link->setSourceURL("http://127.0.0.1/watch?v=1");
    link->setTitle("Harbour");
    link->setVideosSegments({segment("mp4", 720, selectedBytes, true), segment("webm", 0, 0, false)});
    auto node = DNYoutubeNode::youtubeNode();
    node->setYoutubeLink(link);
    return node;
}

// Compares to within 0.01 a channel, so rounding does not matter, and leaves alpha out. A caller
// that cares about alpha has to compare it as well, as the ColouredButton test does.
bool sameColor(Color a, Color b) {
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

// One line of the table below: the states a job is put through, and how its row must look after
// the last of them.
struct StateCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, as googletest demands.
    const char* name;
    std::vector<int> states;  // the job's states in order, from ready
    const char* text;
    Color color;
    bool popUpShown, popUpEnabled, skipEnabled, removeEnabled;
};

// Black is for a job still to be done or under way, green for a finished one, and the same red for
// a failed and a skipped one.
const Color kBlack = Color::black(), kGreen = Color::rgb(0.0, 0.55, 0.1), kRed = Color::rgb(0.85, 0.1, 0.1);

// Holds nothing itself; TEST_P needs a fixture class that carries the parameter's type.
class JobRowState : public testing::TestWithParam<StateCase> {};

// The row is bound to its job before the first state is set, so what it shows at the end comes
// from following the job's changes and not from a single reading in setData.
TEST_P(JobRowState, ShowsWhatBecameOfTheJob) {
    const StateCase& c = GetParam();
    auto node = job();
    auto row = DNYoutubeCell::youtubeCell();
    row->setData(node);
    for (int state : c.states) {
        // The reason goes in before the state, so it is already there when the row hears that the
        // job has failed.
        if (state == DNYoutubeJobFailed) node->setFailureReason("The server answered 404 for http://127.0.0.1/v.");
        node->setState(state);
    }
    // The expectations are read once, after the last state. A word, colour or lock left over from
    // an earlier state in the list therefore shows up as a failure.
    EXPECT_EQ(row->stateField()->stringValue(), c.text);
    EXPECT_TRUE(sameColor(row->stateField()->textColor(), c.color));
    // Negated so that the table can say "shown" where the view says "hidden".
    EXPECT_EQ(!row->videoInfo()->isHidden(), c.popUpShown);
    EXPECT_EQ(row->videoInfo()->isEnabled(), c.popUpEnabled);
    EXPECT_EQ(row->skipButton()->isEnabled(), c.skipEnabled);
    EXPECT_EQ(row->removeButton()->isEnabled(), c.removeEnabled);
    // Only a failed job says why, in the pop-up's place.
    const bool failed = c.states.back() == DNYoutubeJobFailed;
    EXPECT_EQ(!row->failureField()->isHidden(), failed);
    // The case retried_after_failure passes through 4 and ends in 0: the job was given a reason on
    // the way, yet the field must be hidden and empty again.
    EXPECT_EQ(row->failureField()->stringValue(), failed ? node->failureReason() : "");
}

// The states are 0 ready, 1 waiting, 2 downloading, 3 finished, 4 failed and 5 skipped. Both
// skipped cases must end alike, whether or not the job had begun. Stopped and retried jobs must
// look just like a fresh one, with all controls working again.
INSTANTIATE_TEST_SUITE_P(
    States, JobRowState,
    testing::Values(StateCase{"ready", {0}, "0.00/10.00 Mb", kBlack, true, true, true, true},
                    StateCase{"waiting", {0, 1}, "Wait for download", kBlack, true, true, true, true},
                    // The words stay until bytes arrive; the choice and removal are locked.
                    StateCase{"downloading", {0, 1, 2}, "Wait for download", kBlack, true, false, true, false},
                    StateCase{"finished", {0, 1, 2, 3}, "Finished", kGreen, true, false, false, true},
                    StateCase{"failed", {0, 1, 2, 4}, "Failed", kRed, false, false, false, true},
                    StateCase{"skipped_while_queued", {0, 1, 5}, "Skipped", kRed, true, true, false, true},
                    StateCase{"skipped_while_running", {0, 1, 2, 5}, "Skipped", kRed, true, true, false, true},
                    StateCase{"stopped", {0, 1, 2, 0}, "0.00/10.00 Mb", kBlack, true, true, true, true},
                    StateCase{"retried_after_failure", {0, 1, 2, 4, 0}, "0.00/10.00 Mb", kBlack, true, true, true,
                              true}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(JobRow, BytesFillTheBarAndTheCounts) {
    auto node = job();
    auto row = DNYoutubeCell::youtubeCell();
    row->setData(node);
    node->setState(DNYoutubeJobDownloading);
    // 2.5 of 10 MiB is a quarter, so the bar stands at 0.25. The notice is " 25%" with a leading
    // space, which makes it as long as "100%".
    node->setDownloadSize(std::int64_t(2.5 * kMiB));
    EXPECT_EQ(row->stateField()->stringValue(), "2.50/10.00 Mb");
    EXPECT_DOUBLE_EQ(row->progressbar()->progress(), 0.25);
    EXPECT_EQ(row->progressbar()->percentNotice(), " 25%");
    // The count is set back by hand to 0.5 of 10 MiB, or 0.05 of the bar, to reach the range where
    // the percentage is left out.
    node->setDownloadSize(std::int64_t(0.5 * kMiB));
    EXPECT_EQ(row->progressbar()->percentNotice(), "") << "5 % is too little to carry its number";
    // A job whose choice has no size never shows more than a tenth.
    auto unknown = job(0);
    // The selected size is 0 here, so received bytes over total bytes has no meaning. The bar must
    // still get a sensible value after 3 MiB have come, and stay short of looking well advanced.
    auto other = DNYoutubeCell::youtubeCell();
    other->setData(unknown);
    unknown->setState(DNYoutubeJobDownloading);
    unknown->setDownloadSize(std::int64_t(3 * kMiB));
    EXPECT_LT(other->progressbar()->progress(), 0.1);
    // Words of an ended job stay when its count is set at the end.
    node->setState(DNYoutubeJobFinished);
    // The state is already finished when this change arrives. A row that rewrote its words at each
    // change of the count would now read "10.00/10.00 Mb".
    node->setDownloadSize(std::int64_t(10 * kMiB));
    EXPECT_EQ(row->stateField()->stringValue(), "Finished");
    EXPECT_DOUBLE_EQ(row->progressbar()->progress(), 1.0);
}

TEST(JobRow, ChoicesListEveryFormatAndMoveTheSelection) {
    auto node = job();
    auto row = DNYoutubeCell::youtubeCell();
    row->setData(node);
    ASSERT_EQ(row->videoInfo()->numberOfItems(), 2);
    // Titles give sizes with one decimal, unlike the two in the row's counts. The second segment's
    // zeros come out as "N/A" for the resolution but as "0.0 Mb" for the size.
    EXPECT_EQ(row->videoInfo()->itemTitleAtIndex(0), "Format: mp4   Resolution: 720P   Size: 10.0 Mb");
    EXPECT_EQ(row->videoInfo()->itemTitleAtIndex(1), "Format: webm   Resolution: N/A   Size: 0.0 Mb");
    EXPECT_EQ(row->videoInfo()->indexOfSelectedItem(), 0);
    // The pop-up has to stand on the new item before its handler runs, because the handler is
    // given nothing but the pop-up.
    row->videoInfo()->selectItemAtIndex(1);
    row->onVideoInfoSelectedItemChanged(row->videoInfo().get());
    // The selection lives in a flag on each segment, so moving it means setting the new flag and
    // clearing the old one. With two flags set the job would have no clear choice.
    EXPECT_EQ(node->selectedSgmt(), node->youtubeLink()->videosSegments()[1]);
    EXPECT_FALSE(node->youtubeLink()->videosSegments()[0]->isSelected());
}

TEST(JobRow, OnlyAFinishedFileCanBeShownOrOpened) {
    for (int state : {int(DNYoutubeJobFailed), int(DNYoutubeJobFinished)}) {
        // A new job and row for each state, so that the failed pass leaves nothing behind for the
        // finished one.
        auto node = job();
        auto row = DNYoutubeCell::youtubeCell();
        row->setData(node);
        node->setState(state);
        // An empty event is enough, as the checks depend on the job's state and not on where the
        // click fell.
        const auto menu = row->menuForEvent(platform::Event{});
        ASSERT_EQ(menu->numberOfItems(), 3);
        const bool finished = state == DNYoutubeJobFinished;
        // Go by what an item does and not by its tag's name: in this menu SkipTag marks the item
        // that opens the page, while RemoveTag and OpenTag mark items that need the finished file.
        EXPECT_TRUE(menu->itemWithTag(DNYoutubeCell::SkipTag)->isEnabled()) << "the page opens in any state";
        EXPECT_EQ(menu->itemWithTag(DNYoutubeCell::RemoveTag)->isEnabled(), finished) << state;
        EXPECT_EQ(menu->itemWithTag(DNYoutubeCell::OpenTag)->isEnabled(), finished) << state;
    }
}

// Writes down what the list reports, in order, and does nothing else. So when a row disappears
// after its remove button is used, the list itself took it out and not this delegate.
class ListDelegate : public NXYoutubeViewDelegate {
public:
    void removeYoutubeNode(const DNYoutubeNodePtr& node) override { removed.push_back(node); }
    void skippedYoutubeNode(const DNYoutubeNodePtr& node) override { skipped.push_back(node); }
    void selectYoutubeNode(const DNYoutubeNodePtr& node) override { selected.push_back(node); }
    std::vector<DNYoutubeNodePtr> removed, skipped, selected;
};

// The animations the list starts: moves of rows (by their length) and fades (with their rows).
struct StartedAnimations {
    // One fade as it was when it started, copied out because the observer is handed the animation
    // only by reference.
    struct Fade {
        std::vector<std::shared_ptr<platform::View>> rows;
        double duration, frameRate;
        bool blocking;
    };
    // The start observer is shared by all animations, so the one found here is kept and put back
    // by the destructor. The lambda holds this object's address, so the object must not be copied
    // or moved while it is installed.
    StartedAnimations() {
        previous = platform::Animation::setStartObserver([this](const platform::Animation& animation) {
            // Whatever is not a ViewAnimation is counted as a move of a row, so an unrelated
            // animation started meanwhile would end up in `moves`.
            if (const auto* fade = dynamic_cast<const platform::ViewAnimation*>(&animation)) {
                Fade seen{{}, fade->duration(), fade->frameRate(),
                          fade->animationBlockingMode() == platform::AnimationBlockingMode::Blocking};
                // Only targets that fade out are kept. A view animation without any would still be
                // recorded, with an empty list of rows.
                for (const auto& entry : fade->viewAnimations())
                    if (entry.effect == platform::ViewAnimationEffect::FadeOut) seen.rows.push_back(entry.target);
                fades.push_back(seen);
            } else {
                moves.push_back(animation.duration());
            }
        });
    }
    ~StartedAnimations() { platform::Animation::setStartObserver(previous); }
    void clear() { moves.clear(), fades.clear(); }
    std::vector<double> moves;
    std::vector<Fade> fades;
    std::function<void(const platform::Animation&)> previous;
};

TEST(JobList, RowsLeaveTheListAndTheRestMovesUp) {
    // Declared first so that it is destroyed last: animations started while the list and window go
    // away still find a living observer.
    StartedAnimations animations;
    auto window = kittest::showWindow(Rect(100, 100, 600, 400));
    auto list = std::make_shared<NXYoutubeView>(Rect(0, 0, 600, 400));
    window->contentView()->addSubview(list);
    auto delegate = std::make_shared<ListDelegate>();
    list->setDelegate(delegate);
    const std::vector<DNYoutubeNodePtr> jobs = {job(), job(), job()};
    for (const auto& j : jobs) list->addYoutubeVideo(j);
    list->reloadData();
    // No run loop has turned since reloadData, yet the frame already gives the row's final place;
    // the slide is still to be played. The third row starts two row heights down.
    ASSERT_EQ(list->cellOf(jobs[2])->frame().minY(), 2 * DNYoutubeCell::kRowHeight);
    // New rows slide in from above, in half a second; rows already in place do not move.
    EXPECT_EQ(animations.moves, std::vector<double>(3, NXYoutubeView::kLayoutDuration));
    animations.clear();
    // Nothing has changed since the last layout, so a second reload must not start the slides
    // again.
    list->reloadData();
    EXPECT_TRUE(animations.moves.empty());

    // Three rows have the places 0 to 2, so 3 is the first one past the end.
    list->removeVideoAtIndex(3);
    EXPECT_EQ(list->dataSource().size(), 3u) << "a place past the end removes nothing";

    // The skip and remove buttons of the middle row.
    const auto middle = list->cellOf(jobs[1]);
    // One handler serves both buttons and tells them apart by the sender passed in. Skip is only
    // reported to the delegate and leaves the row in the list; remove is reported and takes the
    // row out.
    middle->onRemoveORSkiped(middle->skipButton().get());
    EXPECT_EQ(delegate->skipped, std::vector<DNYoutubeNodePtr>{jobs[1]});
    middle->onRemoveORSkiped(middle->removeButton().get());
    EXPECT_EQ(delegate->removed, std::vector<DNYoutubeNodePtr>{jobs[1]});
    EXPECT_EQ(list->dataSource(), (std::vector<DNYoutubeNodePtr>{jobs[0], jobs[2]}));
    // The third job moves from two row heights down to one, filling the gap.
    EXPECT_EQ(list->cellOf(jobs[2])->frame().minY(), DNYoutubeCell::kRowHeight);
    EXPECT_EQ(middle->superview(), nullptr);
    // The removed row faded out before it went (the click waits for it); then the last one slid up.
    ASSERT_EQ(animations.fades.size(), 1u);
    EXPECT_EQ(animations.fades[0].rows, std::vector<std::shared_ptr<platform::View>>{middle});
    EXPECT_EQ(animations.fades[0].duration, NXYoutubeView::kRemoveRowFadeDuration);
    EXPECT_EQ(animations.fades[0].frameRate, NXYoutubeView::kFadeFrameRate);
    EXPECT_TRUE(animations.fades[0].blocking);
    // One move and not two: the first row was already in its place, and only the row below the gap
    // has to slide.
    EXPECT_EQ(animations.moves, std::vector<double>{NXYoutubeView::kLayoutDuration});

    // A click selects one row at a time and tells the window.
    list->cellOf(jobs[0])->mouseDown(platform::Event{});
    list->cellOf(jobs[2])->mouseDown(platform::Event{});
    EXPECT_EQ(list->selelectedNode(), jobs[2]);
    EXPECT_EQ(delegate->selected.back(), jobs[2]);

    jobs[0]->setState(DNYoutubeJobFinished);
    animations.clear();
    // The row is fetched while its job is still in the list, to compare it afterwards with the one
    // that faded.
    const auto finishedRow = list->cellOf(jobs[0]);
    list->removeFinishedVideo();
    EXPECT_EQ(list->dataSource(), std::vector<DNYoutubeNodePtr>{jobs[2]});
    ASSERT_EQ(animations.fades.size(), 1u);
    EXPECT_EQ(animations.fades[0].rows, std::vector<std::shared_ptr<platform::View>>{finishedRow});
    // Removing finished rows together has a fade length of its own, apart from that of a single
    // row's remove button.
    EXPECT_EQ(animations.fades[0].duration, NXYoutubeView::kRemoveFadeDuration);
    EXPECT_TRUE(animations.fades[0].blocking);
    list->removeVideos({});
    // Still the one fade from removeFinishedVideo above, as the record was not cleared in between.
    EXPECT_EQ(animations.fades.size(), 1u) << "nothing to remove fades nothing";
    // A row out of the list follows its job no more.
    jobs[0]->setState(DNYoutubeJobFailed);
    EXPECT_EQ(middle->stateField()->stringValue(), "0.00/10.00 Mb");
    list->removeAllVideo();
    EXPECT_TRUE(list->dataSource().empty());
}

// The list as the downloader lays it out: a lone row, rows added after it and rows removed again
// each span the list's visible width, with the skip and remove buttons inside.
TEST(JobList, RowsSpanTheVisibleWidthHoweverManyThereAre) {
    auto window = kittest::showWindow(Rect(100, 100, 600, 400));
    // Twenty points wider than a row's standard width, so rows that merely kept that width would
    // fail the check.
    auto list = std::make_shared<NXYoutubeView>(Rect(10, 10, DNYoutubeCell::kRowWidth + 20, 380));
    window->contentView()->addSubview(list);
    kittest::pump();
    std::vector<DNYoutubeNodePtr> jobs;
    // Reads `jobs` at the time of the call, so the list and `jobs` must be kept in step before it
    // is used.
    auto expectRowsInside = [&](const char* when) {
        list->reloadData();
        // Half as long again as the slide takes, so that the rows are at rest when measured.
        platform::RunLoop::main().runFor(NXYoutubeView::kLayoutDuration * 1.5);
        // Read afresh on each call, after the layout, and taken from the content view, since that
        // is the width the rows can be seen in.
        const double visible = list->contentView()->frame().width();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const auto cell = list->cellOf(jobs[i]);
            SCOPED_TRACE(std::string(when) + ", row " + std::to_string(i));
            EXPECT_EQ(cell->frame().minX(), 0);
            EXPECT_EQ(cell->frame().width(), visible);
            for (const auto& button : {cell->skipButton(), cell->removeButton()})
                EXPECT_LE(button->frame().maxX(), visible);
        }
    };
    jobs.push_back(job());
    list->addYoutubeVideo(jobs.back());
    expectRowsInside("one row");
    for (int more = 0; more < 5; ++more) {
        jobs.push_back(job());
        list->addYoutubeVideo(jobs.back());
    }
    expectRowsInside("six rows, more than the list shows");
    while (jobs.size() > 1) {
        // The list is told first, because pop_back would take away the job that back() names.
        list->removeVideo(jobs.back());
        jobs.pop_back();
    }
    expectRowsInside("one row left");
}

// Whether a pixel of the picture inside the rectangle (the window's coordinates) passes the test.
bool anyPixel(const platform::Image& picture, const Rect& rect,
              const std::function<bool(const Color&)>& test) {
    // Steps through the rectangle a point at a time, half a point in from its edges, to hit the
    // middle of pixels. A 24 by 4 rectangle gives 96 samples; an empty one gives none, and the
    // answer is false.
    for (double y = rect.minY() + 0.5; y < rect.maxY(); ++y)
        for (double x = rect.minX() + 0.5; x < rect.maxX(); ++x)
            if (test(picture.colorAtPoint({x, y}))) return true;
    return false;
}

// Blue must be strong and well above red. White fails, since its blue is no higher than its red,
// so neither a light background nor the white percentage counts as fill.
bool isBarFill(const Color& c) {
    return c.blue > 0.6 && c.blue > c.red + 0.3;
}

TEST(JobRow, LooksRightInEveryState) {
    // Six rows high, one for each state, so that a single picture holds them all.
    auto window = kittest::showWindow(Rect(100, 100, 580, 6 * DNYoutubeCell::kRowHeight));
    auto list = std::make_shared<NXYoutubeView>(window->contentView()->bounds());
    window->contentView()->addSubview(list);
    struct Look {
        int state;
        double filled;                          // the part of the bar filled
        std::function<bool(const Color&)> ink;  // the state words' colour
    };
    // The three colour tests are loose because the edges of letters blend with the background. The
    // row's green (0, 0.55, 0.1) and red (0.85, 0.1, 0.1) pass their own test and fail the others.
    auto black = [](const Color& c) { return std::max({c.red, c.green, c.blue}) < 0.35; };
    auto green = [](const Color& c) {
        return c.green > 0.3 && c.green > c.red + 0.2 && c.green > c.blue + 0.15;
    };
    auto red = [](const Color& c) { return c.red > 0.5 && c.red > c.green + 0.3 && c.red > c.blue + 0.3; };
    const Look looks[] = {{0, 0, black}, {1, 0, black}, {2, 0.4, black},
                          {3, 1, green}, {4, 0, red},   {5, 0, red}};
    std::vector<DNYoutubeNodePtr> jobs;
    for (const Look& look : looks) {
        const int state = look.state;
        auto node = job();
        jobs.push_back(node);
        list->addYoutubeVideo(node);
        if (state == DNYoutubeJobFailed) node->setFailureReason("The server answered 404 for http://127.0.0.1/v.");
        // Each job climbs as a real one does: for 5 it goes through 1, 2 and 5, and for 1 it stops
        // at the first step. Bytes are set after state 2, and 4 of 10 MiB give the 0.4 in the
        // table.
        if (state >= 1) node->setState(1);
        if (state >= 2) node->setState(2);
        if (state == 2) node->setDownloadSize(std::int64_t(4 * kMiB));
        if (state > 2) node->setState(state);
        if (state == 3) node->setDownloadSize(std::int64_t(10 * kMiB));
    }
    list->reloadData();
    // Halfway, the rows are on their way down from above the list.
    platform::RunLoop::main().runFor(NXYoutubeView::kLayoutDuration / 2);
    // Only the saving is checked here; the halfway picture itself is for a person to look at.
    EXPECT_TRUE(window->imageOfWindow().savePNG(kittest::picturesFolder() + "/job-rows-sliding-in.png"));
    // With the half already run this makes one and a half times the slide, so the rows have come
    // to rest before the picture that is measured.
    platform::RunLoop::main().runFor(NXYoutubeView::kLayoutDuration);
    kittest::pump();
    const platform::Image picture = window->imageOfWindow();
    EXPECT_TRUE(picture.savePNG(kittest::picturesFolder() + "/job-rows.png"));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Look& look = looks[i];
        SCOPED_TRACE("state " + std::to_string(look.state));
        const auto row = list->cellOf(jobs[i]);
        // Converted to the window's coordinates, because the picture is of the whole window.
        const Rect bar = row->progressbar()->convertRectToView(row->progressbar()->bounds(), nullptr);
        const double middle = bar.midY();
        // The fill reaches as far as the job came, and no further.
        for (double part : {0.1, 0.3, 0.5, 0.9}) {
            // For the bar filled to 0.4, the points at 0.1 and 0.3 must be fill and those at 0.5
            // and 0.9 must not. An empty bar must show none, a full one all four.
            EXPECT_EQ(isBarFill(picture.colorAtPoint({bar.minX() + part * bar.width(), middle})),
                      part < look.filled)
                << "at " << part << " of the bar";
        }
        // A filled bar carries its percentage in white at the end of the fill.
        if (look.filled > 0) {
            // (Short of the fill's rounded end, where the row around it may show.)
            const double end = bar.minX() + look.filled * bar.width() - bar.height() / 2;
            // For a bar 200 wide and 16 high starting at 0 and filled to 0.4, `end` is 80 - 8 = 72
            // and the strip searched runs from 48 to 72. Fill pixels cannot pass for white here,
            // as their red is below 0.7.
            const Rect fillEnd(end - 24, middle - 2, 24, 4);
            EXPECT_TRUE(anyPixel(picture, fillEnd, [](const Color& c) {
                return std::min({c.red, c.green, c.blue}) > 0.9;
            })) << "the percentage";
        }
        const Rect words = row->stateField()->convertRectToView(row->stateField()->bounds(), nullptr);
        EXPECT_TRUE(anyPixel(picture, words, look.ink)) << "the state's words in their colour";
    }
}

// `color` is compared only where `isColor` is true; the other cases leave it at its default.
struct ColorCase {
    const char* text;
    bool isColor;
    Color color;
};

TEST(ColouredButton, TakesFourPartsAsItsTitleColour) {
    // Four numbers joined by "x": red, green, blue and alpha. Two parts, five parts and an empty
    // text must all give no colour, so the count has to be exactly four.
    for (const ColorCase& c : {ColorCase{"1.0x0.5x0x1", true, Color::rgb(1, 0.5, 0, 1)},
                               ColorCase{"0x0x0x0.5", true, Color::rgb(0, 0, 0, 0.5)},
                               ColorCase{"1.0x0.5", false, {}}, ColorCase{"1x1x1x1x1", false, {}},
                               ColorCase{"", false, {}}}) {
        const auto color = NXButton::colorFromComponents(c.text);
        ASSERT_EQ(color.has_value(), c.isColor) << c.text;
        if (color) {
            // Alpha is compared apart because sameColor leaves it out; without this the 0.5 of the
            // second case would go unchecked.
            EXPECT_TRUE(sameColor(*color, c.color) && std::abs(color->alpha - c.color.alpha) < 0.01) << c.text;
        }
    }
    NXButton button(Rect(0, 0, 100, 30));
    // The title must be set before the colour is read, as an empty title would have no first run
    // to look at.
    button.setTitle("Download Now");
    button.setColorCompanets("1.0x0.5");
    // Text that is no colour is still kept and handed back as given, while the title is drawn in
    // white.
    EXPECT_EQ(button.colorCompanets(), "1.0x0.5");
    EXPECT_TRUE(sameColor(button.attributedTitle().runs().front().attributes.foregroundColor, Color::whiteColor()));
    button.setColorCompanets("1.0x0.5x0x1");
    // The title changes after the colour was set, and the new words must take that colour on. The
    // downloader's button changes its words in this way when a run starts.
    button.setTitle("Stop All");
    EXPECT_EQ(button.attributedTitle().string(), "Stop All");
    EXPECT_TRUE(sameColor(button.attributedTitle().runs().front().attributes.foregroundColor,
                          Color::rgb(1, 0.5, 0)));
}

}  // namespace
