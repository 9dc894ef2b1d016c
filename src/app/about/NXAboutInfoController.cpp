/*
 * Refills the texts of a ready-built panel, runs it as a sheet and answers its buttons. shown_
 * spans the time from opening until the sheet's end handler runs: showWithInWindow refuses a
 * second opening while it is set, and OKClick does nothing unless it is. The support link passes
 * its request to the mail helper, whose answer comes back through mailDidStart.
 */
#include "app/about/NXAboutInfoController.h"

#include "Utilities/DNWebAddresses.h"
#include "Utilities/Utilities.h"
#include "app/support/NXAppleScriptHandle.h"
#include "controls/DNLinkButton.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

void NXAboutInfoController::showWithInWindow(platform::Window& window) {
    if (!aboutPanel_ || shown_) return;
    updateStatus();
    // A problem told in an earlier showing must not reappear in this one.
    mailProblem->setHidden(true);
    shown_ = true;
    // The end handler may run after the controller has gone, so it holds it weakly and then does
    // nothing.
    std::weak_ptr<NXAboutInfoController> weak = weak_from_this();
    window.beginSheet(aboutPanel_, [weak](platform::ModalResponse) {
        if (auto controller = weak.lock()) {
            controller->aboutPanel_->orderOut();
            controller->shown_ = false;
        }
    });
}

void NXAboutInfoController::OKClick(platform::Control*) {
    if (!shown_ || !aboutPanel_->sheetParent()) return;
    aboutPanel_->sheetParent()->endSheet(aboutPanel_.get());
}

void NXAboutInfoController::homeClick(platform::Control*) {
    DNOpenURL(buttonHomePageString());
}

void NXAboutInfoController::contactClick(platform::Control*) {
    mailProblem->setHidden(true);
    std::weak_ptr<NXAboutInfoController> weak = weak_from_this();
    NXAppleScriptHandle::sendEmailWithMail(buttonSupportString(), DNContactSubject(), {}, {},
                                           [weak](bool started) {
                                               if (auto controller = weak.lock())
                                                   controller->mailDidStart(started);
                                           });
}

void NXAboutInfoController::mailDidStart(bool started) {
    if (started || !mailProblem) return;
    // The sentence is translated with %@ still in it and filled afterwards, so a translation can
    // place the address where its grammar wants it.
    mailProblem->setStringValue(
        DNFilledFormat(platform::localizedString("No mail program could be started. Please write to %@."),
                       {buttonSupportString()}));
    mailProblem->setHidden(false);
}

std::string NXAboutInfoController::buttonHomePageString() const {
    return DNHomePageAddress();
}

std::string NXAboutInfoController::buttonSupportString() const {
    return DNSupportMailAddress();
}

void NXAboutInfoController::updateStatus() {
    if (!aboutPanel_) return;
    buildDate->setStringValue(DNFilledFormat(platform::localizedString("Build %@"), {buildStamp}));
    titleAndVersion->setStringValue(DNAppName() + " " + DNAppVersion());
    // Fitting comes after the new text and before the frame is read, because centring uses the
    // fitted width: 200 in a content 440 wide gives x = (440 - 200) * 0.5 = 120.
    titleAndVersion->sizeToFit();
    const platform::Rect content = aboutPanel_->contentView()->bounds();
    const platform::Rect field = titleAndVersion->frame();
    titleAndVersion->setFrameOrigin({(content.width() - field.width()) * 0.5, content.height() - 40});
    homeButton->setTitle(buttonHomePageString());
    supportButton->setTitle(buttonSupportString());
    // Runs after the titles are set, as it reads the links' widths; each link keeps the height it
    // was laid out at.
    for (const auto& link : {homeButton, supportButton}) {
        link->setFrameOrigin({(content.width() - link->frame().width()) * 0.5, link->frame().minY()});
    }
}
