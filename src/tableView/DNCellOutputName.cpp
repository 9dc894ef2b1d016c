/*
 * Turns typed text into a stored output name, and builds and drives the field it is typed in. A
 * commit cleans the text, rejects blanks, adds the suffix and stores the result, then refills the
 * field from the node info.
 */
#include "tableView/DNCellOutputName.h"

#include <algorithm>
#include <cctype>

#include "Utilities/DNFileNameWithExtension.h"
#include "model/DNNodeInfo.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

bool DNCellIsBlankOutputName(const std::string& name) {
    // The parameter is unsigned because isspace is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes. An empty name counts as blank.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::optional<std::string> DNCellTypedOutputName(const std::string& typed, const std::string& suffix) {
    const std::string name = DNFileNameInsideFolder(typed);
    // Tested after the clean-up, so a name that has only blanks left by then is refused too.
    if (DNCellIsBlankOutputName(name)) return std::nullopt;
    return DNFileNameWithExtension(name, suffix, 0);
}

void DNCellCommitOutputName(platform::TextField& field, DNNodeInfo& info, const std::string& suffix) {
    if (const auto name = DNCellTypedOutputName(field.stringValue(), suffix)) info.setOutputName(*name);
    field.setStringValue(info.outputName());
}

void DNCellEditOutputName(platform::View& row, platform::TextField& field, bool editing) {
    platform::Window* window = row.window();
    if (!window) return;
    if (editing)
        field.selectText();
    else
        window->makeFirstResponder(nullptr);
}

std::shared_ptr<DNTextField> DNCellOutputNameField(const platform::Rect& frame) {
    using namespace platform;
    auto field = std::make_shared<DNTextField>(Rect());
    field->setBordered(false);
    field->setBezeled(false);
    field->setBackgroundColor(Color::clear());
    field->setDrawsBackground(false);
    field->setFont(Font::systemFont(11));
    field->setEditable(true);
    field->setLineBreakMode(LineBreakMode::TruncateTail);
    field->sizeToFit();
    // Only the height found by sizeToFit is used; the height of the frame passed in is ignored.
    field->setFrame(Rect(frame.origin.x, frame.origin.y, frame.width(), field->frame().height()));
    field->setAutoresizingMask(ViewWidthSizable);
    return field;
}
