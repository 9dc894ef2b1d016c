// The downloader's sheets and window on the offscreen platform: the address sheet analysing
// addresses of a loopback server (its choices, its default, its reasons, a replaced analysis, the
// cover, the hand-over on OK), the options sheet's Done and size, and the window's collection of
// finished downloads for the conversion list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "KitTestSupport.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "YoutubeTestSupport.h"
#include "fakes/FakeAlertPresenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/VideoView.h"
#include "platform/system/Workspace.h"
#include "controls/NXSlider.h"
#include "playerModel/NXPreloadSlider.h"
#include "youtube/views/DNYoutubeCell.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"
#include "youtube/DNYoutubeDownloadManager.h"
#include "youtube/views/DNYoutubeChoiceList.h"
#include "youtube/views/DNYoutubeParseSheet.h"
#include "youtube/views/NXVideoDownloadOption.h"
#include "youtube/views/NXYoutubeControlller.h"

using platform::Rect;
using youtubetest::mediaURL;

namespace {

// Keeps each choice it is handed, so a test can check how many arrived, when, and what they held.
class Chooser : public DNYoutubeParseSheetDelegate {
public:
    void userHaveChoosedWhatHeWant(const DNYoutubeParseChoice& choice) override { choices.push_back(choice); }
    std::vector<DNYoutubeParseChoice> choices;
};

// Gives each test a newly created address sheet, already shown on a host window and reporting to a
// Chooser.
class AddressSheet : public testing::Test {
protected:
    void SetUp() override {
        // These settings are shared by the process, so the preferences are set before each test.
        // The row expected to be ticked depends on them.
        auto setting = DNSetting::shareSetting()->downloadSetting();
        setting->setFavFormat("mp4");
        setting->setFavResolution("240P");
        window = kittest::showWindow(Rect(100, 100, 800, 560));
        sheet = DNYoutubeParseSheet::create();
        ASSERT_TRUE(sheet);
        chooser = std::make_shared<Chooser>();
        sheet->setDelegate(chooser);
        sheet->displayPanelWithWindow(*window);
    }
    void TearDown() override {
        // Some tests close the sheet themselves, and one also resets the pointer. Asking the
        // window first avoids ending a sheet twice, and avoids reaching through a null sheet.
        if (window->attachedSheet()) window->endSheet(sheet->panel.get());
        sheet.reset();
    }
    // Runs one whole analysis: it sets the text, calls the change handler by hand, starts the
    // analysis and turns the main loop until the sheet is idle, for at most 60 seconds. A timeout
    // is a fatal failure that leaves only this helper, so the calling test goes on to its own
    // checks.
    void analyse(const std::string& address) {
        sheet->youtubeURLAddress->setStringValue(address);
        sheet->controlTextDidChange(*sheet->youtubeURLAddress);
        sheet->userWantAnalyzeURL(nullptr);
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !sheet->isInAnalyzingURL(); }, 60));
    }
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<DNYoutubeParseSheet> sheet;
    std::shared_ptr<Chooser> chooser;
};

struct AddressCase {
    const char* name;
    std::string address;  // a path under /media/, or a text as typed
    // The number of rows the list must show. With 0 rows the OK button must stay disabled.
    int choices;
    // The row that must be ticked, counted from 0, or -1 when there is nothing to tick.
    int ticked;
    const char* says;  // in the sheet's message; "" when it has none
};

class AddressSheetCase : public AddressSheet, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressSheetCase, ListsTheChoicesOrSaysWhy) {
    const AddressCase& c = GetParam();
    // Text with neither "://" nor a space is taken as a path under /media/. So "pages/og.html"
    // becomes a loopback URL, while "clip dot mp4" goes into the field as it stands and is refused
    // as an address.
    analyse(c.address.find("://") == std::string::npos && c.address.find(' ') == std::string::npos
                ? mediaURL(c.address)
                : c.address);
    EXPECT_EQ(sheet->videoList->numberOfRows(), c.choices);
    EXPECT_EQ(sheet->videoList->indexOfSelect(), c.ticked);
    EXPECT_EQ(sheet->isReady2ClickOK(), c.choices > 0);
    EXPECT_EQ(sheet->okButton->isEnabled(), c.choices > 0);
    // Searching for "" finds it at position 0, so this check passes for any message when the case
    // expects none. The check of the hidden field below covers those cases.
    EXPECT_NE(sheet->failureMessage().find(c.says), std::string::npos) << sheet->failureMessage();
    EXPECT_EQ(sheet->messageField->isHidden(), std::string(c.says).empty());
    // Without a ticked row the index is -1, which names no row to read.
    if (c.ticked >= 0) {
        EXPECT_EQ(sheet->videoList->objectValue("colum1", c.ticked), "1");
    }
}

// The name of a case becomes the suffix of its test's name, so it has to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressSheetCase,
    testing::Values(AddressCase{"direct_file", "clip.mp4", 1, 0, ""},
                    // 120 and 240 lines: the preferred 240P is ticked.
                    AddressCase{"open_graph_page", "pages/og.html", 2, 1, ""},
                    AddressCase{"page_without_video", "pages/none.html", 0, -1, "could not be analysed"},
                    AddressCase{"missing", "nothing-here.mp4", 0, -1, "404"},
                    AddressCase{"not_an_address", "clip dot mp4", 0, -1, "not a web address"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST_F(AddressSheet, ClicksMoveTheTickAndTheCoverFollowsTheVideo) {
    analyse(mediaURL("pages/og.html"));
    ASSERT_EQ(sheet->videoList->numberOfRows(), 2);
    // The cover can arrive after the choices, so the end of the analysis is not enough to wait
    // for. The size of 64 by 48 tells the page's cover from the default one, which is 160 by 120.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return sheet->needDownloadNodeAndCover().cover.size() == platform::Size{64, 48}; }, 30))
        << "the page's cover did not come";
    // Takes a height in the list's own coordinates and converts it to those of the window, where
    // the click is delivered.
    auto clickRow = [&](double y) {
        const auto base = sheet->videoList->convertPointToView({60, y}, nullptr);
        kittest::click(*sheet->panel, base);
    };
    // 1.5 row heights is the middle of the second band of the list, yet it picks choice 0: the
    // first band holds no choice. Two choices therefore end at 3 row heights, and the click at 8.5
    // falls well below them and must leave the tick alone.
    clickRow(DNYoutubeChoiceList::kRowHeight * 1.5);  // the first choice
    EXPECT_EQ(sheet->videoList->indexOfSelect(), 0);
    clickRow(DNYoutubeChoiceList::kRowHeight * 8.5);  // below the rows
    EXPECT_EQ(sheet->videoList->indexOfSelect(), 0);
    // The tick is also kept in the segments of the link node, and moving it has to clear the
    // segment that was selected before.
    EXPECT_TRUE(sheet->currentLinkNode()->videosSegments()[0]->isSelected());
    EXPECT_FALSE(sheet->currentLinkNode()->videosSegments()[1]->isSelected());
    EXPECT_TRUE(sheet->panel->imageOfWindow().savePNG(kittest::picturesFolder() + "/address-sheet.png"));

    // A video without a cover keeps the default one, and no late cover of the page replaces it.
    analyse(mediaURL("clip.mp4"));
    // Gives a cover still on its way from the page time to arrive, since a check made at once
    // could pass too early.
    platform::RunLoop::main().runFor(0.5);
    EXPECT_EQ(sheet->needDownloadNodeAndCover().cover.size(), (platform::Size{160, 120}));
}

// Pasting does the work of typing and pressing Analyse, but only for an address. Other text must
// neither reach the field nor start an analysis.
TEST_F(AddressSheet, PastingAnAddressAnalysesItAndOtherTextChangesNothing) {
    platform::Application::setPasteboardString("a shopping list");
    sheet->userWantPasteURL(nullptr);
    EXPECT_EQ(sheet->youtubeURLAddress->stringValue(), "");
    EXPECT_FALSE(sheet->isInAnalyzingURL());
    // The line break at the end must not reach the field, which is compared with the bare address
    // below.
    platform::Application::setPasteboardString(mediaURL("clip.mp4") + "\n");
    sheet->userWantPasteURL(nullptr);
    EXPECT_EQ(sheet->youtubeURLAddress->stringValue(), mediaURL("clip.mp4"));
    EXPECT_TRUE(sheet->isURLAddressRight());
    // Nothing here presses Analyse, so becoming ready for OK shows that the paste itself started
    // the analysis.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return sheet->isReady2ClickOK(); }, 60));
    EXPECT_EQ(sheet->videoList->numberOfRows(), 1);
}

// Typed as a person types: text that is no address says why Analyse is grey, and whatever was said
// of the text before goes when it changes.
TEST_F(AddressSheet, TypingSaysWhyAnalyseIsGreyAndClearsAnEarlierMessage) {
    // Begins with a 404 message on show, so that each step below can prove it has gone.
    analyse(mediaURL("nothing-here.mp4"));
    ASSERT_NE(sheet->failureMessage().find("404"), std::string::npos) << sheet->failureMessage();
    // Sends real key events to the panel's window, unlike analyse(), which sets the text and calls
    // the handler. The address field therefore has to hold the keyboard focus.
    auto type = [&](const std::string& text) {
        for (char c : text) QTest::keyClick(kittest::qtWindow(*sheet->panel), c);
        kittest::pump();
    };
    // Selects everything first, so the first typed character replaces the old text. An empty text
    // types no character, so Backspace has to remove the selection instead.
    auto retype = [&](const std::string& text) {
        kittest::keyClick(*sheet->panel, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            kittest::keyClick(*sheet->panel, Qt::Key_Backspace);
        else
            type(text);
    };
    // One edit and the state expected after it. The steps build on each other: the third types "
    // x" behind the address that the second left in the field.
    struct Step {
        std::function<void()> edit;
        std::string field;
        bool analysable;
        const char* says;  // "" for no message
    };
    const std::string address = mediaURL("clip.mp4");
    const std::vector<Step> steps{
        {[&] { retype("clip"); }, "clip", false, "not a web address"},
        {[&] { retype(address); }, address, true, ""},
        {[&] { type(" x"); }, address + " x", false, "not a web address"},
        {[&] { retype(""); }, "", false, ""},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].edit();
        // Fatal, because later steps start from this text and would fail for a misleading reason.
        ASSERT_EQ(sheet->youtubeURLAddress->stringValue(), steps[i].field);
        EXPECT_EQ(sheet->analyzeButton->isEnabled(), steps[i].analysable);
        EXPECT_EQ(sheet->messageField->isHidden(), std::string(steps[i].says).empty());
        EXPECT_EQ(sheet->messageField->stringValue().find("404"), std::string::npos);
        if (*steps[i].says != '\0') {
            EXPECT_NE(sheet->messageField->stringValue().find(steps[i].says), std::string::npos)
                << sheet->messageField->stringValue();
        }
    }
}

// The first analysis is started without waiting, so the second begins while it may still be
// running. The first page has no video and would leave no rows and a message, so one row and an
// empty message show that its result was not applied.
TEST_F(AddressSheet, ALaterAnalysisReplacesAnEarlierOne) {
    sheet->youtubeURLAddress->setStringValue(mediaURL("pages/none.html"));
    sheet->userWantAnalyzeURL(nullptr);
    analyse(mediaURL("clip.mp4"));
    platform::RunLoop::main().runFor(1.0);  // time for the first analysis to end too
    EXPECT_EQ(sheet->videoList->numberOfRows(), 1);
    EXPECT_EQ(sheet->failureMessage(), "");
    EXPECT_TRUE(sheet->isReady2ClickOK());
}

TEST_F(AddressSheet, OKHandsOverWhatWasShownEvenWhenTheSheetIsOpenedAgain) {
    analyse(mediaURL("clip.mp4"));
    sheet->onOK(nullptr);
    EXPECT_TRUE(chooser->choices.empty()) << "the window hears of the choice a moment after the sheet closed";
    // Opened again before the main loop has turned, so a new showing of the sheet lies between OK
    // and the hand-over. The choice must still carry the link node and the cover from before.
    sheet->displayPanelWithWindow(*window);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !chooser->choices.empty(); }, 5));
    ASSERT_TRUE(chooser->choices[0].linkNode);
    EXPECT_EQ(chooser->choices[0].linkNode->title(), "clip");
    EXPECT_TRUE(chooser->choices[0].cover.isValid());

    // Cancel during an analysis hands nothing over, and its late result is dropped.
    sheet->youtubeURLAddress->setStringValue(mediaURL("clip.mp4"));
    sheet->userWantAnalyzeURL(nullptr);
    sheet->onCancel(nullptr);
    // Long enough for the cancelled analysis to end. The count stays at the 1 that came from the
    // OK above.
    platform::RunLoop::main().runFor(1.5);
    EXPECT_EQ(chooser->choices.size(), 1u);
    EXPECT_FALSE(sheet->currentLinkNode());
}

// A loopback server that takes connections and never answers; it counts them and the hang-ups.
class SilentServer {
public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at 0, so the system picks a free one, and getsockname reads it back for
        // url(). If any call fails, the thread is not started and port_ stays 0.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentServer() {
        // The order matters: serve() polls the listener until it sees the flag, so the thread is
        // joined before the listener is closed. The 20 ms limit on each poll lets the thread
        // notice the flag without any traffic.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Written by the server's thread and read by the test's thread while it waits, hence atomic.
    std::atomic<int> accepted{0}, hungUp{0};

private:
    void serve() {
        // Entry 0 is the listener for the whole run, and the connections follow it.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        while (!stop_) {
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            // Goes from the last entry down to 1, so erasing one shifts only entries already
            // handled, and the listener is passed over. With three entries it visits 2, then 1.
            for (std::size_t i = fds.size(); i-- > 1;) {
                char buffer[4096];
                // A positive count is part of a request, which is read and dropped without a
                // reply. Zero means the other end closed and a negative value is an error; both
                // count as a hang-up.
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && ::recv(fds[i].fd, buffer, sizeof buffer, 0) <= 0) {
                    ::close(fds[i].fd);
                    fds.erase(fds.begin() + std::ptrdiff_t(i));
                    ++hungUp;
                }
            }
            if (fds[0].revents & POLLIN) {
                fds.push_back({::accept(listener_, nullptr, nullptr), POLLIN, 0});
                ++accepted;
            }
        }
        // Connections still open at the stop are closed without being counted as hang-ups. The
        // listener is left to the destructor.
        for (std::size_t i = 1; i < fds.size(); ++i) ::close(fds[i].fd);
    }
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Uses the steady clock, so a change of the system time cannot distort a measured wait.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The analysis's fetch waits this long for a silent server.
constexpr double kFetchTimeout = 20;

TEST_F(AddressSheet, ClosingDuringAnAnalysisReturnsAtOnceAndEndsItsRequest) {
    SilentServer silent;
    auto& loop = platform::RunLoop::main();
    sheet->youtubeURLAddress->setStringValue(silent.url("/watch.html"));
    sheet->userWantAnalyzeURL(nullptr);
    // An accepted connection proves that the analysis is inside its request, which is the moment
    // the close has to interrupt.
    ASSERT_TRUE(loop.runUntil([&] { return silent.accepted == 1; }, 60));
    window->endSheet(sheet->panel.get());
    const auto closed = std::chrono::steady_clock::now();
    // Destroying the sheet is the step being timed. If it waited for the running fetch it would
    // take about 20 seconds, so the limit of 10 tells the two apart.
    sheet.reset();
    const double closing = secondsSince(closed);
    EXPECT_LT(closing, kFetchTimeout / 2) << "closing waited for the analysis";
    // The server counts a hang-up only when the client's end closes or fails. Seeing it within 10
    // seconds of the close means the request was cut short and did not run into its timeout.
    ASSERT_TRUE(loop.runUntil([&] { return silent.hungUp == 1; }, 60));
    EXPECT_LT(secondsSince(closed), kFetchTimeout / 2) << "the analysis's request ran on after the close";
    EXPECT_EQ(silent.accepted, 1) << "the cancelled analysis asked again";
}

TEST_F(AddressSheet, FinishedAnalysesAndCoversLeaveNoThreadsBehind) {
    auto& loop = platform::RunLoop::main();
    for (int i = 0; i < 10; ++i) {
        analyse(mediaURL("pages/og.html"));
        ASSERT_TRUE(sheet->isReady2ClickOK()) << sheet->failureMessage();
        // The analysis may be over while a cover is still loading, so each round waits until no
        // job is unfinished.
        ASSERT_TRUE(loop.runUntil([&] { return sheet->backgroundJobs().unfinishedCount() == 0; }, 60));
    }
    // size() may still include finished jobs, so a small remainder is allowed. A sheet that kept
    // one thread for each analysis would hold at least ten by now.
    EXPECT_LE(sheet->backgroundJobs().size(), 2u) << "the sheet keeps every thread it started";
}

// What is entered in the options sheet, and whether Done must store it or refuse it.
struct DoneCase {
    bool proxyOn;
    const char* address;
    const char* port;
    bool accepted;
};

TEST(DownloadOptions, DoneStoresTheProxyOnlyWhenItCanBeUsed) {
    auto window = kittest::showWindow(Rect(100, 100, 800, 560));
    // With the proxy on, ports 1 and 65535 are the accepted ends of the range, while 0 and 65536
    // fall just outside. A blank address is refused as well. With the proxy off neither field is
    // judged, so even "abc" is stored.
    for (const DoneCase& c : {DoneCase{true, "proxy.local", "0", false}, DoneCase{true, "proxy.local", "1", true},
                              DoneCase{true, "proxy.local", "65535", true}, DoneCase{true, "proxy.local", "65536", false},
                              DoneCase{true, "proxy.local", "abc", false}, DoneCase{true, "proxy.local", "-8", false},
                              DoneCase{true, " ", "8080", false}, DoneCase{true, "proxy.local", "3128x", true},
                              DoneCase{false, "", "abc", true}}) {
        const std::string where = std::string(c.address) + ":" + c.port + (c.proxyOn ? " on" : " off");
        auto setting = std::make_shared<NXVideoDownloadSetting>();
        auto option = NXVideoDownloadOption::create(setting);
        ASSERT_TRUE(option);
        option->displayPanelWithWindow(*window);
        // Segment 0 turns the proxy on and segment 1 turns it off. The handler is then called
        // directly, and it both stores the switch and resizes the sheet.
        option->enableProxy->setSelectedSegment(c.proxyOn ? 0 : 1);
        option->enableProxyChanged(option->enableProxy.get());
        EXPECT_EQ(setting->isProxyEnabled(), c.proxyOn) << "the switch is stored at once: " << where;
        EXPECT_EQ(option->optionPanel->contentView()->frame().height(),
                  c.proxyOn ? NXVideoDownloadOption::kHeightWithProxy : NXVideoDownloadOption::kHeightWithoutProxy);
        EXPECT_EQ(option->optionalBox->isHidden(), !c.proxyOn);
        option->proxyAddress->setStringValue(c.address);
        option->proxyPort->setStringValue(c.port);
        option->doneSetting(nullptr);
        EXPECT_EQ(option->wrongNotice->isHidden(), c.accepted) << where;
        // A refused Done must leave the settings as they were, which for a new object is an empty
        // address and port 8080.
        EXPECT_EQ(setting->proxyAddress(), c.accepted ? c.address : "") << where;
        EXPECT_EQ(setting->proxyPort(), c.accepted ? c.port : "8080") << where;
        // A refused Done leaves the sheet open with its notice, so it is ended here before being
        // shown again below.
        if (!c.accepted) {
            if (c.proxyOn && std::string(c.port) == "0") {
                EXPECT_TRUE(option->optionPanel->imageOfWindow().savePNG(kittest::picturesFolder() +
                                                                          "/options-sheet-refused.png"));
            }
            window->endSheet(option->optionPanel.get());
        }
        // Shown again, the sheet starts from what is stored, not from what was refused.
        option->displayPanelWithWindow(*window);
        EXPECT_EQ(option->proxyPort->stringValue(), setting->proxyPort()) << where;
        EXPECT_TRUE(option->wrongNotice->isHidden());
        window->endSheet(option->optionPanel.get());
    }
}

// Done is never pressed here: each handler has to write its own value to the settings.
TEST(DownloadOptions, ChoicesAreStoredAtOnce) {
    auto window = kittest::showWindow(Rect(100, 100, 800, 560));
    auto setting = std::make_shared<NXVideoDownloadSetting>();
    auto option = NXVideoDownloadOption::create(setting);
    option->displayPanelWithWindow(*window);
    EXPECT_TRUE(option->optionPanel->imageOfWindow().savePNG(kittest::picturesFolder() + "/options-sheet.png"));
    // Item 1 is expected to store "webm" and item 5 of the resolutions "Highest Definition", so
    // reordering either menu breaks this test. Both handlers are given no sender and must read
    // their pop-up themselves.
    option->formatPopUp->selectItemAtIndex(1);
    option->formatChanged(nullptr);
    option->resolutionPopUp->selectItemAtIndex(5);
    option->resolutionChanged(nullptr);
    option->speed->setState(1);
    option->speedLimitedChanged(option->speed.get());
    option->shutdown->setState(1);
    option->shutdownChanged(option->shutdown.get());
    EXPECT_EQ(setting->favFormat(), "webm");
    EXPECT_EQ(setting->favResolution(), "Highest Definition");
    EXPECT_TRUE(setting->isSpeedLimited());
    EXPECT_TRUE(setting->isFinishedShutdown());
    window->endSheet(option->optionPanel.get());
}

TEST(DownloaderWindow, CollectsFinishedFilesForTheListOnlyWithTheBoxOn) {
    const std::string folder = vantrel::testing::makeTempFolder("collected");
    const std::string first = folder + "/first.mp4", second = folder + "/second.mp4", gone = folder + "/gone.mp4";
    // The files only have to exist, so one byte will do. The third path is never created.
    std::ofstream(first) << "x";
    std::ofstream(second) << "x";
    // Announces a finished download with its path, then turns the main loop briefly so that work
    // put off by the observers can run too.
    auto finished = [](const std::string& path) {
        platform::NotificationCenter::defaultCenter().post(DNNotificationAYoutubeDownloadFinished, nullptr, path);
        platform::RunLoop::main().runFor(0.05);
    };
    auto controller = NXYoutubeControlller::create();
    ASSERT_TRUE(controller);
    controller->userStartDownload(nullptr);
    EXPECT_FALSE(controller->isDownloadStarted()) << "an empty list starts nothing";

    controller->extFuncCheckButton->setState(0);
    finished(first);
    EXPECT_TRUE(controller->fileListNeedToConvert().empty());
    controller->extFuncCheckButton->setState(1);
    finished(second);
    finished(gone);
    // This file was passed over while the box was off. Announced again with the box on it is
    // collected, now behind the second file.
    finished(first);
    // In the order they finished; a file that is not there is not handed on.
    EXPECT_EQ(controller->fileListNeedToConvert(), (std::vector<std::string>{second, first}));
    EXPECT_TRUE(controller->window()->imageOfWindow().savePNG(kittest::picturesFolder() + "/downloader.png"));
}

}  // namespace

namespace {

// Adds a job the way the address sheet does, through the delegate call, with one selected mp4
// segment and an empty cover. The job is read back as the last of the table's data, so new jobs
// must be appended, and before the call returns.
DNYoutubeNodePtr addJob(NXYoutubeControlller& controller, const std::string& address) {
    auto segment = std::make_shared<DNYoutubeVideoSegment>();
    segment->setContainerFormat("mp4");
    segment->setVideoURLs({address});
    segment->setIsSelected(true);
    auto link = DNYoutubeLinkNode::linkNode();
    link->setSourceURL(address);
    link->setVideosSegments({segment});
    controller.userHaveChoosedWhatHeWant({link, {}});
    return controller.youtubeTable->dataSource().back();
}

TEST(DownloaderWindow, PreviewPlaysTheSelectedJobFromTheWebOrSaysWhyNot) {
    auto controller = NXYoutubeControlller::create();
    ASSERT_TRUE(controller);
    auto& loop = platform::RunLoop::main();
    const auto job = addJob(*controller, mediaURL("clip.mp4"));
    controller->playAndStopYTVideo(nullptr);
    EXPECT_FALSE(controller->ovPlaybackControl()->playerProcessIdentifier()) << "nothing is selected";

    // Pressing the mouse on a cell selects its job, which is what makes playback possible.
    controller->youtubeTable->cellOf(job)->mouseDown(platform::Event{});
    EXPECT_TRUE(controller->isCanPlayback());
    controller->playAndStopYTVideo(nullptr);
    // Playback starts in its own time; the enabled position control is the sign that it is under
    // way.
    ASSERT_TRUE(loop.runUntil([&] { return controller->ytDurationControl->isEnabled(); }, 60))
        << controller->ovPlaybackControl()->lastErrorMessage();
    EXPECT_TRUE(job->isPlaying());
    EXPECT_TRUE(controller->logoView->isHidden());
    EXPECT_FALSE(controller->ovPlaybackControl()->openglView()->isHidden());
    EXPECT_TRUE(controller->isPlayBackReady());
    // The same action stops a job that is playing. The stop also completes later, so it is waited
    // for before the logo and controls are checked.
    controller->playAndStopYTVideo(nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return !job->isPlaying(); }, 30));
    EXPECT_FALSE(controller->logoView->isHidden());
    EXPECT_FALSE(controller->ytDurationControl->isEnabled());
    EXPECT_TRUE(controller->previewMessageField->isHidden());

    // The server has no such file, so the player must fail. The window then has to show a message
    // and keep the logo, with the job not marked as playing.
    const auto missing = addJob(*controller, mediaURL("nothing-here.mp4"));
    controller->youtubeTable->cellOf(missing)->mouseDown(platform::Event{});
    controller->playAndStopYTVideo(nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return !controller->previewMessageField->isHidden(); }, 60));
    EXPECT_FALSE(controller->previewMessageField->stringValue().empty());
    EXPECT_FALSE(missing->isPlaying());
    EXPECT_FALSE(controller->logoView->isHidden());
}

TEST(DownloaderWindow, ClosingWithDownloadsRunningAsksFirst) {
    // Takes the place of real alerts, so the question can be inspected and answered from the test.
    platform::fakes::ScopedAlertPresenter alerts;
    auto setting = DNSetting::shareSetting()->downloadSetting();
    // The setting is shared by the process and the second answer below turns it on, so it is
    // cleared both here and at the end.
    setting->setDonotShowQuitWarningAgain(false);
    auto controller = NXYoutubeControlller::create();
    ASSERT_TRUE(controller);
    int closed = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXYoutubeWindowWillCloseNotification, nullptr, [&](const platform::Notification&) { ++closed; });
    const auto running = addJob(*controller, mediaURL("clip.mp4"));
    // Only the state is set and no transfer runs; a job in this state is enough to make the window
    // ask.
    running->setState(DNYoutubeJobDownloading);
    controller->window()->makeKeyAndOrderFront();

    // False means not yet: the question is now open, and the window closes later, if the answer is
    // OK.
    EXPECT_FALSE(controller->windowShouldClose(*controller->window()));
    ASSERT_EQ(alerts->pendingSheetCount(), 1u);
    EXPECT_TRUE(alerts->shown.back().showsSuppressionButton);
    alerts->respondToSheet({1, false});  // Cancel: everything stays
    // Time for a close that should not happen to show itself.
    platform::RunLoop::main().runFor(0.5);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(controller->youtubeTable->dataSource().size(), 1u);

    EXPECT_FALSE(controller->windowShouldClose(*controller->window()));
    alerts->respondToSheet({0, true});  // OK, and do not ask again
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return closed == 1; }, 5));
    EXPECT_TRUE(setting->donotShowQuitWarningAgain());
    EXPECT_TRUE(controller->youtubeTable->dataSource().empty());
    platform::RunLoop::main().runFor(0.3);
    EXPECT_EQ(closed, 1) << "the window tells of its closing once";
    // The observer refers to a local counter, so it must go before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    setting->setDonotShowQuitWarningAgain(false);
}

// OK to the question runs the downloader's answer (its rows fading out included) only once the
// toolkit's code for the pressed button has returned: run inside it, the fade's event loop had the
// question deleted under that code, which then wrote to the freed question.
TEST(DownloaderWindow, OKToTheCloseQuestionLeavesTheQuestionWholeUntilItsClickEnds) {
    auto setting = DNSetting::shareSetting()->downloadSetting();
    setting->setDonotShowQuitWarningAgain(false);
    auto controller = NXYoutubeControlller::create();
    ASSERT_TRUE(controller);
    controller->window()->makeKeyAndOrderFront();
    int closed = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXYoutubeWindowWillCloseNotification, nullptr, [&](const platform::Notification&) { ++closed; });
    addJob(*controller, mediaURL("clip.mp4"))->setState(DNYoutubeJobDownloading);
    EXPECT_FALSE(controller->windowShouldClose(*controller->window()));
    // Lets the question appear, so that it is the active modal widget looked up next. No fake
    // presenter is installed here, because the test needs the real message box.
    kittest::pump();
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    bool clicking = false, deletedWhileClicked = false;
    // Notes whether the box dies while the flag is set. click() runs its handlers before it
    // returns, so the flag covers just the time spent inside the button's code.
    QObject::connect(question, &QObject::destroyed, [&] { deletedWhileClicked = clicking; });
    clicking = true;
    question->buttons().front()->click();  // OK
    clicking = false;
    EXPECT_FALSE(deletedWhileClicked) << "the question was deleted under its OK button's code";
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return closed == 1; }, 10));
    EXPECT_TRUE(controller->youtubeTable->dataSource().empty());
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(DownloaderWindow, ShutsTheComputerDownAfterTheLastDownloadOnlyWithTheBoxOn) {
    std::vector<std::vector<std::string>> asked;
    // Records the command instead of starting it, so the machine running the test stays on. The
    // workspace is shared, so the normal launcher is put back at the end.
    platform::Workspace::shared().setLauncher([&](const std::vector<std::string>& argv, platform::ExitHandler) {
        asked.push_back(argv);
        return true;
    });
    auto setting = DNSetting::shareSetting()->downloadSetting();
    setting->setIsFinishedShutdown(true);
    auto controller = NXYoutubeControlller::create();
    ASSERT_TRUE(controller);
    // The setting is on in both rounds, so the box alone decides. The checks follow each post
    // directly, without turning the main loop, so the window must react during the post itself.
    controller->extFuncCheckButton->setState(0);
    platform::NotificationCenter::defaultCenter().post(DNNotificationFinishedDownloadProcess);
    EXPECT_TRUE(asked.empty());
    controller->extFuncCheckButton->setState(1);
    platform::NotificationCenter::defaultCenter().post(DNNotificationFinishedDownloadProcess);
    EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{"systemctl", "poweroff"}}));
    setting->setIsFinishedShutdown(false);
    platform::Workspace::shared().setLauncher(platform::launchDetached);
}

}  // namespace

