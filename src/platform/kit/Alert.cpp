/*
 * Holds an alert's contents and translates button indexes into response codes. Showing is left to
 * the shared AlertPresenter, which reports the index pressed or -1; both the modal and the sheet
 * path first make sure a visible button exists, then pass that index through
 * responseForButtonIndex. The position in the button list is thus what ties a button to its
 * answer.
 */
#include "platform/kit/Alert.h"

#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Window.h"

namespace platform {

// The check box exists from the start, so suppressionButton() can be used even while the box is
// not shown.
Alert::Alert() : suppression_(std::make_shared<Button>()) {
    suppression_->setButtonType(ButtonType::Switch);
    suppression_->setTitle(localizedString("Do not show this message again"));
}

std::shared_ptr<Alert> Alert::alertWithMessageText(const std::string& message,
                                                   const std::string& defaultButton,
                                                   const std::string& alternateButton,
                                                   const std::string& otherButton,
                                                   const std::string& informativeText) {
    auto alert = std::make_shared<Alert>();
    alert->legacyReturns_ = true;
    alert->setMessageText(message);
    alert->setInformativeText(informativeText);
    alert->addButtonWithTitle(defaultButton.empty() ? localizedString("OK") : defaultButton);
    // The alternate and other buttons keep their places even when one is missing.
    alert->addButtonWithTitle(alternateButton);
    alert->addButtonWithTitle(otherButton);
    return alert;
}

std::shared_ptr<Button> Alert::addButtonWithTitle(const std::string& title) {
    auto button = std::make_shared<Button>();
    button->setTitle(title);
    // The tag uses the count before the button is appended, so the first gets
    // AlertFirstButtonReturn and the third that plus 2.
    button->setTag(static_cast<int>(AlertFirstButtonReturn + static_cast<long>(buttons_.size())));
    // Empty placeholders of an alertWithMessageText alert are not shown.
    button->setHidden(title.empty());
    buttons_.push_back(button);
    return button;
}

void Alert::ensureButton() {
    for (const auto& b : buttons_)
        if (!b->isHidden()) return;
    if (buttons_.empty()) {
        addButtonWithTitle(localizedString("OK"));
    } else {
        // Reviving the first hidden button instead of appending one keeps its index at 0, and with
        // it the answer for a first button.
        buttons_.front()->setTitle(localizedString("OK"));
        buttons_.front()->setHidden(false);
    }
}

// A hidden button counts as no button. In a legacy alert with an empty alternate title, index 2
// still gives AlertOtherReturn while index 1 gives AlertErrorReturn; a fourth button, added later,
// answers AlertFirstButtonReturn + 3.
ModalResponse Alert::responseForButtonIndex(int index) const {
    const bool valid = index >= 0 && index < static_cast<int>(buttons_.size()) &&
                       !buttons_[static_cast<size_t>(index)]->isHidden();
    if (!legacyReturns_) return valid ? AlertFirstButtonReturn + index : ModalResponseAbort;
    if (!valid) return AlertErrorReturn;
    static constexpr ModalResponse legacy[] = {AlertDefaultReturn, AlertAlternateReturn, AlertOtherReturn};
    return index < 3 ? legacy[index] : AlertFirstButtonReturn + index;
}

ModalResponse Alert::runModal() {
    ensureButton();
    // Keeps a shared alert alive while the modal loop runs code that may drop other references.
    // For an alert not held by shared_ptr the lock gives null and does not throw.
    auto keep = weak_from_this().lock();
    return responseForButtonIndex(AlertPresenter::shared().runModal(*this));
}

void Alert::beginSheetModalForWindow(Window* window, std::function<void(ModalResponse)> handler) {
    if (!window) {
        const ModalResponse response = runModal();
        if (handler) handler(response);
        return;
    }
    ensureButton();
    auto keep = weak_from_this().lock();
    Alert* self = this;
    // The callback holds the strong reference until the answer arrives. It calls through self
    // because keep is null for an alert not held by shared_ptr; such an alert must outlive its
    // sheet.
    AlertPresenter::shared().beginSheet(
        *this, *window, [keep, self, handler = std::move(handler)](int index) {
            const ModalResponse response = self->responseForButtonIndex(index);
            if (handler) handler(response);
        });
}

bool Alert::endSheet() {
    return AlertPresenter::shared().endSheet(*this);
}

}  // namespace platform
