/*
 * Paints a small table by hand and keeps its tick in two places that must agree: the selected flag
 * inside the shared segment objects and the row index held by the view. setSegments derives the
 * index from the flags; a click runs from mouseDown to selectRow, which updates both and then
 * tells the handler. drawRect highlights by index and takes its cell text from objectValue.
 */
#include "youtube/views/DNYoutubeChoiceList.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"
#include "platform/kit/LocalizedStrings.h"

using platform::Color;
using platform::Rect;

namespace {

struct Column {
    const char* identifier;
    const char* title;
    double width;
};
// Laid out left to right, 398 points in total. The identifiers must match those tested in
// objectValue, where an unknown one gives an empty cell.
constexpr Column kColumns[] = {{"colum1", "", 28},
                               {"colum2", "Resolution", 90},
                               {"colum3", "Size", 90},
                               {"colum4", "Codec", 110},
                               {"colum5", "Format", 80}};

}  // namespace

// Flipped coordinates put y 0 at the top, which the row arithmetic in mouseDown and drawRect
// relies on.
DNYoutubeChoiceList::DNYoutubeChoiceList(const Rect& frame) : View(frame), shortestHeight_(frame.height()) {
    setFlipped(true);
}

// The height counts one extra row for the heading: nine choices need 18 * 10 = 180 points, unless
// the original frame was taller.
void DNYoutubeChoiceList::setSegments(std::vector<DNYoutubeVideoSegmentPtr> segments) {
    segments_ = std::move(segments);
    indexOfSelect_ = -1;
    // Grows with its rows inside its scroll view, and fills it when they are few.
    setFrameSize({frame().width(), std::max(shortestHeight_, kRowHeight * (numberOfRows() + 1))});
    // The first flagged segment wins; with none flagged the index stays -1. The selection handler
    // is not called from here.
    for (int i = 0; i < numberOfRows(); ++i)
        if (segments_[std::size_t(i)]->isSelected()) {
            indexOfSelect_ = i;
            break;
        }
    setNeedsDisplay();
}

std::string DNYoutubeChoiceList::objectValue(const std::string& column, int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    const auto& segment = *segments_[std::size_t(row)];
    if (column == "colum1") return segment.isSelected() ? "1" : "0";
    if (column == "colum2") return segment.resolution() < 1 ? "N/A" : fmt::format("{}P", segment.resolution());
    // Bytes over 1024 * 1024: 15728640 gives 15.
    if (column == "colum3") return platform::localizedDecimal(segment.videoSize() / 1048576.0, 2) + " M";
    if (column == "colum4") return segment.videoFormat();
    if (column == "colum5") return segment.containerFormat();
    return {};
}

void DNYoutubeChoiceList::selectRow(int row) {
    if (row < 0 || row >= numberOfRows()) return;
    // Clearing the old flag before setting the new one leaves the row ticked when it is chosen
    // again.
    if (indexOfSelect_ >= 0 && indexOfSelect_ < numberOfRows())
        segments_[std::size_t(indexOfSelect_)]->setIsSelected(false);
    segments_[std::size_t(row)]->setIsSelected(true);
    indexOfSelect_ = row;
    setNeedsDisplay();
    if (selectionChanged_) selectionChanged_(row);
}

void DNYoutubeChoiceList::mouseDown(const platform::Event& event) {
    const platform::Point p = convertPoint(event.locationInWindow, nullptr);
    // The heading takes the first 18 points, so y 40 gives 22 / 18, row 1. The cast rounds towards
    // zero: y 10 would give row 0, hence the test below.
    const int row = int((p.y - kRowHeight) / kRowHeight);
    if (p.y >= kRowHeight) selectRow(row);
}

void DNYoutubeChoiceList::drawRect(platform::GraphicsContext& context, const Rect&) {
    context.fillRect(bounds(), Color::whiteColor());
    const platform::Font font = platform::Font::systemFont(11);
    auto cellText = [&](const std::string& text, double x, double y, double width, Color color, bool bold) {
        platform::AttributedString string(text, platform::TextAttributes(bold ? font.withBold(true) : font, color));
        string.setLineBreakMode(platform::LineBreakMode::TruncateTail);
        context.drawText(string, Rect(x + 4, y + 2, width - 8, kRowHeight - 3));
    };
    // The heading row, then one row per choice, the ticked one highlighted.
    context.fillRect(Rect(0, 0, bounds().width(), kRowHeight), Color::white(0.9));
    double x = 0;
    for (const auto& column : kColumns) {
        if (*column.title) cellText(platform::localizedString(column.title), x, 0, column.width, Color::black(), true);
        x += column.width;
    }
    for (int row = 0; row < numberOfRows(); ++row) {
        const double y = kRowHeight * (row + 1);
        const bool ticked = row == indexOfSelect_;
        if (ticked) context.fillRect(Rect(0, y, bounds().width(), kRowHeight), Color::rgb(0.24, 0.47, 0.85));
        else if (row % 2) context.fillRect(Rect(0, y, bounds().width(), kRowHeight), Color::white(0.96));
        const Color color = ticked ? Color::whiteColor() : Color::black();
        x = 0;
        for (const auto& column : kColumns) {
            const std::string value = objectValue(column.identifier, row);
            // Wrapping one side in std::string compares characters; two plain pointers would
            // compare addresses.
            cellText(column.identifier == std::string("colum1") ? (value == "1" ? "\u2714" : "") : value, x, y,
                     column.width, color, false);
            x += column.width;
        }
    }
}
