// platform::Alert: a short question or notice with buttons, shown modally or as a sheet through
// AlertPresenter. Buttons answer AlertFirstButtonReturn, AlertSecondButtonReturn, ... in the order
// they were added; alerts made by alertWithMessageText answer AlertDefaultReturn,
// AlertAlternateReturn and AlertOtherReturn instead. A dismissal without a button answers
// ModalResponseAbort (AlertErrorReturn for the latter kind), never a button's code. An alert
// without buttons gets an "OK" button when shown. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/kit/Forward.h"
#include "platform/kit/ModalResponse.h"

namespace platform {

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

class Alert : public std::enable_shared_from_this<Alert> {
public:
    Alert();

    // Buttons are added for the titles that are not empty; the default title is "OK" when empty.
    static std::shared_ptr<Alert> alertWithMessageText(const std::string& message,
                                                       const std::string& defaultButton,
                                                       const std::string& alternateButton,
                                                       const std::string& otherButton,
                                                       const std::string& informativeText);

    const std::string& messageText() const { return messageText_; }
    void setMessageText(const std::string& text) { messageText_ = text; }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(const std::string& text) { informativeText_ = text; }
    AlertStyle alertStyle() const { return style_; }
    void setAlertStyle(AlertStyle style) { style_ = style; }
    // Lets the user select and copy the informative text (a path to find by hand, say).
    bool informativeTextSelectable() const { return informativeTextSelectable_; }
    void setInformativeTextSelectable(bool selectable) { informativeTextSelectable_ = selectable; }
    const Image& icon() const { return icon_; }
    void setIcon(const Image& icon) { icon_ = icon; }

    std::shared_ptr<Button> addButtonWithTitle(const std::string& title);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    // The "do not ask again" check box; its state after the alert is the user's answer.
    bool showsSuppressionButton() const { return showsSuppression_; }
    void setShowsSuppressionButton(bool shows) { showsSuppression_ = shows; }
    const std::shared_ptr<Button>& suppressionButton() const { return suppression_; }

    ModalResponse runModal();
    // Without a window the alert runs modally and the handler gets the answer at once.
    void beginSheetModalForWindow(Window* window, std::function<void(ModalResponse)> handler);
    // Takes the alert's sheet down as a dismissal without a button: its handler gets the
    // dismissal's answer, as late as a button's answer would come. Safe from any code of the main
    // thread but the alert's own handler. False when no sheet of this alert is up (never shown,
    // or answered already).
    bool endSheet();

    // What pressing the button at `index` answers; a dismissal (-1) as described above.
    ModalResponse responseForButtonIndex(int index) const;

private:
    void ensureButton();

    std::string messageText_;
    std::string informativeText_;
    AlertStyle style_ = AlertStyle::Warning;
    Image icon_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool showsSuppression_ = false;
    std::shared_ptr<Button> suppression_;
    bool legacyReturns_ = false;
    bool informativeTextSelectable_ = false;
};

// Shows alerts. The shared presenter uses Qt message boxes; tests install one that answers from a
// script. A presenter reports the index of the button pressed (-1 for none) and leaves the
// suppression box's state on the alert's suppressionButton().
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual int runModal(Alert& alert) = 0;
    virtual void beginSheet(Alert& alert, Window& parent, std::function<void(int buttonIndex)> done) = 0;
    // Ends the alert's sheet as a dismissal (-1); false when none of it is up.
    virtual bool endSheet(Alert& alert) = 0;

    static AlertPresenter& shared();
    // Installs a presenter and returns the one it replaces; null goes back to the Qt presenter.
    static std::shared_ptr<AlertPresenter> setShared(std::shared_ptr<AlertPresenter> presenter);
};

}  // namespace platform
