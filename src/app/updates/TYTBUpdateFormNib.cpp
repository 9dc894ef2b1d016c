// The interface file "TYTBUpdateForm": the update wizard. The wizard's title runs along the top;
// below it one of two views fills the sheet: the progress view (what is going on, the bar, the
// failure text and the check-manually link, which show only after a failed fetch, and Cancel) or
// the result view (the result text, Visit Web Site and Close). Texts wrap, and the sheet is made
// tall enough for the longest of them in the interface language.
#include <algorithm>
#include <cmath>

#include "Utilities/Utilities.h"
#include "app/updates/DNYTBUpdateController.h"
#include "controls/DNLinkButton.h"
#include "platform/graphics/AttributedString.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

using platform::Font;
using platform::Rect;

namespace {

constexpr double kWidth = 500;
constexpr double kMargin = 20;
constexpr double kGap = 10;
constexpr double kButtonHeight = 32;
constexpr double kMinimumButtonWidth = 96;
constexpr double kBarHeight = 20;
constexpr double kTitleHeight = 22;
// A label draws its text this far inside its frame.
constexpr double kLabelInset = 4;

const char* const kFailureText =
    "The update information could not be fetched. Check your network connection, or look for a newer "
    "version on our web site.";
// Used only for measuring: either text may appear later in the same label, so its height must suit
// both.
const char* const kResultTexts[] = {kDNNewVersionText, kDNLatestVersionText};

// The text wraps in a width smaller by the inset, and the inset is added back to the height. For a
// 460 point label the text is measured at 456, and a measured height of 31.2 becomes 32 + 4 = 36.
double wrappedHeight(const std::string& text, const Font& font, double width) {
    const platform::AttributedString measured(text, platform::TextAttributes(font));
    return std::ceil(measured.boundingSizeForWidth(width - kLabelInset).height) + kLabelInset;
}

// The height is fixed from the text given here. A text set later does not change it, so a label
// that is filled afterwards needs its size set separately.
std::shared_ptr<platform::TextField> wrappedLabel(const std::string& text, const Font& font, double width) {
    auto label = platform::TextField::labelWithString(text);
    label->setFont(font);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setFrame(Rect(0, 0, width, wrappedHeight(text, font, width)));
    return label;
}

// Created without a key equivalent, because the controller hands Return to whichever closing
// button is in view.
std::shared_ptr<platform::Button> button(const char* title) {
    return platform::Button::pushButton(title, {}, kMinimumButtonWidth, kButtonHeight);
}

// Creates the contents of both views first, since their heights decide the panel's, and only then
// makes the panel and places everything.
void build(DNYTBUpdateController& c) {
    const double textWidth = kWidth - 2 * kMargin;
    const Font textFont = Font::systemFont(13);

    // The progress view, top down: what goes on, the bar, the failure text, the link; Cancel.
    auto checking =
        wrappedLabel(platform::localizedString("Looking for a newer version…"), textFont, textWidth);
    c.progressIndicator = std::make_shared<platform::ProgressIndicator>(Rect(0, 0, textWidth, kBarHeight));
    c.progressIndicator->setIndeterminate(false);
    c.progressIndicator->setMinValue(0);
    // The controller sets the bar in tens on this scale, so its values read as percentages.
    c.progressIndicator->setMaxValue(100);
    c.internetFailed = wrappedLabel(platform::localizedString(kFailureText), textFont, textWidth);
    c.internetFailed->setTextColor(platform::Color::rgb(0.7, 0.1, 0.1, 1));
    c.checkManually = std::make_shared<DNLinkButton>();
    c.checkManually->setTitle(platform::localizedString("Check manually on our web site"));
    c.cancelCheckButton = button("Cancel");
    // The failure text and the link count even while hidden, so nothing has to move or grow when a
    // failed fetch reveals them.
    const double progressHeight = checking->frame().height() + kGap + kBarHeight + kGap +
                                  c.internetFailed->frame().height() + kGap +
                                  c.checkManually->frame().height() + kGap + kButtonHeight + kMargin;

    // The result view: the result text above Visit Web Site and Close.
    double resultTextHeight = 0;
    for (const char* text : kResultTexts)
        resultTextHeight =
            std::max(resultTextHeight, wrappedHeight(platform::localizedString(text), textFont, textWidth));
    // Starts empty because the text depends on the check. The height measured for an empty string
    // would be too small, so the next line replaces it with that of the longer result text.
    c.upgradeTitle = wrappedLabel({}, textFont, textWidth);
    c.upgradeTitle->setFrameSize({textWidth, resultTextHeight});
    c.cancelPanel = button("Close");
    c.vistWebButton = button("Visit Web Site");
    const double resultHeight = resultTextHeight + kGap + kButtonHeight + kMargin;

    // Both views take the larger height, so switching between them leaves the panel's size alone.
    const double bodyHeight = std::max(progressHeight, resultHeight);
    const double height = kMargin + kTitleHeight + kGap + bodyHeight;
    c.upgradePanel =
        std::make_shared<platform::Panel>(Rect(0, 0, kWidth, height), platform::TitledWindowMask);
    c.upgradePanel->setTitle(platform::localizedString("Check for Updates"));
    const auto& content = c.upgradePanel->contentView();
    c.appNameField = platform::TextField::labelWithString({});
    c.appNameField->setFont(Font::boldSystemFont(14));
    // The panel is 20 + 22 + 10 = 52 points taller than the body, which puts the title's lower
    // edge 10 points above the views.
    c.appNameField->setFrame(Rect(kMargin, height - kMargin - kTitleHeight, textWidth, kTitleHeight));
    content->addSubview(c.appNameField);

    // The two views share this frame and lie over each other, so one of them has to be hidden at
    // any time.
    const Rect body(0, 0, kWidth, bodyHeight);
    c.progressView = std::make_shared<platform::View>(body);
    c.upgradeInfoView = std::make_shared<platform::View>(body);
    double top = bodyHeight;
    // Places an item below the previous one and moves top down past it and a gap. In a body 200
    // high, a 20 point item starts at 180 and the next item's upper edge is at 170. The order of
    // the calls is therefore the order on screen.
    auto stack = [&](platform::View& view, const std::shared_ptr<platform::View>& item) {
        top -= item->frame().height();
        item->setFrameOrigin({kMargin, top});
        view.addSubview(item);
        top -= kGap;
    };
    stack(*c.progressView, checking);
    stack(*c.progressView, c.progressIndicator);
    stack(*c.progressView, c.internetFailed);
    stack(*c.progressView, c.checkManually);
    // The result view is filled from its own upper edge, so the position reached in the progress
    // view must not carry over.
    top = bodyHeight;
    stack(*c.upgradeInfoView, c.upgradeTitle);

    // The right edge shared by Cancel and Close. Each is placed by its own width, as translated
    // titles can make them differ.
    const double buttonsX = kWidth - kMargin;
    c.cancelCheckButton->setFrameOrigin({buttonsX - c.cancelCheckButton->frame().width(), kMargin});
    c.progressView->addSubview(c.cancelCheckButton);
    c.cancelPanel->setFrameOrigin({buttonsX - c.cancelPanel->frame().width(), kMargin});
    // Reads the Close button's frame, so that button must already be in its final place.
    c.vistWebButton->setFrameOrigin(
        {c.cancelPanel->frame().minX() - kGap - c.vistWebButton->frame().width(), kMargin});
    c.upgradeInfoView->addSubview(c.cancelPanel);
    c.upgradeInfoView->addSubview(c.vistWebButton);
    content->addSubview(c.progressView);
    content->addSubview(c.upgradeInfoView);
}

}  // namespace

void DNRegisterUpdateFormNib() {
    // A second call returns here and leaves the existing registration alone.
    if (platform::Nib::isRegistered("TYTBUpdateForm")) return;
    platform::Nib::registerNibForOwner<DNYTBUpdateOwner>("TYTBUpdateForm", [](DNYTBUpdateOwner& owner) {
        // The controller has to be owned by a shared pointer: it takes weak references to itself
        // for its timers and callbacks, and these would be empty otherwise.
        auto controller = std::make_shared<DNYTBUpdateController>();
        build(*controller);
        controller->cancelCheckButton->setTarget(controller, &DNYTBUpdateController::cancelUpdateWindow);
        // Cancel and Close share one action. By the time Close is visible the check has answered,
        // so stopping it has no further effect.
        controller->cancelPanel->setTarget(controller, &DNYTBUpdateController::cancelUpdateWindow);
        controller->vistWebButton->setTarget(controller, &DNYTBUpdateController::onVisitWebSite);
        controller->checkManually->setTarget(controller, &DNYTBUpdateController::onCheckManually);
        // Has to follow build(), because it uses the views made there. It hides the result view
        // and the failure items, leaving the progress view as the one showing.
        controller->resetUpgradePanel();
        owner.controller = controller;
    });
}
