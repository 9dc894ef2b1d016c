/*
 * Fills the options sheet from a settings object, writes the user's choices back to it and runs
 * the sheet on a window. Showing the sheet has to come first: it builds the lists that the pop-up
 * handlers index and remembers the window that the sheet is later ended on. The handlers look the
 * settings up at each use. Done is the step that checks the proxy, ends the sheet and then tells
 * the owner through its end handler.
 */
#include "youtube/views/NXVideoDownloadOption.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "controls/DNFolderAlerts.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/TextField.h"

std::shared_ptr<NXVideoDownloadOption> NXVideoDownloadOption::create(
    std::shared_ptr<NXVideoDownloadSetting> setting) {
    DNRegisterDownloadOptionNib();
    std::shared_ptr<NXVideoDownloadOption> option(new NXVideoDownloadOption());
    option->setting_ = std::move(setting);
    // Null comes back when the load fails or leaves the panel unset, so callers must test the
    // result. The other outlets are not checked here.
    if (!platform::Nib::loadNibNamed("NXDownloadOption", *option) || !option->optionPanel) return nullptr;
    return option;
}

std::shared_ptr<NXVideoDownloadSetting> NXVideoDownloadOption::setting() const {
    // With no settings object given, setting_ stays null and the shared one is asked for at each
    // call.
    return setting_ ? setting_ : DNSetting::shareSetting()->downloadSetting();
}

bool NXVideoDownloadOption::isProxyUsable(bool enabled, const std::string& address, const std::string& port) {
    if (!enabled) return true;
    // all_of is true for an empty range, so an empty address counts as blank too.
    const bool blank = std::all_of(address.begin(), address.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank) return false;
    // The integer value of the text: leading digits only, anything else is 0.
    const long long value = std::strtoll(port.c_str(), nullptr, 10);
    // "8080x" reads as 8080 and passes; "x8080" reads as 0 and "70000" is too large, so both are
    // refused.
    return value >= 1 && value <= 65535;
}

void NXVideoDownloadOption::displayPanelWithWindow(platform::Window& window) {
    formatsList_ = {"mp4", "webm", "flv", "3gp"};
    resolutionsList_ = {"240P", "360P", "480P", "720P", "1080P", "Highest Definition"};
    const auto options = setting();
    formatPopUp->removeAllItems();
    formatPopUp->addItemsWithTitles(formatsList_);
    if (!formatPopUp->selectItemWithTitle(options->favFormat())) formatPopUp->selectItemAtIndex(0);
    resolutionPopUp->removeAllItems();
    // Only the title shown is localized. resolutionsList_ keeps the plain text that is stored and
    // compared, so the two are matched by position and must keep the same order.
    for (const auto& resolution : resolutionsList_)
        resolutionPopUp->addItemWithTitle(resolution == "Highest Definition" ? platform::localizedString("Highest Definition")
                                                                             : resolution);
    const auto chosen = std::find(resolutionsList_.begin(), resolutionsList_.end(), options->favResolution());
    // Index 2 is "480P", the choice when the stored resolution is not in the list.
    resolutionPopUp->selectItemAtIndex(chosen == resolutionsList_.end() ? 2 : int(chosen - resolutionsList_.begin()));
    targetFolderField->setStringValue(options->downloadTarget());
    targetFolderField->setToolTip(options->downloadTarget());
    proxyAddress->setStringValue(options->proxyAddress());
    proxyPort->setStringValue(options->proxyPort());
    speed->setState(options->isSpeedLimited() ? 1 : 0);
    shutdown->setState(options->isFinishedShutdown() ? 1 : 0);
    openTarget->setState(options->isFinishedOpenTarget() ? 1 : 0);
    // Segment 0 means on and segment 1 off; fitPanelToProxy and doneSetting read it the same way.
    enableProxy->setSelectedSegment(options->isProxyEnabled() ? 0 : 1);
    wrongNotice->setHidden(true);
    currentWindow_ = &window;
    fitPanelToProxy();
    std::weak_ptr<platform::Panel> panel = optionPanel;
    window.beginSheet(optionPanel, [panel](platform::ModalResponse) {
        if (auto p = panel.lock()) p->orderOut();
    });
}

// Hides the proxy box before the panel shrinks and shows it after the panel has grown, so it is
// not visible while there is no room for it.
void NXVideoDownloadOption::fitPanelToProxy() {
    const bool on = enableProxy->selectedSegment() == 0;
    if (!on) optionalBox->setHidden(true);
    const platform::Rect frame = optionPanel->frame();
    const double height = on ? kHeightWithProxy : kHeightWithoutProxy;
    // Measured from the present content height, so a repeated call gives 0 and changes nothing.
    // Going from 275 to 300 gives 25: minY drops by 25 and the height grows by 25, which leaves
    // maxY where it was.
    const double delta = height - optionPanel->contentView()->frame().height();
    optionPanel->setFrame(platform::Rect(frame.minX(), frame.minY() - delta, frame.width(), frame.height() + delta));
    if (on) optionalBox->setHidden(false);
}

void NXVideoDownloadOption::enableProxyChanged(platform::Control*) {
    setting()->setIsProxyEnabled(enableProxy->selectedSegment() == 0);
    fitPanelToProxy();
}

void NXVideoDownloadOption::doneSetting(platform::Control*) {
    const std::string address = proxyAddress->stringValue();
    const std::string port = proxyPort->stringValue();
    // A refusal leaves the sheet open and stores neither field. With the proxy off, both texts are
    // stored unchecked.
    if (!isProxyUsable(enableProxy->selectedSegment() == 0, address, port)) {
        wrongNotice->setHidden(false);
        return;
    }
    setting()->setProxyAddress(address);
    setting()->setProxyPort(port);
    wrongNotice->setHidden(true);
    endSheet();
}

// The end handler runs directly after the request to end the sheet; it does not wait for the
// sheet's own completion handler.
void NXVideoDownloadOption::endSheet() {
    if (currentWindow_) currentWindow_->endSheet(optionPanel.get());
    if (didEnd_) didEnd_();
}

void NXVideoDownloadOption::brower2Selected(platform::Control*) {
    auto panel = platform::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    panel->setDirectory(setting()->downloadTarget());
    std::weak_ptr<NXVideoDownloadOption> weak = weak_from_this();
    panel->beginSheetModalForWindow(optionPanel.get(), [weak, panel](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::ModalResponseOK || panel->path().empty()) return;
        // Returns before the field or the setting changes, so a refused folder leaves the earlier
        // one in force.
        if (DNRefuseUnwritableOutputFolder(panel->path(), self->optionPanel.get())) return;
        self->targetFolderField->setStringValue(panel->path());
        self->targetFolderField->setToolTip(panel->path());
        self->setting()->setDownloadTarget(panel->path());
    });
}

void NXVideoDownloadOption::speedLimitedChanged(platform::Control* sender) {
    setting()->setIsSpeedLimited(sender->state() == 1);
}

void NXVideoDownloadOption::openTargetChanged(platform::Control* sender) {
    setting()->setIsFinishedOpenTarget(sender->state() == 1);
}

void NXVideoDownloadOption::shutdownChanged(platform::Control* sender) {
    setting()->setIsFinishedShutdown(sender->state() == 1);
}

void NXVideoDownloadOption::formatChanged(platform::Control*) {
    const int index = formatPopUp->indexOfSelectedItem();
    // Relies on the pop-up having been filled from formatsList_ in the same order. An index
    // outside the list stores nothing.
    if (index >= 0 && index < int(formatsList_.size())) setting()->setFavFormat(formatsList_[std::size_t(index)]);
}

void NXVideoDownloadOption::resolutionChanged(platform::Control*) {
    // Index 5 stores "Highest Definition" in whatever language the title is shown.
    const int index = resolutionPopUp->indexOfSelectedItem();
    if (index >= 0 && index < int(resolutionsList_.size()))
        setting()->setFavResolution(resolutionsList_[std::size_t(index)]);
}
