// The interface file "DNYoutubeParseView": the address sheet. The address with Paste and Analyse
// at the top, the spinner and the reason of a failed analysis under it, then the cover and the
// title on the left beside the table of choices, and Cancel and OK at the foot.
#include "controls/LayoutControls.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TextField.h"
#include "youtube/views/DNYoutubeChoiceList.h"
#include "youtube/views/DNYoutubeParseSheet.h"

using platform::localizedString;
using platform::Rect;

namespace {

constexpr double kWidth = 620;
constexpr double kHeight = 400;
constexpr double kListWidth = 400;

// Fills in the sheet's outlets and wires its buttons. Frames are worked out from kWidth and
// kHeight with y growing upwards, so kHeight - 40 lies near the top edge. Paste, Cancel, the
// prompt and the scroll view are local variables because the sheet has no outlet for them; the
// content view takes them in as subviews.
void build(DNYoutubeParseSheet& c) {
    c.panel = std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
    const auto& content = c.panel->contentView();

    auto prompt =
        platform::TextField::labelWithString(localizedString("Paste or type the address of a video page:"));
    prompt->setFrame(Rect(20, kHeight - 40, kWidth - 40, 20));
    content->addSubview(prompt);
    // Analyse and Paste from the right edge, as wide as their titles; the address takes the rest.
    c.analyzeButton = platform::Button::pushButton(localizedString("Analyse"), "", 100, 30);
    auto paste = platform::Button::pushButton(localizedString("Paste"), "", 100, 30);
    double right = kWidth - 18;
    // Runs from the right edge inwards, so the order of the list is the order from right to left.
    // With both buttons 100 wide, Analyse takes 502 to 602 and Paste 398 to 498, and right ends at
    // 394.
    for (const auto& button : {c.analyzeButton, paste}) {
        const double width = widenToFit(*button, 100);
        right -= width;
        button->setFrame(Rect(right, kHeight - 75, width, 30));
        right -= 4;
        content->addSubview(button);
    }
    c.youtubeURLAddress = platform::TextField::textFieldWithString("");
    // Starts at 20 and takes right - 28, so its right edge is always 12 points short of Paste:
    // with right at 394 it is 366 wide and ends at 386.
    c.youtubeURLAddress->setFrame(Rect(20, kHeight - 72, right - 28, 24));
    c.youtubeURLAddress->setPlaceholderString("https://");
    content->addSubview(c.youtubeURLAddress);

    c.progressIndicator = std::make_shared<platform::ProgressIndicator>(Rect(20, kHeight - 104, 18, 18));
    // Hides the spinner whenever no analysis is turning it, leaving only the message beside it.
    c.progressIndicator->setDisplayedWhenStopped(false);
    content->addSubview(c.progressIndicator);
    c.messageField = platform::TextField::labelWithString("");
    // Room for three lines: a reason may name a long address.
    c.messageField->setFrame(Rect(44, kHeight - 142, kWidth - 64, 54));
    c.messageField->setTextColor(platform::Color::rgb(0.8, 0.1, 0.1));
    c.messageField->setLineBreakMode(platform::LineBreakMode::WordWrap);
    content->addSubview(c.messageField);

    // The cover spans 140 to 252 in height and the title 62 to 134 below it; together they match
    // the table's 62 to 252, so a change to one needs the others changed too.
    c.imageView = std::make_shared<platform::ImageView>(Rect(20, 140, 170, 112));
    c.imageView->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    content->addSubview(c.imageView);
    c.titleField = platform::TextField::labelWithString("");
    c.titleField->setFont(platform::Font::boldSystemFont(12));
    c.titleField->setLineBreakMode(platform::LineBreakMode::WordWrap);
    c.titleField->setFrame(Rect(20, 62, 170, 72));
    content->addSubview(c.titleField);

    auto scroll = std::make_shared<platform::ScrollView>(Rect(kWidth - kListWidth - 20, 62, kListWidth, 190));
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    scroll->setBorderType(platform::BorderType::LineBorder);
    // Two points smaller than the scroll view each way, one for the line border on each side.
    c.videoList = std::make_shared<DNYoutubeChoiceList>(Rect(0, 0, kListWidth - 2, 188));
    scroll->setDocumentView(c.videoList);
    content->addSubview(scroll);

    // Return presses OK and Escape presses Cancel through these key equivalents.
    c.okButton = platform::Button::pushButton(localizedString("OK"), "\r", 96, 32);
    c.okButton->setFrameOrigin({kWidth - 116, 14});
    auto cancel = platform::Button::pushButton(localizedString("Cancel"), "\x1b", 96, 32);
    cancel->setFrameOrigin({kWidth - 220, 14});
    // The origins above suit buttons 96 wide: OK from 504 to 600, Cancel from 400 to 496. This
    // call comes after them to make room for longer translated titles, with the rightmost button
    // named first.
    fitButtonsFromRight({c.okButton.get(), cancel.get()});
    content->addSubview(c.okButton);
    content->addSubview(cancel);

    // Needs the sheet to be owned by a shared_ptr already; otherwise shared_from_this throws.
    auto self = c.shared_from_this();
    paste->setTarget(self, &DNYoutubeParseSheet::userWantPasteURL);
    c.analyzeButton->setTarget(self, &DNYoutubeParseSheet::userWantAnalyzeURL);
    c.okButton->setTarget(self, &DNYoutubeParseSheet::onOK);
    cancel->setTarget(self, &DNYoutubeParseSheet::onCancel);
}

}  // namespace

void DNRegisterYoutubeParseViewNib() {
    // A second call does nothing, so callers need not keep track of whether the sheet is
    // registered.
    if (platform::Nib::isRegistered("DNYoutubeParseView")) return;
    platform::Nib::registerNibForOwner<DNYoutubeParseSheet>("DNYoutubeParseView", build);
}
