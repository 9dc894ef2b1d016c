// DNNodeTagEditor: the tag sheet, where the user edits a node's output name and the tags written
// into its output (title, artist, comments, genre), and can give every node of the list the same
// tags. It shows DNNodeTagController's fields in five text fields and sends it the three buttons:
// Done (Return) writes and closes, Cancel (Escape) closes and writes nothing, Apply to all writes
// and asks the main window to copy the tags to every node, and stays open. The interface file
// "NodeTagEditor" builds it for its owner, the main window controller, which keeps it for the
// whole run and sets the node before each showing. Main thread only.
#pragma once

#include <memory>

#include "model/DNNodeTagController.h"
#include "platform/kit/Nib.h"

namespace platform {
class Button;
class Control;
class Panel;
class TextField;
class Window;
}  // namespace platform

class DNNodeTagEditor : public std::enable_shared_from_this<DNNodeTagEditor> {
public:
    DNNodeTagController& controller() { return controller_; }
    // The node to edit; not retained.
    void setMediaNode(const std::shared_ptr<NXBasicMediaNode>& node) { controller_.setMediaNode(node); }
    // Fills the fields from the node and shows the sheet on the window (on its own without one),
    // with the output name field ready for typing.
    void displayTagEditorOnWindow(const std::shared_ptr<platform::Window>& window);
    bool isShown() const { return shown_; }

    // The buttons.
    void onDone(platform::Control* sender);
    void onCancel(platform::Control* sender);
    void onApple2All(platform::Control* sender);

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<platform::TextField> outputname;
    std::shared_ptr<platform::TextField> name;
    std::shared_ptr<platform::TextField> artist;
    std::shared_ptr<platform::TextField> comments;
    std::shared_ptr<platform::TextField> genre;
    std::shared_ptr<platform::Button> doneButton;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::Button> applyToAllButton;

private:
    void showFields();
    void readFields();
    void endSheet();
    void sheetDidEnd();

    DNNodeTagController controller_;
    bool shown_ = false;
};

// Who loads "NodeTagEditor": the main window controller.
class DNNodeTagEditorOwner : public platform::NibOwner {
public:
    virtual void setNodeTagEditor(std::shared_ptr<DNNodeTagEditor> editor) = 0;
};

// Registers the interface file "NodeTagEditor"; once is enough.
void DNRegisterNodeTagEditorNib();
