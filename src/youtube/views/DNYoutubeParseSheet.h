// DNYoutubeParseSheet: the address sheet of the downloader (interface file "DNYoutubeParseView").
// The user types or pastes a page address; the sheet tests it, analyses it on a thread of its own
// while a spinner turns, lists the video's choices with the default one (by the user's preferred
// format and resolution) ticked, fetches the cover in the background and, on OK, hands the link
// and its cover to its delegate, the downloader window. A failed analysis says why in the sheet.
//
// Main thread only. Analyses and cover fetches run on threads of their own that the sheet never
// waits for: Cancel, OK and the sheet's end cancel their requests, and what they find reaches the
// sheet only while it lives. A result or cover of an analysis that a later one replaced is dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/kit/Nib.h"
#include "platform/kit/TextField.h"
#include "youtube/DNYoutubeJobThreads.h"
#include "youtube/DNYoutubeLinkNode.h"

namespace platform {
class Button;
class ImageView;
class Panel;
class ProgressIndicator;
class Window;
}  // namespace platform
class DNYoutubeChoiceList;

struct DNYoutubeParseChoice {
    DNYoutubeLinkNodePtr linkNode;
    platform::Image cover;
};

class DNYoutubeParseSheetDelegate {
public:
    virtual ~DNYoutubeParseSheetDelegate() = default;
    // The user pressed OK on an analysed video; the choice is what the sheet showed then.
    virtual void userHaveChoosedWhatHeWant(const DNYoutubeParseChoice&) {}
};

class DNYoutubeParseSheet : public platform::NibOwner,
                            public platform::TextFieldDelegate,
                            public std::enable_shared_from_this<DNYoutubeParseSheet> {
public:
    using Choice = DNYoutubeParseChoice;

    // Builds the sheet from its interface file; null when it cannot be built.
    static std::shared_ptr<DNYoutubeParseSheet> create();
    ~DNYoutubeParseSheet() override;

    void setDelegate(std::weak_ptr<DNYoutubeParseSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    // Empties the sheet and shows it on the window.
    void displayPanelWithWindow(platform::Window& window);

    // --- actions
    void userWantPasteURL(platform::Control* sender);
    void userWantAnalyzeURL(platform::Control* sender);
    void onOK(platform::Control* sender);
    void onCancel(platform::Control* sender);
    void controlTextDidChange(platform::TextField& field) override;

    // The analysed link and its cover (the default cover when none came).
    Choice needDownloadNodeAndCover() const;
    const DNYoutubeLinkNodePtr& currentLinkNode() const { return currentLinkNode_; }
    bool isURLAddressRight() const { return isURLAddressRight_; }
    bool isReady2ClickOK() const { return isReady2ClickOK_; }
    bool isInAnalyzingURL() const { return isInAnalyzingURL_; }
    // Why the last analysis failed; empty after a success or before any.
    const std::string& failureMessage() const { return failureMessage_; }

    void invvokeAnalysis(const std::string& address);
    const DNYoutubeJobThreads& backgroundJobs() const { return jobs_; }

    // --- outlets, set by the interface file
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<platform::ProgressIndicator> progressIndicator;
    std::shared_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::TextField> youtubeURLAddress;
    std::shared_ptr<platform::TextField> titleField;
    std::shared_ptr<platform::TextField> messageField;
    std::shared_ptr<DNYoutubeChoiceList> videoList;
    std::shared_ptr<platform::Button> analyzeButton;
    std::shared_ptr<platform::Button> okButton;

private:
    DNYoutubeParseSheet() = default;
    void finishedAnalysis(unsigned long generation, DNYoutubeLinkNodePtr link, const std::string& failure);
    void videoCoverLoaded(unsigned long generation, std::vector<std::uint8_t> data);
    void loadVideoCover(const std::string& address);
    void setURLAddressRight(bool right);
    void setReady2ClickOK(bool ready);
    void setInAnalyzingURL(bool analyzing);
    void showFailure(const std::string& message);
    static std::string notAnAddressMessage();

    std::weak_ptr<DNYoutubeParseSheetDelegate> delegate_;
    platform::Window* parentWindow_ = nullptr;
    DNYoutubeLinkNodePtr currentLinkNode_;
    platform::Image cover_;
    std::string failureMessage_;
    bool isURLAddressRight_ = false;
    bool isReady2ClickOK_ = false;
    bool isInAnalyzingURL_ = false;
    // Counts the analyses: a result or a cover of an earlier one is dropped.
    unsigned long generation_ = 0;
    DNYoutubeJobThreads jobs_;
};

// Registers the interface file "DNYoutubeParseView"; once is enough.
void DNRegisterYoutubeParseViewNib();
