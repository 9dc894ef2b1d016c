// platform::TextField: a label or an editable text field. Labels are drawn by the kit; editable
// and selectable fields edit through a Qt line edit inside the view. While the user types, the
// field posts ControlTextDidBeginEditing, ControlTextDidChange and, when editing ends,
// ControlTextDidEndEditing (sender: the field); Return sends the action. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/kit/Control.h"
#include "platform/kit/Forward.h"

namespace platform {

inline constexpr const char* ControlTextDidBeginEditingNotification = "ControlTextDidBeginEditing";
inline constexpr const char* ControlTextDidChangeNotification = "ControlTextDidChange";
inline constexpr const char* ControlTextDidEndEditingNotification = "ControlTextDidEndEditing";

// Every operation is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(TextField&) {}
    virtual void controlTextDidChange(TextField&) {}
    virtual void controlTextDidEndEditing(TextField&) {}
};

class TextField : public Control {
public:
    // The room a field leaves around its text on each side (a bezel or border adds to it).
    static constexpr double TextInsetX = 2;
    static constexpr double TextInsetY = 1;

    explicit TextField(const Rect& frame = {});
    ~TextField() override;

    // A borderless, background-less, not editable, not selectable field showing `text`.
    static std::shared_ptr<TextField> labelWithString(const std::string& text);
    // A bezeled, editable field.
    static std::shared_ptr<TextField> textFieldWithString(const std::string& text);

    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_ || editable_; }
    void setSelectable(bool selectable);
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool bezeled);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(const std::string& placeholder);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // Text with runs of its own; a label then draws it as given.
    const AttributedString& attributedStringValue() const { return attributed_; }
    void setAttributedStringValue(const AttributedString& text);

    const std::shared_ptr<Formatter>& formatter() const { return formatter_; }
    void setFormatter(std::shared_ptr<Formatter> formatter);
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // While the user edits, the text being edited.
    std::string stringValue() const override;
    void setStringValue(const std::string& value) override;
    void setObjectValue(const Value& value) override;
    void setFont(const Font& font) override;
    void setAlignment(TextAlignment alignment) override;
    void setEnabled(bool enabled) override;
    void sizeToFit() override;
    // Where the text is drawn: the bounds less the insets.
    Rect textRect() const;
    // Selects the whole text and starts editing (editable and selectable fields).
    void selectText();
    bool isEditing() const { return editing_; }

    bool acceptsFirstResponder() const override { return isSelectable() && isEnabled(); }
    bool becomeFirstResponder() override;
    void setFrameSize(Size size) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

    // Called by the line edit; public for the Qt side only.
    void editorTextEdited();
    void editorEditingFinished(bool returnPressed);

private:
    struct Editor;
    void updateEditor();
    // Puts the value's text into the line edit: whole while the field has the keyboard, else cut
    // as the line break mode says, with an ellipsis, as the field would draw it.
    void showValueInEditor();
    AttributedString displayedText() const;
    std::string textForValue(const Value& value) const;

    std::unique_ptr<Editor> editor_;
    bool editable_ = false;
    bool selectable_ = false;
    bool bezeled_ = false;
    bool bordered_ = false;
    bool drawsBackground_ = false;
    Color backgroundColor_ = Color::whiteColor();
    Color textColor_ = Color::black();
    std::string placeholder_;
    LineBreakMode lineBreakMode_ = LineBreakMode::Clip;
    AttributedString attributed_;
    std::shared_ptr<Formatter> formatter_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
    std::string valueBeforeEditing_;
};

}  // namespace platform
