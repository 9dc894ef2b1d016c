// The interface file "DNFileLoader": the progress sheet, 420 x 110, with the line naming the file
// across its top and the spinner and Cancel button on one line at the bottom, and the loader it
// drives, handed to the owner.
#include "app/loaderPanel/DNFileLoaderPanel.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

constexpr double kWidth = 420;
constexpr double kHeight = 110;
constexpr double kMargin = 20;
// The spinner and the button share this middle line.
constexpr double kBottomLine = 32;
constexpr double kSpinnerSize = 20;
constexpr double kButtonWidth = 96;
constexpr double kButtonHeight = 32;

void buildProgressSheet(DNFileLoaderPanel& p) {
    p.panel = std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
    p.progressView = std::make_shared<platform::View>(Rect(0, 0, kWidth, kHeight));

    p.textfield = platform::TextField::labelWithString(DNFileLoaderPanel::restingMessage());
    p.textfield->setFrame(Rect(kMargin, kHeight - kMargin - 24, kWidth - 2 * kMargin, 20));
    p.textfield->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    p.progressView->addSubview(p.textfield);

    p.indicator = std::make_shared<platform::ProgressIndicator>(
        Rect(kMargin, kBottomLine - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize));
    p.indicator->setStyle(platform::ProgressIndicatorStyle::Spinning);
    p.indicator->setIndeterminate(true);
    p.indicator->setDisplayedWhenStopped(false);
    p.progressView->addSubview(p.indicator);

    p.cancelButton = std::make_shared<platform::Button>(
        Rect(kWidth - kMargin - kButtonWidth, kBottomLine - kButtonHeight / 2, kButtonWidth, kButtonHeight));
    p.cancelButton->setTitle(platform::localizedString("Cancel"));
    p.progressView->addSubview(p.cancelButton);

    p.panel->contentView()->addSubview(p.progressView);
}

}  // namespace

void DNRegisterFileLoaderNib() {
    if (platform::Nib::isRegistered("DNFileLoader")) return;
    platform::Nib::registerNibForOwner<DNFileLoaderOwner>("DNFileLoader", [](DNFileLoaderOwner& owner) {
        auto sheets = std::make_shared<DNFileLoaderPanel>();
        buildProgressSheet(*sheets);
        sheets->cancelButton->setTarget(sheets, &DNFileLoaderPanel::onCancel);
        auto loader = std::make_shared<DNFileLoader>();
        sheets->setLoader(loader);
        loader->setSheets(sheets);
        owner.setFileLoader(loader);
    });
}
