/*
 * Wraps an editable QComboBox and keeps its text, its current index and the Control's value in
 * step. Calls from code store the value and then use showText to update the widget with the
 * combo's signals blocked. User input arrives through the signals connected in the constructor:
 * typing sets editing_, and Return, a choice or loss of focus stores the value and goes through
 * endEditing. While editing_ is set, stringValue reads the line edit instead of the stored value.
 */
#include "platform/kit/ComboBox.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <utility>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/ViewQt.h"

namespace platform {

// A QPointer turns null if Qt deletes the widget first, for instance along with its parent; the
// destructor relies on that to avoid a second delete.
struct ComboBox::Editor {
    QPointer<QComboBox> combo;
};

ComboBox::ComboBox(const Rect& frame) : Control(frame), editor_(std::make_unique<Editor>()) {
    auto* combo = new QComboBox(ViewAccess::widget(*this));
    combo->setEditable(true);
    // Qt would otherwise add typed text to the list on Return.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // An editable QComboBox comes with a completer of its own; removing it makes the widget agree
    // with completes_, which starts false.
    combo->setCompleter(nullptr);
    combo->setMaxVisibleItems(5);
    QLineEdit* edit = combo->lineEdit();
    followFocusAsFirstResponder(combo, this);
    QObject::connect(edit, &QLineEdit::returnPressed, combo, [this] { editorEditingFinished(true); });
    QObject::connect(edit, &QLineEdit::textEdited, combo, [this] { editorTextEdited(); });
    QObject::connect(edit, &QLineEdit::editingFinished, combo, [this] { editorEditingFinished(false); });
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { editorItemChosen(index); });
    editor_->combo = combo;
    combo->setFont(toQFont(font(), combo));
    combo->setGeometry(ViewAccess::widgetRectForViewRect(*this, bounds()).toAlignedRect());
    combo->show();
    setStringValue("");
}

ComboBox::~ComboBox() {
    if (QComboBox* combo = editor_->combo.data()) {
        // Deleting a focused widget can emit signals, which must not call back into an object
        // being destroyed.
        combo->blockSignals(true);
        combo->lineEdit()->blockSignals(true);
        delete combo;
    }
}

void ComboBox::addItem(const std::string& title) {
    insertItem(title, numberOfItems());
}

void ComboBox::addItems(const std::vector<std::string>& titles) {
    for (const auto& title : titles) addItem(title);
}

void ComboBox::insertItem(const std::string& title, int index) {
    // Read before the list changes: Qt makes the first item added to an empty list current and
    // puts its title in the field. showText then restores this text.
    const std::string text = stringValue();
    {
        const QSignalBlocker block(editor_->combo.data());
        editor_->combo->insertItem(std::clamp(index, 0, numberOfItems()), QString::fromStdString(title));
    }
    showText(text);
}

void ComboBox::setItems(const std::vector<std::string>& titles) {
    const std::string text = stringValue();
    {
        const QSignalBlocker block(editor_->combo.data());
        editor_->combo->clear();
        for (const auto& title : titles) editor_->combo->addItem(QString::fromStdString(title));
    }
    showText(text);
}

void ComboBox::removeItemAtIndex(int index) {
    if (index < 0 || index >= numberOfItems()) return;
    const std::string text = stringValue();
    {
        const QSignalBlocker block(editor_->combo.data());
        editor_->combo->removeItem(index);
    }
    showText(text);
}

void ComboBox::removeAllItems() {
    setItems({});
}

int ComboBox::numberOfItems() const {
    return editor_->combo->count();
}

std::string ComboBox::itemAtIndex(int index) const {
    if (index < 0 || index >= numberOfItems()) return {};
    return editor_->combo->itemText(index).toStdString();
}

std::vector<std::string> ComboBox::items() const {
    std::vector<std::string> titles;
    for (int i = 0; i < numberOfItems(); ++i) titles.push_back(itemAtIndex(i));
    return titles;
}

int ComboBox::indexOfItem(const std::string& title) const {
    return editor_->combo->findText(QString::fromStdString(title), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int ComboBox::indexOfSelectedItem() const {
    const std::string text = stringValue();
    const int current = editor_->combo->currentIndex();
    // The current index goes first so repeated titles stay distinct: with "A", "B", "A" and index
    // 2 current, the answer is 2, where a search by title gives 0. Typed text that no longer
    // matches the current item falls back to the search.
    if (current >= 0 && itemAtIndex(current) == text) return current;
    return indexOfItem(text);
}

void ComboBox::selectItemAtIndex(int index) {
    if (index < 0 || index >= numberOfItems()) index = -1;
    Control::setObjectValue(Value(itemAtIndex(index)));
    {
        const QSignalBlocker block(editor_->combo.data());
        // Set by index, so a repeated title selects the item asked for; showText then finds the
        // title already matching and leaves the index alone.
        editor_->combo->setCurrentIndex(index);
    }
    showText(itemAtIndex(index));
}

int ComboBox::numberOfVisibleItems() const {
    return editor_->combo->maxVisibleItems();
}

void ComboBox::setNumberOfVisibleItems(int count) {
    editor_->combo->setMaxVisibleItems(std::max(1, count));
}

void ComboBox::setCompletes(bool completes) {
    completes_ = completes;
    QComboBox* combo = editor_->combo.data();
    QCompleter* old = combo->completer();
    QCompleter* completer = nullptr;
    if (completes) {
        completer = new QCompleter(combo->model(), combo);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
    }
    combo->setCompleter(completer);
    // The completer's parent is the combo box, not the line edit, so Qt does not delete it on
    // replacement. It goes only after the new one is in place; deleting null on first use is
    // harmless.
    delete old;
}

void ComboBox::setEditable(bool editable) {
    editable_ = editable;
    editor_->combo->lineEdit()->setReadOnly(!editable);
}

std::string ComboBox::stringValue() const {
    if (editing_) return editor_->combo->lineEdit()->text().toStdString();
    return Control::stringValue();
}

void ComboBox::setObjectValue(const Value& value) {
    Control::setObjectValue(value);
    showText(Control::stringValue());
}

void ComboBox::showText(const std::string& text) {
    QComboBox* combo = editor_->combo.data();
    const QSignalBlocker block(combo);
    // With repeated titles the item chosen stays the current one.
    const int current = combo->currentIndex();
    if (current < 0 || itemAtIndex(current) != text) {
        const int matching = indexOfItem(text);
        // This must precede setText, because changing the index rewrites the field. With "A"
        // current and the text "Zed", the index becomes -1, which empties the field, and setText
        // then puts "Zed" in. setText does not emit textEdited, so no editing session starts.
        if (matching != current) combo->setCurrentIndex(matching);
    }
    const QString shown = QString::fromStdString(text);
    // Left alone when unchanged, so the cursor stays where the user types.
    if (combo->lineEdit()->text() != shown) combo->lineEdit()->setText(shown);
}

void ComboBox::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    editor_->combo->setEnabled(enabled);
}

void ComboBox::setFont(const Font& font) {
    Control::setFont(font);
    editor_->combo->setFont(toQFont(font, editor_->combo.data()));
}

void ComboBox::setFrameSize(Size size) {
    Control::setFrameSize(size);
    editor_->combo->setGeometry(ViewAccess::widgetRectForViewRect(*this, bounds()).toAlignedRect());
}

void ComboBox::sizeToFit() {
    const QSize hint = editor_->combo->sizeHint();
    setFrameSize({static_cast<double>(hint.width()), static_cast<double>(hint.height())});
}

bool ComboBox::becomeFirstResponder() {
    if (!editor_->combo->hasFocus()) editor_->combo->setFocus(Qt::OtherFocusReason);
    return true;
}

void ComboBox::keyDown(const Event& event) {
    const bool isReturn = event.keyCode == KeyCode::Return || event.keyCode == KeyCode::KeypadEnter;
    // The exchange clears the flag, so it stops one Return only. Other keys leave it untouched,
    // and a Return whose action was not sent continues to Control.
    if (isReturn && std::exchange(returnSentAction_, false)) return;
    Control::keyDown(event);
}

void ComboBox::editorTextEdited() {
    // Observers may drop the last outside reference; this one keeps the object alive until the
    // method ends.
    auto keep = weak_from_this().lock();
    if (!editing_) {
        // Set before posting, so an observer asking for stringValue gets the typed text.
        editing_ = true;
        NotificationCenter::defaultCenter().post(ControlTextDidBeginEditingNotification, this);
    }
    NotificationCenter::defaultCenter().post(ControlTextDidChangeNotification, this);
}

void ComboBox::editorItemChosen(int index) {
    auto keep = weak_from_this().lock();
    // The base version is enough here: Qt already shows the chosen item, and its index should stay
    // as it is.
    Control::setObjectValue(Value(itemAtIndex(index)));
    endEditing(true);
}

void ComboBox::editorEditingFinished(bool returnPressed) {
    // Qt emits editingFinished after returnPressed too, and also when focus leaves an untouched
    // field. By then editing_ is false, so neither case ends editing or sends the action again.
    if (!returnPressed && !editing_) return;
    auto keep = weak_from_this().lock();
    setObjectValue(Value(editor_->combo->lineEdit()->text().toStdString()));
    const bool sent = endEditing(returnPressed || sendsActionOnEndEditing_);
    // Written for Return alone, as no key event needs stopping when focus leaves.
    if (returnPressed) returnSentAction_ = sent;
}

bool ComboBox::endEditing(bool sendingAction) {
    if (editing_) {
        // Cleared before posting, so stringValue gives the stored value again and a correction
        // made by an observer is what the action reads.
        editing_ = false;
        NotificationCenter::defaultCenter().post(ControlTextDidEndEditingNotification, this);
    }
    return sendingAction && sendAction();
}

}  // namespace platform
