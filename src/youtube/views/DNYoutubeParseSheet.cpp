/*
 * Takes an address through a check, a background analysis, a list of choices and a background
 * cover fetch, and ends by handing the chosen link to the delegate. Background jobs hold a weak
 * pointer to the sheet and post their results to the main run loop, where the sheet's state is
 * changed. A job also carries the value generation_ had when it started; showing the sheet, a new
 * analysis, OK and Cancel advance that counter, which turns older results away. The small setters
 * at the end keep the state flags and their controls in step.
 */
#include "youtube/views/DNYoutubeParseSheet.h"

#include <cstdlib>

#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "http/NXHTTPRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "youtube/DNYoutubeParser.h"
#include "youtube/views/DNYoutubeChoiceList.h"

namespace {

// Pause between ending the sheet in onOK and telling the delegate.
constexpr double kChoiceDelay = 0.25;
constexpr const char* kDefaultCover = "default_yt_cover.png";

}  // namespace

// The interface file is registered before it is loaded by name, and the delegate and handler are
// attached after loading, because the outlets are empty until then.
std::shared_ptr<DNYoutubeParseSheet> DNYoutubeParseSheet::create() {
    DNRegisterYoutubeParseViewNib();
    std::shared_ptr<DNYoutubeParseSheet> sheet(new DNYoutubeParseSheet());
    if (!platform::Nib::loadNibNamed("DNYoutubeParseView", *sheet) || !sheet->panel) return nullptr;
    sheet->youtubeURLAddress->setDelegate(sheet);
    // The sheet owns the list and the list owns this handler, so a strong pointer here would form
    // a cycle and keep the sheet from being destroyed.
    std::weak_ptr<DNYoutubeParseSheet> weak = sheet;
    sheet->videoList->setSelectionChanged([weak](int) {
        if (auto self = weak.lock()) self->setReady2ClickOK(self->currentLinkNode_ != nullptr);
    });
    return sheet;
}

DNYoutubeParseSheet::~DNYoutubeParseSheet() = default;

void DNYoutubeParseSheet::displayPanelWithWindow(platform::Window& window) {
    // Advanced before the fields are emptied, so a result still queued from an earlier showing
    // cannot fill them again.
    ++generation_;
    setReady2ClickOK(false);
    setURLAddressRight(false);
    setInAnalyzingURL(false);
    currentLinkNode_.reset();
    cover_ = platform::Image();
    videoList->setSegments({});
    youtubeURLAddress->setStringValue("");
    titleField->setStringValue("");
    showFailure("");
    imageView->setImage(platform::Image::imageNamed(kDefaultCover));
    // Held as a plain pointer for onOK and onCancel, so the window must still exist when either of
    // them ends the sheet.
    parentWindow_ = &window;
    std::weak_ptr<platform::Panel> weakPanel = panel;
    window.beginSheet(panel, [weakPanel](platform::ModalResponse) {
        if (auto p = weakPanel.lock()) p->orderOut();
    });
    // Given up first: the field kept by an earlier showing would not take the keys again.
    panel->makeFirstResponder(nullptr);
    panel->makeFirstResponder(youtubeURLAddress.get());
}

// ---- The address

std::string DNYoutubeParseSheet::notAnAddressMessage() {
    return platform::localizedString("This is not a web address (http or https).");
}

void DNYoutubeParseSheet::controlTextDidChange(platform::TextField& field) {
    const std::string text = field.stringValue();
    // Despite its name, a true result from isURLInvalied is treated throughout as an acceptable
    // address.
    setURLAddressRight(DNYoutubeParseController::isURLInvalied(text));
    // What was said of the text before no longer holds; Analyse greyed out says why.
    showFailure(isURLAddressRight_ || text.empty() ? std::string() : notAnAddressMessage());
}

void DNYoutubeParseSheet::userWantPasteURL(platform::Control*) {
    std::string text = platform::Application::pasteboardString();
    // Addresses copied from a page often come with a line end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    // Unusable clipboard text leaves the field, the message and a running analysis as they were.
    // Usable text is analysed at once, without a press on Analyse.
    if (!DNYoutubeParseController::isURLInvalied(text)) return;
    youtubeURLAddress->setStringValue(text);
    setURLAddressRight(true);
    invvokeAnalysis(text);
}

void DNYoutubeParseSheet::userWantAnalyzeURL(platform::Control*) {
    const std::string address = youtubeURLAddress->stringValue();
    // Tested again on the present text, so the flag does not depend on an edit having been
    // reported.
    setURLAddressRight(DNYoutubeParseController::isURLInvalied(address));
    if (!isURLAddressRight_) {
        showFailure(notAnAddressMessage());
        return;
    }
    invvokeAnalysis(address);
}

// ---- Analysis (its own thread) and its result (main thread)

void DNYoutubeParseSheet::invvokeAnalysis(const std::string& address) {
    // An earlier analysis is not cancelled here; it may run to its end, and finishedAnalysis then
    // drops it because its number is out of date.
    const unsigned long generation = ++generation_;
    setInAnalyzingURL(true);
    setReady2ClickOK(false);
    currentLinkNode_.reset();
    videoList->setSegments({});
    titleField->setStringValue("");
    showFailure("");
    imageView->setImage(platform::Image::imageNamed(kDefaultCover));
    cover_ = platform::Image();
    // The job may outlast the sheet. A strong pointer would keep the sheet alive meanwhile and
    // could let its last reference go on the job's thread.
    std::weak_ptr<DNYoutubeParseSheet> weak = weak_from_this();
    jobs_.start([weak, address, generation] {
        DNLog("will begin youtube website parse with URL: %s", address.c_str());
        bool tryAgain = false;
        std::string failure;
        auto link = DNYoutubeParser::analysisYoutubeWebSource(
            address, DNYoutubeParseController::youtubeParseDylibPath(true), &tryAgain, &failure);
        // A second attempt is made only when the parser asks for one and the newer library could
        // be downloaded. If that download fails, the message from the first attempt goes on to the
        // sheet.
        if (!link && tryAgain) {
            DNLog("Parse failed, try again");
            if (DNYoutubeParseController::downloadLatestYoutubeParseLib(""))
                link = DNYoutubeParser::analysisYoutubeWebSource(
                    address, DNYoutubeParseController::youtubeParseDylibPath(false), &tryAgain, &failure);
        }
        if (!link) DNLog("Warning: Parse youtube website failed");
        DNLog("will finish youtube website parse with URL: %s", address.c_str());
        platform::RunLoop::main().perform([weak, generation, link, failure] {
            if (auto self = weak.lock()) self->finishedAnalysis(generation, link, failure);
        });
    });
}

void DNYoutubeParseSheet::finishedAnalysis(unsigned long generation, DNYoutubeLinkNodePtr link,
                                           const std::string& failure) {
    if (generation != generation_) return;  // a later analysis replaced this one
    setInAnalyzingURL(false);
    // A link without segments counts as a failure too; the parser may have given no reason then,
    // so a general one stands in.
    if (!link || link->videosSegments().empty()) {
        currentLinkNode_.reset();
        showFailure(platform::localizedString("The address could not be analysed:") + " " +
                    (failure.empty() ? platform::localizedString("There is no video at this address.") : failure));
        return;
    }
    currentLinkNode_ = link;
    // The flags must be set before setSegments reads them. With best at 2 among four segments they
    // become false, false, true, false, which also clears earlier ticks.
    const std::size_t best = DNYoutubeParser::foundBestOneForApplePlatform(link->videosSegments());
    for (std::size_t i = 0; i < link->videosSegments().size(); ++i)
        link->videosSegments()[i]->setIsSelected(i == best);
    videoList->setSegments(link->videosSegments());
    titleField->setStringValue(link->title());
    // Needed here because setSegments does not call the selection handler that would otherwise
    // enable OK.
    setReady2ClickOK(true);
    if (!link->covers().empty()) loadVideoCover(link->covers().front());
}

void DNYoutubeParseSheet::loadVideoCover(const std::string& address) {
    const auto url = platform::net::URL::URLWithString(address);
    if (address.empty() || !url) return;
    // Read without advancing it: the cover belongs to the analysis just finished and goes stale
    // together with it.
    const unsigned long generation = generation_;
    std::weak_ptr<DNYoutubeParseSheet> weak = weak_from_this();
    // The settings are read on the main thread and copied into the job, which therefore does not
    // touch the shared object. An empty host means no proxy.
    const auto setting = DNSetting::shareSetting()->downloadSetting();
    const bool proxied = setting->isProxyEnabled() && !setting->proxyAddress().empty();
    const std::string proxyHost = proxied ? setting->proxyAddress() : std::string();
    const int proxyPort = proxied ? std::atoi(setting->proxyPort().c_str()) : 0;
    jobs_.start([weak, url = *url, generation, proxyHost, proxyPort] {
        auto request = NXHTTPRequest::requestWithURL(url);
        request->setTimeOutSeconds(20);
        if (!proxyHost.empty()) {
            request->setProxyHost(proxyHost);
            request->setProxyPort(proxyPort);
        }
        std::vector<std::uint8_t> bytes;
        const bool ran = DNYoutubeJobThreads::runRequest(request);
        const int status = request->responseStatusCode();
        // On an error or a status outside 200 to 299 the bytes stay empty; they are still posted,
        // and videoCoverLoaded ignores them, leaving the default cover in place.
        if (ran && !request->error() && status >= 200 && status < 300)
            if (const auto body = request->responseData()) bytes.assign(body->begin(), body->end());
        // The lambda is mutable because moving the captured bytes out changes them.
        platform::RunLoop::main().perform([weak, generation, bytes = std::move(bytes)]() mutable {
            if (auto self = weak.lock()) self->videoCoverLoaded(generation, std::move(bytes));
        });
    });
}

void DNYoutubeParseSheet::videoCoverLoaded(unsigned long generation, std::vector<std::uint8_t> data) {
    // A cover of an earlier analysis never replaces the current one.
    if (generation != generation_ || data.empty()) return;
    const platform::Image image = platform::Image::fromData(data);
    if (!image.isValid()) return;
    cover_ = image;
    imageView->setImage(image);
}

DNYoutubeParseSheet::Choice DNYoutubeParseSheet::needDownloadNodeAndCover() const {
    return {currentLinkNode_, cover_.isValid() ? cover_ : platform::Image::imageNamed(kDefaultCover)};
}

// ---- Ending the sheet

void DNYoutubeParseSheet::onOK(platform::Control*) {
    if (!isReady2ClickOK_ || !currentLinkNode_) return;
    if (parentWindow_) parentWindow_->endSheet(panel.get());
    // Taken now: the sheet may be showing another address by the time the window hears of it.
    const Choice choice = needDownloadNodeAndCover();
    // Cancelling stops requests under way, while the new number turns away results already queued
    // on the main loop. A cover arriving after this point is not part of the choice.
    ++generation_;
    jobs_.cancelAll();
    std::weak_ptr<DNYoutubeParseSheet> weak = weak_from_this();
    // The closure owns copies of the link and cover. The delegate is looked up when the delay
    // ends, so if it or the sheet has gone by then, nothing is reported.
    platform::RunLoop::main().performAfterDelay(kChoiceDelay, [weak, choice] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->delegate_.lock()) delegate->userHaveChoosedWhatHeWant(choice);
    });
}

// The delegate is not told of a cancel. The typed address stays in its field until
// displayPanelWithWindow empties it.
void DNYoutubeParseSheet::onCancel(platform::Control*) {
    ++generation_;
    jobs_.cancelAll();
    setInAnalyzingURL(false);
    currentLinkNode_.reset();
    setReady2ClickOK(false);
    videoList->setSegments({});
    if (parentWindow_) parentWindow_->endSheet(panel.get());
}

// ---- What the controls follow

void DNYoutubeParseSheet::setURLAddressRight(bool right) {
    isURLAddressRight_ = right;
    analyzeButton->setEnabled(right);
}

void DNYoutubeParseSheet::setReady2ClickOK(bool ready) {
    isReady2ClickOK_ = ready;
    okButton->setEnabled(ready);
}

// Leaves the Analyse button alone, so another analysis can be started while one is running.
void DNYoutubeParseSheet::setInAnalyzingURL(bool analyzing) {
    isInAnalyzingURL_ = analyzing;
    progressIndicator->setHidden(!analyzing);
    if (analyzing)
        progressIndicator->startAnimation();
    else
        progressIndicator->stopAnimation();
}

// An empty message clears the text and hides the field, so callers use it to take back an earlier
// failure.
void DNYoutubeParseSheet::showFailure(const std::string& message) {
    failureMessage_ = message;
    messageField->setStringValue(message);
    messageField->setToolTip(message);
    messageField->setHidden(message.empty());
}
