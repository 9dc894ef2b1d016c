// NXVideoDownloadOption: the downloader's options sheet (interface file "NXDownloadOption"): the
// preferred format and resolution that decide every analysed video's default choice, the output
// folder, the speed limit, what happens when the queue has run empty, and a proxy for analysis and
// downloads. Every option is stored the moment it changes, except the proxy's address and port,
// which Done stores; Done is refused while the proxy is on and its address or port is unusable.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Nib.h"

namespace platform {
class Button;
class Control;
class Panel;
class PopUpButton;
class SegmentedControl;
class TextField;
class View;
class Window;
}  // namespace platform
class NXVideoDownloadSetting;

class NXVideoDownloadOption : public platform::NibOwner,
                              public std::enable_shared_from_this<NXVideoDownloadOption> {
public:
    static constexpr double kHeightWithProxy = 300;
    static constexpr double kHeightWithoutProxy = 275;

    // Builds the sheet from its interface file for these settings (the user's when null).
    static std::shared_ptr<NXVideoDownloadOption> create(std::shared_ptr<NXVideoDownloadSetting> setting = nullptr);

    // Fills the sheet from the stored settings and shows it on the window.
    void displayPanelWithWindow(platform::Window& window);
    // Called when the sheet has ended, so that its window takes the folder chosen.
    void setDidEnd(std::function<void()> handler) { didEnd_ = std::move(handler); }

    // Whether Done may store the proxy: off, or an address and a port from 1 to 65535 (text
    // without leading digits counts as 0).
    static bool isProxyUsable(bool enabled, const std::string& address, const std::string& port);

    // --- actions
    void doneSetting(platform::Control* sender);
    void brower2Selected(platform::Control* sender);
    void speedLimitedChanged(platform::Control* sender);
    void openTargetChanged(platform::Control* sender);
    void shutdownChanged(platform::Control* sender);
    void enableProxyChanged(platform::Control* sender);
    void formatChanged(platform::Control* sender);
    void resolutionChanged(platform::Control* sender);

    const std::vector<std::string>& formatsList() const { return formatsList_; }
    const std::vector<std::string>& resolutionsList() const { return resolutionsList_; }

    // --- outlets, set by the interface file
    std::shared_ptr<platform::Panel> optionPanel;
    std::shared_ptr<platform::PopUpButton> formatPopUp;
    std::shared_ptr<platform::PopUpButton> resolutionPopUp;
    std::shared_ptr<platform::TextField> targetFolderField;
    std::shared_ptr<platform::TextField> proxyAddress;
    std::shared_ptr<platform::TextField> proxyPort;
    std::shared_ptr<platform::Button> speed;
    std::shared_ptr<platform::Button> shutdown;
    std::shared_ptr<platform::Button> openTarget;
    std::shared_ptr<platform::View> optionalBox;
    std::shared_ptr<platform::SegmentedControl> enableProxy;
    std::shared_ptr<platform::TextField> wrongNotice;
    std::shared_ptr<platform::Button> done;

private:
    NXVideoDownloadOption() = default;
    std::shared_ptr<NXVideoDownloadSetting> setting() const;
    void fitPanelToProxy();
    void endSheet();

    std::shared_ptr<NXVideoDownloadSetting> setting_;
    std::vector<std::string> formatsList_;
    std::vector<std::string> resolutionsList_;
    platform::Window* currentWindow_ = nullptr;
    std::function<void()> didEnd_;
};

// Registers the interface file "NXDownloadOption"; once is enough.
void DNRegisterDownloadOptionNib();
