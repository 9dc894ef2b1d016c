// platform::ComboBox: a text field with a drop-down list of choices, on Qt's combo box. The value
// is the text: choosing an item puts its title there, the user may also type (while editable).
// Choosing an item and pressing Return both send the action; a Return that sent it goes no further
// (the window's default button does not get it). Typing posts ControlTextDidBeginEditing and
// ControlTextDidChange; when editing ends (Return, a choice or focus leaving) ControlTextDidEndEditing
// is posted before the action, so an observer may still correct the value the action sees. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Control.h"
#include "platform/kit/TextField.h"  // the editing notifications

namespace platform {

class ComboBox : public Control {
public:
    explicit ComboBox(const Rect& frame = {});
    ~ComboBox() override;

    // Titles may repeat. Changing the list keeps the text.
    void addItem(const std::string& title);
    void addItems(const std::vector<std::string>& titles);
    void insertItem(const std::string& title, int index);
    void setItems(const std::vector<std::string>& titles);
    void removeItemAtIndex(int index);
    void removeAllItems();
    int numberOfItems() const;
    // "" out of range.
    std::string itemAtIndex(int index) const;
    std::vector<std::string> items() const;
    // The first item with exactly this title, or -1.
    int indexOfItem(const std::string& title) const;

    // The item whose title is the text: the one chosen last, else the first with that title, else -1.
    int indexOfSelectedItem() const;
    // Puts the item's title in the field; -1 (or out of range) clears the selection and the text.
    void selectItemAtIndex(int index);

    // How many items the list shows before it scrolls (at least 1).
    int numberOfVisibleItems() const;
    void setNumberOfVisibleItems(int count);
    // Whether typing completes the text with the first item it begins (ignoring case).
    bool completes() const { return completes_; }
    void setCompletes(bool completes);
    // A combo box that is not editable only takes choices from its list.
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isEditing() const { return editing_; }
    // Whether typed text left by Tab or a click elsewhere sends the action as Return does (off by
    // default: only Return and choices send it).
    bool sendsActionOnEndEditing() const { return sendsActionOnEndEditing_; }
    void setSendsActionOnEndEditing(bool sends) { sendsActionOnEndEditing_ = sends; }

    // While the user edits, the text being edited.
    std::string stringValue() const override;
    // Selects the first item with the value's title, or none.
    void setObjectValue(const Value& value) override;
    void setEnabled(bool enabled) override;
    void setFont(const Font& font) override;
    void setFrameSize(Size size) override;
    void sizeToFit() override;

    bool acceptsFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    void keyDown(const Event& event) override;

    // Called by the Qt combo box; public for the Qt side only.
    void editorTextEdited();
    void editorItemChosen(int index);
    void editorEditingFinished(bool returnPressed);

private:
    struct Editor;
    // Shows `text` in the field, with the item of that title as the list's current one.
    void showText(const std::string& text);
    // Whether the action was sent.
    bool endEditing(bool sendingAction);

    std::unique_ptr<Editor> editor_;
    bool completes_ = false;
    bool editable_ = true;
    bool editing_ = false;
    bool sendsActionOnEndEditing_ = false;
    // The field's last Return sent the action; the key itself reaches keyDown afterwards.
    bool returnSentAction_ = false;
};

}  // namespace platform
