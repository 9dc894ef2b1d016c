// NXAboutInfoController: the About sheet. It shows the program's name and version and its build
// stamp, links to the maker's home page and support address (user-defaults settings, see
// Utilities/DNWebAddresses.h), and writes to support with the user's mail program; when no mail
// program takes the message, the sheet says so and shows the address to write to. The interface
// file "NXAboutPanel" builds it with the controller as owner; the main window loads it on the
// first About request and keeps it. Main thread only; hold it by shared_ptr.
#pragma once

#include <memory>
#include <string>

#include "platform/kit/Forward.h"
#include "platform/kit/Nib.h"

class DNLinkButton;

class NXAboutInfoController : public platform::NibOwner,
                              public std::enable_shared_from_this<NXAboutInfoController> {
public:
    // Refreshes the texts and shows the panel as a sheet on the window.
    void showWithInWindow(platform::Window& window);
    void OKClick(platform::Control* sender);
    void homeClick(platform::Control* sender);
    void contactClick(platform::Control* sender);

    std::string buttonHomePageString() const;
    std::string buttonSupportString() const;
    // Fills the title and the build stamp and centres the title near the top.
    void updateStatus();
    bool isShown() const { return shown_; }

    // The stamp the build line shows, such as "Dec-13-2026 02:15:57"; set by the owner.
    std::string buildStamp;

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> aboutPanel_;
    std::shared_ptr<platform::TextField> buildDate;
    std::shared_ptr<platform::TextField> titleAndVersion;
    std::shared_ptr<DNLinkButton> homeButton;
    std::shared_ptr<DNLinkButton> supportButton;
    // Hidden until no mail program took a message.
    std::shared_ptr<platform::TextField> mailProblem;
    std::shared_ptr<platform::Button> okButton;

private:
    void mailDidStart(bool started);

    bool shown_ = false;
};

// Registers the interface file "NXAboutPanel"; once is enough.
void NXRegisterAboutPanelNib();
