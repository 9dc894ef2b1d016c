// The plain helpers that every row class shares: context-menu items and the trim-range text.
#include "Utilities/Utilities.h"
#include "tableView/DNCell.h"

using namespace platform;

// Ties the action to its target before returning, so the caller gets an item that is ready for a
// menu.
std::shared_ptr<MenuItem> DNCellMenuItem(const std::string& title, const std::shared_ptr<const void>& target,
                                         std::function<void(MenuItem*)> action) {
    auto item = std::make_shared<MenuItem>(title, "");
    item->setAction(target, std::move(action));
    return item;
}

// Colours each end of the range by whether the trim removes something there: with a duration of
// 100, a range of 0 to 90 shows the start in black and the end in translucent red.
AttributedString DNTrimRangeAttributedString(std::int32_t start, std::int32_t end, std::int32_t duration) {
    const Color trimmed = Color::rgb(0.75, 0, 0, 0.5);
    const auto timeAttributes = [&](bool cutsSomething) {
        TextAttributes attributes;
        attributes.foregroundColor = cutsSomething ? trimmed : Color::black();
        return attributes;
    };
    AttributedString text;
    text.append(DNTimeStringFromSeconds(start), timeAttributes(start > 0));
    text.append(" - ", TextAttributes());
    text.append(DNTimeStringFromSeconds(end), timeAttributes(end < duration));
    return text;
}
