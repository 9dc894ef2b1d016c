// The interface file "NXDownloadOption": the options sheet. The preferred format and resolution,
// the output folder with its button and the three switches keep their distance to the top; the
// proxy switch follows them, and the proxy's address and port sit above Done at the foot, shown
// only while the proxy is on (the sheet then grows by their row).
#include "controls/LayoutControls.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/TextField.h"
#include "youtube/views/NXVideoDownloadOption.h"

using platform::localizedString;
using platform::Rect;

namespace {

constexpr double kWidth = 580;
// The layout is worked out at the full height, with the proxy row included.
constexpr double kHeight = NXVideoDownloadOption::kHeightWithProxy;
constexpr double kLabelWidth = 170;

// The text serves as the key for localizedString, so callers pass it untranslated.
std::shared_ptr<platform::TextField> label(const std::string& text, const Rect& frame) {
    auto field = platform::TextField::labelWithString(localizedString(text));
    field->setFrame(frame);
    field->setAlignment(platform::TextAlignment::Right);
    return field;
}

// Starts at 190 and is 580 - 170 - 40 = 370 wide, which ends it at 560, 20 points short of the
// right edge.
std::shared_ptr<platform::Button> checkBox(const std::string& title, double y) {
    auto box = std::make_shared<platform::Button>(Rect(20 + kLabelWidth, y, kWidth - kLabelWidth - 40, 22));
    box->setButtonType(platform::ButtonType::Switch);
    box->setTitle(localizedString(title));
    return box;
}

// Fills the owner's outlets with a panel built in code. Coordinates start at the bottom left, so y
// falls from row to row. Views added through top() hold their distance to the upper edge; those
// added straight to the content view belong to the foot.
void build(NXVideoDownloadOption& c) {
    c.optionPanel =
        std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
    const auto& content = c.optionPanel->contentView();
    const double x = 20 + kLabelWidth + 8;
    // The flexible margin below a view lets it follow the top edge when the panel's height
    // changes. The pointer is taken by value, so moving it leaves the outlets and local labels
    // usable further down.
    auto top = [&](std::shared_ptr<platform::View> view) {
        view->setAutoresizingMask(platform::ViewMinYMargin);
        content->addSubview(std::move(view));
    };

    double y = kHeight - 42;
    auto formatLabel = label("Preferred format:", Rect(20, y + 3, kLabelWidth, 20));
    top(formatLabel);
    c.formatPopUp = std::make_shared<platform::PopUpButton>(Rect(x, y, 160, 26));
    top(c.formatPopUp);
    y -= 32;
    auto resolutionLabel = label("Preferred resolution:", Rect(20, y + 3, kLabelWidth, 20));
    top(resolutionLabel);
    c.resolutionPopUp = std::make_shared<platform::PopUpButton>(Rect(x, y, 200, 26));
    top(c.resolutionPopUp);
    y -= 34;
    auto saveToLabel = label("Save to:", Rect(20, y + 3, kLabelWidth, 20));
    top(saveToLabel);
    c.targetFolderField = platform::TextField::labelWithString("");
    // A provisional width; it is set again once the width of the Browse button is known.
    c.targetFolderField->setFrame(Rect(x, y + 3, kWidth - x - 120, 20));
    c.targetFolderField->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    top(c.targetFolderField);
    auto browse = platform::Button::pushButton(localizedString("Browse..."), "", 100, 30);
    // The title's length depends on the language. The button stays 14 points from the right edge
    // and grows to the left: at 100 wide it starts at 466 and leaves the folder field 466 - 8 -
    // 198 = 260 points, at 120 wide only 240.
    const double browseWidth = widenToFit(*browse, 100);
    browse->setFrame(Rect(kWidth - 14 - browseWidth, y - 2, browseWidth, 30));
    c.targetFolderField->setFrameSize({browse->frame().minX() - 8 - x, 20});
    top(browse);
    y -= 30;
    c.speed = checkBox("Limit the download speed", y);
    top(c.speed);
    y -= 24;
    c.openTarget = checkBox("Open the folder when all are done", y);
    top(c.openTarget);
    y -= 24;
    c.shutdown = checkBox("Shut down when all are done", y);
    top(c.shutdown);
    y -= 34;
    auto proxyLabel = label("Proxy:", Rect(20, y + 3, kLabelWidth, 20));
    top(proxyLabel);
    c.enableProxy = std::make_shared<platform::SegmentedControl>(Rect(x, y, 140, 24));
    c.enableProxy->setSegmentCount(2);
    // Segment 0 is On and segment 1 is Off; code that reads or sets the selected segment depends
    // on this order.
    c.enableProxy->setLabel(localizedString("On"), 0);
    c.enableProxy->setLabel(localizedString("Off"), 1);
    top(c.enableProxy);
    // Runs after the rows are placed, since it works on the finished label and control pairs.
    fitLabelColumn({{formatLabel.get(), c.formatPopUp.get()},
                    {resolutionLabel.get(), c.resolutionPopUp.get()},
                    {saveToLabel.get(), c.targetFolderField.get()},
                    {proxyLabel.get(), c.enableProxy.get()}});
    // Set after the column has been fitted, so the switch ends at this size whatever the fitting
    // did to it.
    c.enableProxy->setFrameSize({140, 24});

    // The proxy's row, at the foot above Done.
    c.optionalBox = std::make_shared<platform::View>(Rect(0, 54, kWidth, 28));
    c.optionalBox->addSubview(label("Address:", Rect(20, 4, kLabelWidth, 20)));
    c.proxyAddress = platform::TextField::textFieldWithString("");
    c.proxyAddress->setFrame(Rect(x, 2, 170, 24));
    c.optionalBox->addSubview(c.proxyAddress);
    auto portLabel = platform::TextField::labelWithString(localizedString("Port:"));
    portLabel->setFrame(Rect(x + 178, 4, 90, 20));
    portLabel->setAlignment(platform::TextAlignment::Right);
    c.optionalBox->addSubview(portLabel);
    c.proxyPort = platform::TextField::textFieldWithString("");
    // With x at 198 the port field starts at 470 and is 580 - 198 - 292 = 90 wide, ending at 560
    // like the check boxes.
    c.proxyPort->setFrame(Rect(x + 272, 2, kWidth - x - 292, 24));
    c.optionalBox->addSubview(c.proxyPort);
    content->addSubview(c.optionalBox);

    c.wrongNotice = platform::TextField::labelWithString(
        localizedString("Give the proxy an address and a port from 1 to 65535."));
    c.wrongNotice->setTextColor(platform::Color::rgb(0.8, 0.1, 0.1));
    c.wrongNotice->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // Ends at 20 + 430 = 450, short of Done at 464, and at y 46, below the proxy row. Its height
    // leaves room for a wrapped translation.
    c.wrongNotice->setFrame(Rect(20, 10, kWidth - 150, 36));
    content->addSubview(c.wrongNotice);
    // The carriage return makes the Return key press Done.
    c.done = platform::Button::pushButton(localizedString("Done"), "\r", 96, 32);
    c.done->setFrameOrigin({kWidth - 116, 14});
    content->addSubview(c.done);

    // Requires the owner to be held by a shared_ptr already; shared_from_this throws otherwise.
    // Browse has no outlet, so its target is set here through the local pointer.
    auto self = c.shared_from_this();
    c.formatPopUp->setTarget(self, &NXVideoDownloadOption::formatChanged);
    c.resolutionPopUp->setTarget(self, &NXVideoDownloadOption::resolutionChanged);
    browse->setTarget(self, &NXVideoDownloadOption::brower2Selected);
    c.speed->setTarget(self, &NXVideoDownloadOption::speedLimitedChanged);
    c.openTarget->setTarget(self, &NXVideoDownloadOption::openTargetChanged);
    c.shutdown->setTarget(self, &NXVideoDownloadOption::shutdownChanged);
    c.enableProxy->setTarget(self, &NXVideoDownloadOption::enableProxyChanged);
    c.done->setTarget(self, &NXVideoDownloadOption::doneSetting);
}

}  // namespace

void DNRegisterDownloadOptionNib() {
    // Makes repeated calls harmless: a name already registered is left as it is.
    if (platform::Nib::isRegistered("NXDownloadOption")) return;
    platform::Nib::registerNibForOwner<NXVideoDownloadOption>("NXDownloadOption", build);
}
