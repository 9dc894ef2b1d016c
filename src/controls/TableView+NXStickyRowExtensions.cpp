// The pinned section header of the tables: which rows are sticky, where the header goes, and the
// picture of its row.
#include <algorithm>

#include "controls/TableView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

namespace controls {

namespace {

// The header: a picture of the row and a click target, never dimmed or highlighted.
class StickyRowHeaderButton : public platform::Button {
public:
    using Button::Button;
    void drawRect(platform::GraphicsContext& context, const Rect&) override {
        if (image().isValid()) context.drawImage(image(), Rect(platform::ZeroPoint, image().size()));
    }
};

}  // namespace

bool TableView::isRowSticky(int row) {
    auto d = delegate();
    if (!d) return false;
    // An optional holding false is still an answer, so a delegate can keep a group row from
    // sticking by answering false to the first question.
    if (auto sticky = d->tableView_isStickyRow(*this, row)) return *sticky;
    if (auto group = d->tableView_isGroupRow(*this, row)) return *group;
    return false;
}

// Gives -1 as well when the visible area starts outside the rows, since rowAtPoint finds none
// there; both searches below then report no sticky row.
int TableView::rowAtTopOfVisibleRect() {
    const Rect visible = visibleRect();
    if (visible.isEmpty()) return -1;
    return rowAtPoint(visible.origin);
}

int TableView::previousStickyRow() {
    for (int row = rowAtTopOfVisibleRect(); row >= 0; --row)
        if (isRowSticky(row)) return row;
    return -1;
}

int TableView::nextStickyRow() {
    const int top = rowAtTopOfVisibleRect();
    if (top < 0) return -1;
    for (int row = top + 1; row < numberOfRows(); ++row)
        if (isRowSticky(row)) return row;
    return -1;
}

Rect TableView::stickyRowHeaderRect() {
    const int previous = previousStickyRow();
    if (previous < 0) return Rect();
    const Rect p = rectOfRow(previous);
    const Rect v = visibleRect();
    Rect header(p.minX(), v.minY(), p.width(), p.height());
    const int next = nextStickyRow();
    if (next >= 0) {
        const Rect n = rectOfRow(next);
        // The next sticky row pushes the header up once it comes within one header height of the
        // top. With rows 20 high, the visible top at 50 and the next sticky row at 60, 60 < 70
        // holds and the header moves to y = 40, its lower edge touching that row.
        if (n.minY() < v.minY() + p.height()) header.origin.y = n.minY() - p.height();
    }
    return header;
}

platform::Button* TableView::stickyRowHeaderView() {
    if (!stickyHeader_) {
        auto button = std::make_shared<StickyRowHeaderButton>(Rect());
        button->setTag(kStickyRowHeaderTag);
        button->setBordered(false);
        button->setTitle("");
        button->setImagePosition(platform::ImagePosition::ImageOnly);
        button->setButtonType(platform::ButtonType::MomentaryChange);
        button->setAction(anchor_, [this](platform::Control* sender) { scrollToStickyRow(sender); });
        stickyHeader_ = button;
        addSubview(button);
    }
    return stickyHeader_.get();
}

void TableView::drawStickyRowHeader() {
    platform::Button* header = stickyRowHeaderView();
    const int row = previousStickyRow();
    if (row < 0) {
        header->setFrame(Rect());
        // The default state has row -1, which no real row equals, so the next row to be pinned
        // gets its picture made again.
        headerState_ = HeaderState();
        return;
    }
    const Rect rect = stickyRowHeaderRect();
    header->setFrame(rect);
    const Rect rr = rectOfRow(row);
    // The fraction is the distance scrolled past the row's own top, measured in 1.25 row heights:
    // 10 points past a row 20 high gives 10 / 25 = 0.4.
    const HeaderState state{row, (visibleRect().minY() - rr.minY()) / (rr.height() * 1.25), rect,
                            generation_};
    if (state == headerState_) return;
    headerState_ = state;
    updateStickyRowHeaderImageWithRow(row);
}

void TableView::scrollToStickyRow(platform::Control*) {
    const int row = previousStickyRow();
    if (row >= 0) scrollRowToVisible(row);
}

void TableView::updateStickyRowHeaderImageWithRow(int row) {
    platform::Button* header = stickyRowHeaderView();
    const Rect rr = rectOfRow(row);
    if (rr.isEmpty()) return;
    const bool wasSelected = isRowSelected(row);
    // Taken out of the set directly, so the cells are painted in the unselected text colour
    // without telling the delegate or asking for a redraw. The row must be put back at the end, so
    // no return may come between the two steps.
    if (wasSelected) selection_.erase(row);

    const Rect v = visibleRect();
    const double progress = (v.minY() - rr.minY()) / (rr.height() * 1.25);
    // For a row 20 high the header becomes enabled 12.5 points past the row's top.
    header->setEnabled(progress >= 0.5);

    auto paintRow = [&](platform::GraphicsContext& context) {
        // Cells are drawn in table coordinates, so the shift brings the row's corner to the
        // picture's origin.
        context.translate(-rr.minX(), -rr.minY());
        drawStickyRow(context, row, rr);
    };
    platform::BitmapContext picture(rr.size, 2.0, isFlipped());
    const unsigned transition = stickyRowHeaderTransition();
    if (transition == NXStickyRowTransitionFadeIn) {
        platform::BitmapContext alternate(rr.size, 2.0, isFlipped());
        paintRow(alternate.context());
        const platform::Image rowPicture = alternate.image();
        header->setAlternateImage(rowPicture);
        // The row is painted whole first and then laid in at one strength, so fill, text and line
        // fade together. At 10 points past a 20 point row it is 0.4; from 22.5 points on it stays
        // at 0.9.
        picture.context().drawImage(rowPicture, Rect(platform::ZeroPoint, rr.size), {},
                                    platform::CompositeOperation::SourceOver, std::clamp(progress, 0.0, 0.9));
    } else if (transition == NXStickyRowTransitionNone) {
        paintRow(picture.context());
    } else {
        // The transition is a plain unsigned from a virtual method, so an override can return a
        // value outside the enum.
        picture.context().drawText(
            platform::AttributedString("You returned a bad NXStickyRowTransition value. Tsk. Tsk."),
            Rect(platform::ZeroPoint, rr.size));
    }
    header->setImage(picture.image());

    if (wasSelected) selection_.insert(row);
}

void TableView::drawStickyRow(platform::GraphicsContext& context, int row, const Rect& clip) {
    const Rect rr = rectOfRow(row);
    const platform::Color b = backgroundColor();
    // Each channel goes halfway to white: 0.6 becomes 0.8, and a white background stays white.
    const platform::Color highlighted = platform::Color::rgb(
        b.red + (1 - b.red) * 0.5, b.green + (1 - b.green) * 0.5, b.blue + (1 - b.blue) * 0.5, b.alpha);
    context.fillRect(rr, highlighted);
    drawCellsOfRow(context, row);
    (void)clip;
    context.saveGraphicsState();
    context.setStrokeColor(gridColor());
    context.strokeLine({rr.minX(), rr.maxY()}, {rr.maxX(), rr.maxY()});
    context.restoreGraphicsState();
}

}  // namespace controls
