// The interface file "NodeTagEditor": the tag sheet with a label before each of the five text
// fields and the buttons along its foot: Apply to all on the left, Cancel and Done on the right.
// The label column is as wide as the longest label in the interface language, and the sheet
// grows when the labels or the buttons need it.
#include <algorithm>

#include "app/tagEditor/DNNodeTagEditor.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

constexpr double kMargin = 20;
constexpr double kMinimumWidth = 480;
constexpr double kMinimumFieldWidth = 280;
constexpr double kFieldHeight = 22;
constexpr double kRowGap = 10;
constexpr double kLabelGap = 8;
constexpr double kButtonHeight = 32;
constexpr double kMinimumButtonWidth = 96;
constexpr double kButtonGap = 12;
constexpr double kButtonsBottom = 16;
constexpr double kButtonsToFields = 20;

// Ties a label's text key to a pointer to the DNNodeTagEditor member that will hold the field
// beside it, so one loop can lay out and store every row.
struct Row {
    const char* label;
    std::shared_ptr<platform::TextField> DNNodeTagEditor::*field;
};

// Listed from the top row to the bottom one. build() uses the same index for this table and for
// its label list, so both must keep this order.
constexpr Row kRows[] = {
    {"Output name:", &DNNodeTagEditor::outputname},
    {"Title:", &DNNodeTagEditor::name},
    {"Artist:", &DNNodeTagEditor::artist},
    {"Comments:", &DNNodeTagEditor::comments},
    {"Genre:", &DNNodeTagEditor::genre},
};

std::shared_ptr<platform::Button> makeButton(const char* title, const std::string& key) {
    return platform::Button::pushButton(title, key, kMinimumButtonWidth, kButtonHeight);
}

// Measures first and places afterwards: the label column and the buttons decide the sheet's width,
// so the labels and buttons exist before the panel does.
void build(DNNodeTagEditor& editor) {
    std::vector<std::shared_ptr<platform::TextField>> labels;
    double labelWidth = 0;
    for (const Row& row : kRows) {
        auto label = platform::TextField::labelWithString(platform::localizedString(row.label));
        // The frames later become as wide as the whole column, and right alignment keeps the
        // shorter texts next to their fields.
        label->setAlignment(platform::TextAlignment::Right);
        label->sizeToFit();
        labelWidth = std::max(labelWidth, label->frame().width());
        labels.push_back(label);
    }
    editor.applyToAllButton = makeButton("Apply to all", {});
    // Escape triggers Cancel and Return triggers Done. Apply to all gets an empty key, so it has
    // no shortcut.
    editor.cancelButton = makeButton("Cancel", "\x1b");
    editor.doneButton = makeButton("Done", "\r");

    // Three gaps are counted though only one lies between Cancel and Done. The other two keep at
    // least 24 points between Apply to all and Cancel when the buttons set the width.
    const double buttonsWidth = editor.applyToAllButton->frame().width() +
                                editor.cancelButton->frame().width() + editor.doneButton->frame().width() +
                                3 * kButtonGap;
    // With an 80 point label column the fields need 20 + 80 + 8 + 280 + 20 = 408, so the minimum
    // of 480 wins and each field gets 352. A 200 point column needs 528, and the fields fall to
    // their minimum of 280.
    const double width = std::max({kMinimumWidth, 2 * kMargin + labelWidth + kLabelGap + kMinimumFieldWidth,
                                   2 * kMargin + buttonsWidth});
    const double rowCount = std::size(kRows);
    // For five rows this is 16 + 32 + 20 + 110 + 40 + 20 = 238.
    const double height = kButtonsBottom + kButtonHeight + kButtonsToFields + rowCount * kFieldHeight +
                          (rowCount - 1) * kRowGap + kMargin;
    editor.panel = std::make_shared<platform::Panel>(Rect(0, 0, width, height), platform::TitledWindowMask);
    editor.panel->setTitle(platform::localizedString("Tags"));
    const auto& content = editor.panel->contentView();

    const double fieldX = kMargin + labelWidth + kLabelGap;
    // Heights count up from the bottom edge, so the rows walk downwards from here. At a height of
    // 238 the first field starts at 196 and the fifth at 68, which is just 20 above the buttons.
    double rowTop = height - kMargin;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Rect fieldFrame(fieldX, rowTop - kFieldHeight, width - kMargin - fieldX, kFieldHeight);
        auto field = platform::TextField::textFieldWithString({});
        field->setFrame(fieldFrame);
        content->addSubview(field);
        editor.*kRows[i].field = field;
        const double labelHeight = labels[i]->frame().height();
        // Centres the label on its field using the height sizeToFit gave it. A 17 point label
        // beside the field at 196 to 218 starts at 198.5.
        labels[i]->setFrame(Rect(kMargin, fieldFrame.midY() - labelHeight / 2, labelWidth, labelHeight));
        content->addSubview(labels[i]);
        rowTop -= kFieldHeight + kRowGap;
    }

    editor.applyToAllButton->setFrameOrigin({kMargin, kButtonsBottom});
    const double doneX = width - kMargin - editor.doneButton->frame().width();
    editor.doneButton->setFrameOrigin({doneX, kButtonsBottom});
    editor.cancelButton->setFrameOrigin(
        {doneX - kButtonGap - editor.cancelButton->frame().width(), kButtonsBottom});
    for (const auto& button : {editor.applyToAllButton, editor.cancelButton, editor.doneButton})
        content->addSubview(button);
}

}  // namespace

void DNRegisterNodeTagEditorNib() {
    // Makes a repeated call harmless: the first registration stays in force.
    if (platform::Nib::isRegistered("NodeTagEditor")) return;
    platform::Nib::registerNibForOwner<DNNodeTagEditorOwner>(
        "NodeTagEditor", [](DNNodeTagEditorOwner& owner) {
            auto editor = std::make_shared<DNNodeTagEditor>();
            build(*editor);
            editor->doneButton->setTarget(editor, &DNNodeTagEditor::onDone);
            editor->cancelButton->setTarget(editor, &DNNodeTagEditor::onCancel);
            editor->applyToAllButton->setTarget(editor, &DNNodeTagEditor::onApple2All);
            // Handed over last, so the owner receives an editor whose controls and button actions
            // are all in place.
            owner.setNodeTagEditor(editor);
        });
}
