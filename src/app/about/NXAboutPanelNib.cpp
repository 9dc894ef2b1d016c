// The interface file "NXAboutPanel": the name and version in large type near the top, the build
// line under it, the home page and support links in the middle, a line that tells of a mail
// program that did not start, and OK at the foot. The sheet is as wide as its longest text needs.
#include <algorithm>

#include "Utilities/DNWebAddresses.h"
#include "app/about/NXAboutInfoController.h"
#include "controls/DNLinkButton.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

constexpr double kMinimumWidth = 440;
constexpr double kHeight = 250;
constexpr double kMargin = 24;
constexpr double kProblemHeight = 40;

std::shared_ptr<platform::TextField> centredLabel(double y, double width, double height) {
    auto label = platform::TextField::labelWithString({});
    label->setAlignment(platform::TextAlignment::Center);
    label->setFrame(Rect(kMargin, y, width - 2 * kMargin, height));
    return label;
}

void build(NXAboutInfoController& about) {
    about.homeButton = std::make_shared<DNLinkButton>();
    about.homeButton->setTitle(DNHomePageAddress());
    about.supportButton = std::make_shared<DNLinkButton>();
    about.supportButton->setTitle(DNSupportMailAddress());
    about.okButton = platform::Button::pushButton("OK", "\r", 96, 32);

    // The problem line is the longest text; it wraps onto two lines at most in every language.
    auto probe = platform::TextField::labelWithString(
        platform::localizedString("No mail program could be started. Please write to %@."));
    probe->sizeToFit();
    const double width = std::max({kMinimumWidth, about.homeButton->frame().width() + 2 * kMargin,
                                   about.supportButton->frame().width() + 2 * kMargin,
                                   probe->frame().width() * 0.6 + 2 * kMargin});

    about.aboutPanel_ =
        std::make_shared<platform::Panel>(Rect(0, 0, width, kHeight), platform::TitledWindowMask);
    const auto& content = about.aboutPanel_->contentView();

    about.titleAndVersion = platform::TextField::labelWithString({});
    about.titleAndVersion->setFont(platform::Font::boldSystemFont(18));
    about.titleAndVersion->setFrame(Rect(kMargin, kHeight - 40, width - 2 * kMargin, 24));
    about.buildDate = centredLabel(kHeight - 66, width, 18);
    about.buildDate->setTextColor(platform::Color::rgb(0.4, 0.4, 0.4, 1));
    about.homeButton->setFrameOrigin({0, kHeight - 112});
    about.supportButton->setFrameOrigin({0, kHeight - 140});
    about.mailProblem = centredLabel(64, width, kProblemHeight);
    about.mailProblem->setLineBreakMode(platform::LineBreakMode::WordWrap);
    about.mailProblem->setHidden(true);
    about.okButton->setFrameOrigin({width - kMargin - about.okButton->frame().width(), 16});

    for (const std::shared_ptr<platform::View>& view : std::initializer_list<std::shared_ptr<platform::View>>{
             about.titleAndVersion, about.buildDate, about.homeButton, about.supportButton, about.mailProblem,
             about.okButton})
        content->addSubview(view);

    auto self = about.shared_from_this();
    about.okButton->setTarget(self, &NXAboutInfoController::OKClick);
    about.homeButton->setTarget(self, &NXAboutInfoController::homeClick);
    about.supportButton->setTarget(self, &NXAboutInfoController::contactClick);
}

}  // namespace

void NXRegisterAboutPanelNib() {
    if (platform::Nib::isRegistered("NXAboutPanel")) return;
    platform::Nib::registerNibForOwner<NXAboutInfoController>("NXAboutPanel", build);
}
