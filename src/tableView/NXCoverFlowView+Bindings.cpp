// The cover flow's content and selection bound to keys of a model object.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/foundation/KeyValueObserving.h"
#include "tableView/NXCoverFlowView.h"

namespace {

// A decimal count and a colon, so "ab" is written as 2:ab. Parts of varying size stand behind
// their count, so text inside a string cannot be taken for the start of the next element.
void appendLength(std::size_t length, std::string& out) {
    out += std::to_string(length);
    out += ':';
}

// Copies the number's memory as it stands, which keeps every bit of a real where decimal text
// might round. The result is for comparing, not for reading.
template <class Number>
void appendBytesOf(Number number, std::string& out) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    out.append(bytes, sizeof number);
}

// The whole entry written out without loss, so that equal entries, and only they, give the same
// text: an entry keeps its item wherever it moves in the array.
void appendIdentity(const platform::Value& value, std::string& out) {
    using Type = platform::Value::Type;
    // One letter for the type comes first, so the boolean true and the integer 1 give different
    // texts. A null value consists of this letter alone.
    out += static_cast<char>('a' + static_cast<int>(value.type()));
    switch (value.type()) {
        case Type::Null:
            break;
        case Type::Boolean:
            out += value.toBool() ? '1' : '0';
            break;
        case Type::Integer:
            appendBytesOf(value.toInteger(), out);
            break;
        case Type::Real:
            appendBytesOf(value.toReal(), out);
            break;
        case Type::Date:
            appendBytesOf(value.date().secondsSince1970, out);
            break;
        case Type::String:
            appendLength(value.string().size(), out);
            out += value.string();
            break;
        case Type::Data:
            appendLength(value.data().size(), out);
            out.append(reinterpret_cast<const char*>(value.data().data()), value.data().size());
            break;
        case Type::Array:
            appendLength(value.arrayValue().size(), out);
            for (const platform::Value& element : value.arrayValue()) appendIdentity(element, out);
            break;
        case Type::Dictionary:
            appendLength(value.dictionaryValue().size(), out);
            for (const auto& [key, element] : value.dictionaryValue()) {
                appendLength(key.size(), out);
                out += key;
                appendIdentity(element, out);
            }
            break;
    }
}

}  // namespace

// Makes one item per array entry, even when no picture is found, and leaves repeated entries for
// setContent to drop. A value that is not an array gives no items. The image member stays invalid
// here; loadImage decodes imageData later.
std::vector<NXCoverFlowView::Item> NXCoverFlowView::itemsFromValue(const platform::Value& content,
                                                                   const std::string& imageKeyPath) {
    std::vector<Item> items;
    if (!content.isArray()) return items;
    for (const platform::Value& entry : content.arrayValue()) {
        const platform::Value* value = &entry;
        std::size_t start = 0;
        // Walks the path one key at a time. For "a.b" the first round looks up "a" and sets start
        // to 2; the second finds no dot, takes the size 3 as the end, looks up "b" and sets start
        // to 4, which ends the loop. A step into something that is not a dictionary gives null.
        while (!imageKeyPath.empty() && start <= imageKeyPath.size()) {
            const std::size_t dot = std::min(imageKeyPath.find('.', start), imageKeyPath.size());
            value = value->isDictionary()
                        ? &(*value)[std::string_view(imageKeyPath).substr(start, dot - start)]
                        : nullptr;
            if (!value) break;
            start = dot + 1;
        }
        Item item;
        appendIdentity(entry, item.identity);
        item.representedObject = entry;
        if (value && value->isData()) item.imageData = value->data();
        items.push_back(std::move(item));
    }
    return items;
}

// The callback reads imageKeyPath_ at each delivery, so a later key path applies without binding
// again. The view owns the binding, and a second call replaces the first.
void NXCoverFlowView::bindContent(platform::ObservableObject& object, const std::string& key) {
    contentBinding_ = std::make_unique<platform::Binding>(object, key, [this](const platform::Value& value) {
        setContent(itemsFromValue(value, imageKeyPath_));
    });
}

// Model values go through setSelectionIndex rather than userSelect, so they are not written back
// to the model.
void NXCoverFlowView::bindSelectionIndex(platform::ObservableObject& object, const std::string& key) {
    selectionBinding_ =
        std::make_unique<platform::Binding>(object, key, [this](const platform::Value& value) {
            setSelectionIndex(static_cast<std::int32_t>(value.toInteger(selectionIndex_)));
        });
}

// The items already shown stay; they just stop following the model.
void NXCoverFlowView::unbindContent() {
    contentBinding_.reset();
}

void NXCoverFlowView::unbindSelectionIndex() {
    selectionBinding_.reset();
}

void NXCoverFlowView::setImageKeyPath(std::string keyPath) {
    // Stored before the refresh, because the content callback reads it. Without a binding it waits
    // for the next one.
    imageKeyPath_ = std::move(keyPath);
    if (contentBinding_) contentBinding_->refresh();
}
