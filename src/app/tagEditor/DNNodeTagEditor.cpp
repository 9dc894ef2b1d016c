#include "app/tagEditor/DNNodeTagEditor.h"

#include <algorithm>
#include <cctype>

#include "Utilities/DNFileNameWithExtension.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

void DNNodeTagEditor::displayTagEditorOnWindow(const std::shared_ptr<platform::Window>& window) {
    if (shown_) return;
    controller_.configTextFieldWithNodeInfo();
    showFields();
    shown_ = true;
    if (window) {
        std::weak_ptr<DNNodeTagEditor> weak = weak_from_this();
        window->beginSheet(panel, [weak](platform::ModalResponse) {
            if (auto self = weak.lock()) self->sheetDidEnd();
        });
    } else {
        panel->center();
        panel->makeKeyAndOrderFront();
    }
    outputname->selectText();
}

void DNNodeTagEditor::onDone(platform::Control*) {
    readFields();
    endSheet();
    controller_.onDone();
}

void DNNodeTagEditor::onCancel(platform::Control*) {
    endSheet();
    controller_.onCancel();
}

void DNNodeTagEditor::onApple2All(platform::Control*) {
    readFields();
    controller_.onApple2All();
    // The edited node's output name may have changed too; the list shows it at once.
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}

void DNNodeTagEditor::showFields() {
    const auto& fields = controller_.fields();
    outputname->setStringValue(fields.outputname);
    name->setStringValue(fields.name);
    artist->setStringValue(fields.artist);
    comments->setStringValue(fields.comments);
    genre->setStringValue(fields.genre);
}

void DNNodeTagEditor::readFields() {
    // As in the list's name field: the name is one visible file in the output folder, and a name
    // with nothing left is never stored (the output would be named by its suffix alone).
    std::string typedName = DNFileNameInsideFolder(outputname->stringValue());
    const bool blank =
        std::all_of(typedName.begin(), typedName.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank) typedName = controller_.fields().outputname;
    controller_.fields() = {typedName, name->stringValue(), artist->stringValue(), comments->stringValue(),
                            genre->stringValue()};
}

void DNNodeTagEditor::endSheet() {
    if (platform::Window* parent = panel->sheetParent()) {
        parent->endSheet(panel.get());
        return;
    }
    panel->orderOut();
    sheetDidEnd();
}

void DNNodeTagEditor::sheetDidEnd() {
    // Ends the typing in a field, so that the next showing starts from the node's values.
    panel->makeFirstResponder(nullptr);
    panel->orderOut();
    shown_ = false;
}
