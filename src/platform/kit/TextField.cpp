/*
 * Shows a value as text in one of two ways: drawRect paints it, or a QLineEdit child shows it once
 * the field is editable or selectable and has a host widget. Setters store their state, and
 * updateEditor creates, restyles or removes that child to match. The value kept by Control is
 * turned into text by textForValue. The user's first change sets editing_, which stops restyling
 * from overwriting typed text, and the end of editing parses the text back into the value before
 * the delegate, the observers and the action hear of it.
 */
#include "platform/kit/TextField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Formatter.h"
#include "platform/kit/ViewQt.h"
#include "platform/kit/Window.h"

namespace platform {

namespace {

constexpr double BezelInset = 3;

// Calls back on the events after which the line edit's text is shown anew.
class EditorEventHook : public QObject {
public:
    EditorEventHook(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Focus decides between the whole and the cut text, and a resize changes the width to cut
        // to.
        if (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::Resize) changed_();
        // False lets the line edit handle the event itself as well.
        return false;
    }

private:
    std::function<void()> changed_;
};

std::optional<Qt::TextElideMode> elideMode(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncateHead:
            return Qt::ElideLeft;
        case LineBreakMode::TruncateMiddle:
            return Qt::ElideMiddle;
        case LineBreakMode::TruncateTail:
            return Qt::ElideRight;
        default:
            // The other modes have no ellipsis, so the text is shown whole.
            return std::nullopt;
    }
}

// The width a line edit without a frame gives its text: its margins and the room its cursor keeps
// at each end come off.
int lineEditTextWidth(const QLineEdit& edit) {
    constexpr int kInnerMargins = 2 * 2 + 1;
    const QMargins margins = edit.textMargins();
    // A contents width of 100 without text margins leaves 95. A very narrow edit can give a
    // negative result, which the caller raises to 0.
    return edit.contentsRect().width() - margins.left() - margins.right() - kInnerMargins;
}

// Lets the field's formatter refuse text while it is typed.
class FormatterValidator : public QValidator {
public:
    FormatterValidator(std::weak_ptr<Formatter> formatter, QObject* parent)
        : QValidator(parent), formatter_(std::move(formatter)) {}
    State validate(QString& input, int&) const override {
        auto f = formatter_.lock();
        // The formatter is held weakly, so the validator does not keep it alive. Once it is gone,
        // any text is accepted.
        if (!f) return Acceptable;
        // Invalid makes QLineEdit refuse the change. Intermediate is not used, since it would let
        // the text in but hold back the signal for Return.
        return f->isPartialStringValid(input.toStdString(), nullptr) ? Acceptable : Invalid;
    }

private:
    std::weak_ptr<Formatter> formatter_;
};

Qt::Alignment qtAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case TextAlignment::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

struct TextField::Editor {
    // QPointer turns null by itself when Qt deletes the line edit along with its parent widget, so
    // each use checks it first.
    QPointer<QLineEdit> edit;
};

TextField::TextField(const Rect& frame) : Control(frame), editor_(std::make_unique<Editor>()) {
    // The value starts as an empty string. editor_ must exist by now, because showing the value
    // looks into it.
    setStringValue("");
}

TextField::~TextField() {
    // The line edit's signals and event hook call into this field, so it must not outlive it.
    if (editor_->edit) delete editor_->edit.data();
}

std::shared_ptr<TextField> TextField::labelWithString(const std::string& text) {
    auto label = std::make_shared<TextField>();
    label->setStringValue(text);
    label->sizeToFit();
    return label;
}

std::shared_ptr<TextField> TextField::textFieldWithString(const std::string& text) {
    auto field = std::make_shared<TextField>();
    field->setBezeled(true);
    field->setDrawsBackground(true);
    field->setEditable(true);
    field->setStringValue(text);
    // Comes last, because both the bezel and the text count towards the size.
    field->sizeToFit();
    return field;
}

void TextField::setEditable(bool editable) {
    editable_ = editable;
    updateEditor();
}

void TextField::setSelectable(bool selectable) {
    selectable_ = selectable;
    updateEditor();
}

void TextField::setBezeled(bool bezeled) {
    bezeled_ = bezeled;
    updateEditor();
    setNeedsDisplay(true);
}

void TextField::setBordered(bool bordered) {
    bordered_ = bordered;
    updateEditor();
    setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool draws) {
    drawsBackground_ = draws;
    setNeedsDisplay(true);
}

void TextField::setBackgroundColor(Color color) {
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

void TextField::setTextColor(Color color) {
    textColor_ = color;
    updateEditor();
    setNeedsDisplay(true);
}

void TextField::setPlaceholderString(const std::string& placeholder) {
    placeholder_ = placeholder;
    updateEditor();
    setNeedsDisplay(true);
}

void TextField::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    // Text being typed is left alone, otherwise the value is cut anew for the new mode.
    if (!editing_) showValueInEditor();
    setNeedsDisplay(true);
}

void TextField::setAttributedStringValue(const AttributedString& text) {
    attributed_ = text;
    // Control's version is called directly, because the field's own setObjectValue would clear the
    // attributed text just stored.
    Control::setObjectValue(Value(text.string()));
    updateEditor();
}

void TextField::setFormatter(std::shared_ptr<Formatter> formatter) {
    formatter_ = std::move(formatter);
    updateEditor();
}

// The one place where a value becomes text, shared by drawing, the line edit and stringValue.
// Without a formatter, booleans read "1" or "0".
std::string TextField::textForValue(const Value& value) const {
    if (formatter_) return formatter_->stringForObjectValue(value);
    return value.isBoolean() ? (value.toBool() ? "1" : "0") : value.toString();
}

std::string TextField::stringValue() const {
    // The stored value changes only when editing ends, so until then the typed text comes from the
    // line edit.
    if (editing_ && editor_->edit) return editor_->edit->text().toStdString();
    return textForValue(objectValue());
}

void TextField::setStringValue(const std::string& value) {
    if (formatter_) {
        Value parsed;
        // Text the formatter cannot read is not refused here: it is stored as a plain string
        // below.
        if (formatter_->getObjectValue(parsed, value, nullptr)) {
            setObjectValue(parsed);
            return;
        }
    }
    setObjectValue(Value(value));
}

void TextField::setObjectValue(const Value& value) {
    // displayedText prefers attributed text, so the old runs would hide the new value if they
    // stayed.
    attributed_ = AttributedString();
    Control::setObjectValue(value);
    showValueInEditor();
}

void TextField::setFont(const Font& font) {
    Control::setFont(font);
    updateEditor();
}

void TextField::setAlignment(TextAlignment alignment) {
    Control::setAlignment(alignment);
    updateEditor();
}

void TextField::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    updateEditor();
}

Rect TextField::textRect() const {
    const double inset = (bezeled_ || bordered_) ? BezelInset : 0;
    // A bezeled or bordered field loses 3 + 2 on the left and right and 3 + 1 at the top and
    // bottom, so 100 by 22 leaves 90 by 14.
    return bounds().inset(inset + TextInsetX, inset + TextInsetY);
}

void TextField::updateEditor() {
    // A field that is only selectable also needs the line edit, which is then read-only.
    const bool wanted = editable_ || selectable_;
    if (!wanted) {
        if (editor_->edit) {
            delete editor_->edit.data();
            editor_->edit = nullptr;
        }
        // Removing the line edit ends editing without storing the typed text or posting a
        // notification.
        editing_ = false;
        setNeedsDisplay(true);
        return;
    }
    QWidget* host = ViewAccess::widget(*this);
    // Without a host widget there is no parent for the line edit. The field then paints its own
    // text until a later call finds one.
    if (!editor_->edit && host) {
        auto* edit = new QLineEdit(host);
        edit->setFrame(false);
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        followFocusAsFirstResponder(edit, this);
        // The hook is a child of the line edit, and the connections below use the line edit as
        // their context, so none of them can fire once it is deleted.
        edit->installEventFilter(new EditorEventHook(edit, [this] {
            if (!editing_) showValueInEditor();
        }));
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { editorTextEdited(); });
        // On Return, QLineEdit emits returnPressed and then editingFinished. The first call stores
        // the value and clears editing_, so the second has nothing left to store or announce.
        // Losing the focus emits only editingFinished.
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] { editorEditingFinished(true); });
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] { editorEditingFinished(false); });
        editor_->edit = edit;
        edit->show();
    }
    QLineEdit* edit = editor_->edit.data();
    if (!edit) return;
    edit->setReadOnly(!editable_);
    edit->setEnabled(isEnabled());
    edit->setFont(toQFont(font(), edit));
    edit->setAlignment(qtAlignment(alignment()));
    edit->setPlaceholderText(QString::fromStdString(placeholder_));
    QPalette palette = edit->palette();
    // A transparent base lets the background painted by drawRect show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(textColor_));
    // A disabled field shows its text faded, as a disabled label does.
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     toQColor(textColor_.withAlpha(textColor_.alpha * 0.5)));
    edit->setPalette(palette);
    // Without a formatter the validator is null, and any text may be typed.
    edit->setValidator(formatter_ ? new FormatterValidator(formatter_, edit) : nullptr);
    // The text insets are added back, so the line edit covers all but the bezel or border, leaving
    // room for its own inner margins.
    edit->setGeometry(
        ViewAccess::widgetRectForViewRect(*this, textRect().inset(-TextInsetX, -TextInsetY)).toAlignedRect());
    if (!editing_) showValueInEditor();
    setNeedsDisplay(true);
}

void TextField::showValueInEditor() {
    QLineEdit* edit = editor_->edit.data();
    if (!edit) return;
    const QString text = QString::fromStdString(textForValue(objectValue()));
    const std::optional<Qt::TextElideMode> elide = elideMode(lineBreakMode_);
    // With the focus the line edit must hold the whole text, because editing starts from what it
    // holds and an ellipsis would end up in the value.
    const QString shown = !elide || edit->hasFocus()
                              ? text
                              : edit->fontMetrics().elidedText(text, *elide, std::max(0, lineEditTextWidth(*edit)));
    // Setting equal text again would lose the cursor position and the selection.
    if (edit->text() == shown) return;
    // Signals are blocked, so a change made by the program is not announced by the line edit.
    const QSignalBlocker block(edit);
    edit->setText(shown);
    // A value wider than the field shows its start, as a label would, rather than its end.
    edit->setCursorPosition(0);
}

void TextField::setFrameSize(Size size) {
    Control::setFrameSize(size);
    // The line edit does not follow the field's size by itself. Its resize event then reaches the
    // hook, which cuts the text to the new width.
    if (editor_->edit)
        editor_->edit->setGeometry(
            ViewAccess::widgetRectForViewRect(*this, textRect().inset(-TextInsetX, -TextInsetY))
                .toAlignedRect());
}

bool TextField::becomeFirstResponder() {
    // Moves Qt's keyboard focus to the line edit, unless it is already there.
    if (editor_->edit && !editor_->edit->hasFocus()) editor_->edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void TextField::selectText() {
    // A label without a line edit has nothing to select.
    if (!editor_->edit) return;
    if (Window* w = window()) w->makeFirstResponder(this);
    // The whole value is selected, also while the keyboard is still on its way to the field.
    if (QLineEdit* edit = editor_->edit.data(); edit->text() != QString::fromStdString(textForValue(objectValue()))) {
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(textForValue(objectValue())));
    }
    editor_->edit->selectAll();
}

void TextField::editorTextEdited() {
    // A delegate or observer may drop the last owner of the field, so this reference keeps it
    // alive until the method returns.
    auto keep = weak_from_this().lock();
    if (!editing_) {
        // Set before anyone is told, so that stringValue already gives them the typed text.
        editing_ = true;
        // Taken from the stored value, since the line edit already holds the first change. It is
        // what editing falls back to if the formatter refuses the final text.
        valueBeforeEditing_ = textForValue(objectValue());
        if (auto d = delegate_.lock()) d->controlTextDidBeginEditing(*this);
        NotificationCenter::defaultCenter().post(ControlTextDidBeginEditingNotification, this);
    }
    if (auto d = delegate_.lock()) d->controlTextDidChange(*this);
    NotificationCenter::defaultCenter().post(ControlTextDidChangeNotification, this);
}

void TextField::editorEditingFinished(bool returnPressed) {
    if (!editor_->edit) return;
    auto keep = weak_from_this().lock();
    const bool wasEditing = editing_;
    // Cleared before the callbacks, so stringValue then reads the stored value instead of the raw
    // text.
    editing_ = false;
    if (wasEditing) {
        const std::string text = editor_->edit->text().toStdString();
        // Without a formatter the typed text itself becomes the value.
        Value parsed(text);
        if (formatter_ && !formatter_->getObjectValue(parsed, text, nullptr)) {
            // Text the formatter cannot read gives no value: the field goes back to the last good one.
            QApplication::beep();
            parsed = Value(valueBeforeEditing_);
            // With a formatter for numbers, "12" changed to "1x" beeps and "12" is parsed again.
            // If even that fails, the value is empty.
            if (!formatter_->getObjectValue(parsed, valueBeforeEditing_, nullptr)) parsed = Value();
        }
        Control::setObjectValue(parsed);
        // Replaces what was typed by the formatter's own form of the value.
        showValueInEditor();
        if (auto d = delegate_.lock()) d->controlTextDidEndEditing(*this);
        NotificationCenter::defaultCenter().post(ControlTextDidEndEditingNotification, this);
    }
    // Return sends the action even if nothing was edited, and after any new value has been stored
    // and announced.
    if (returnPressed) sendAction();
}

AttributedString TextField::displayedText() const {
    AttributedString text = attributed_;
    // Attributed text is used with its own runs. Only without it are the field's font, colour and
    // placeholder applied.
    if (text.empty()) {
        TextAttributes attributes;
        attributes.font = font();
        attributes.foregroundColor = isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5);
        const std::string shown = textForValue(objectValue());
        if (shown.empty() && !placeholder_.empty()) {
            attributes.foregroundColor = Color::gray();
            text = AttributedString(placeholder_, attributes);
        } else {
            text = AttributedString(shown, attributes);
        }
    }
    // The field's alignment and line break mode are set on attributed text too.
    text.setAlignment(alignment());
    text.setLineBreakMode(lineBreakMode_);
    return text;
}

void TextField::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    if (drawsBackground_) context.fillRect(b, backgroundColor_);
    if (bezeled_ || bordered_) {
        // A disabled field's frame is fainter too.
        const Color frame = bezeled_ ? Color::white(0.6) : Color::black();
        context.setStrokeColor(isEnabled() ? frame : frame.withAlpha(frame.alpha * 0.5));
        // Half a unit of inset keeps the one-unit line wholly inside the bounds.
        context.strokeRect(b.inset(0.5, 0.5), 1);
    }
    if (editor_->edit) return;  // the line edit shows the text
    const AttributedString text = displayedText();
    if (text.empty()) return;
    context.drawText(text, textRect());
}

void TextField::sizeToFit() {
    const Size text = displayedText().size();
    const double inset = (bezeled_ || bordered_) ? BezelInset : 0;
    // An empty field is still one line high, so the text given later shows whole.
    const double height = std::max(text.height, font().lineHeight());
    // Rounded up so the text is not cut: a bezeled text 40.2 wide needs 40.2 + 2 * (3 + 2) = 50.2
    // and gets 51.
    setFrameSize(
        {std::ceil(text.width + 2 * (inset + TextInsetX)), std::ceil(height + 2 * (inset + TextInsetY))});
}

}  // namespace platform
