/*
 * Builds a strip of effect tiles in a shown window and checks its layout, paging, selection and
 * drawing. A fake delegate supplies the entries and records which selections it is told of, while
 * the host fixture wires delegate, page label and strip together before waking the strip. Tests
 * then act through clicks or direct calls and read the results from the tiles, the label and the
 * delegate's record. The delegate's count has to be set before waking, because the tiles are set
 * up once.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "VideoEditor/DNEffectsView.h"
#include "platform/foundation/RunLoop.h"

using namespace platform;

namespace {

// Answers `count` entries, with names and pictures when asked to, and writes down selections.
struct EffectSource : DNEffectsViewProtocol {
    int count = 14;
    bool withNames = false;
    bool withPictures = false;
    std::vector<int> selected;
    int countOfEffectPreview() override { return count; }
    // An empty image stands for an entry without a picture.
    Image effectImageAtIndex(int) override { return withPictures ? Image(Size{40, 30}) : Image(); }
    std::optional<std::string> effectNameAtIndex(int index) override {
        if (!withNames) return std::nullopt;
        return "effect " + std::to_string(index);
    }
    void effectSelectedAtIndex(int index) override { selected.push_back(index); }
};

// A strip 300 points wide in a shown window, made as an interface file makes it.
struct HostedStrip {
    std::shared_ptr<Window> window = controlstest::showWindow({340, 140});
    std::shared_ptr<EffectSource> source = std::make_shared<EffectSource>();
    std::shared_ptr<DNEffectsView> strip = std::make_shared<DNEffectsView>(Rect(10, 10, 300, 100));
    std::shared_ptr<TextField> label = TextField::labelWithString("");
    explicit HostedStrip(int count = 14, bool names = false) {
        // The delegate's answers are settled before the strip can ask for them, and delegate and
        // label are attached before it wakes.
        source->count = count;
        source->withNames = names;
        window->contentView()->addSubview(strip);
        window->contentView()->addSubview(label);
        strip->setDelegate(source);
        strip->setPageLabel(label);
        strip->awakeFromNib();
        // Gives the run loop a turn and pumps events before a test looks at the tiles.
        RunLoop::main().runFor(0.05);
        kittest::pump();
    }
    std::vector<EffectView*> tiles() const {
        std::vector<EffectView*> all;
        // Keeps the order of the subviews, which the tests use as the effect index. The pointers
        // are borrowed from the document view.
        for (const auto& v : strip->docView()->subviews())
            if (auto* t = dynamic_cast<EffectView*>(v.get())) all.push_back(t);
        return all;
    }
    // Clicks the middle of tile i as it is on screen.
    void clickTile(int i) {
        EffectView* tile = tiles().at(static_cast<std::size_t>(i));
        // The null view asks for window coordinates. Converting at click time takes account of how
        // far the strip has been paged.
        const Point inWindow = tile->convertPointToView({50, 50}, nullptr);
        kittest::click(*window, inWindow);
    }
    std::vector<std::string> marks() const {
        std::vector<std::string> all;
        for (auto* t : tiles()) all.push_back(t->effectName()->stringValue());
        return all;
    }
};

}  // namespace

TEST(EffectsView, LaysOutTilesInPagesOfTheViewsWidth) {
    // Declared before the strip, so the virtual clock is in place while the strip is built and
    // outlasts it.
    VirtualClock clock;
    HostedStrip h;
    ASSERT_EQ(h.tiles().size(), 14u);
    // Tiles are 100 wide and start 111 apart, so 14 of them need 13 x 111 + 100 = 1543. The third
    // starts at 2 x 111 = 222.
    EXPECT_EQ(h.strip->docView()->frame(), Rect(8, 3, 1543, 94));
    EXPECT_EQ(h.tiles()[2]->frame(), Rect(222, 0, 100, 94));
    EXPECT_EQ(h.tiles()[2]->effectPreview()->frame(), Rect(5, 15, 90, 74));
    // 1543 / 300 is a little over 5, and the partly filled last page counts too.
    EXPECT_EQ(h.strip->countOfPages(), 6);
    EXPECT_EQ(h.label->stringValue(), "1 of 6");
    EXPECT_FALSE(h.label->isHidden());

    h.strip->previousPage();  // already on the first page
    EXPECT_EQ(h.strip->docView()->frame().origin.x, 8);
    for (int page = 2; page <= 6; ++page) {
        // The animation advances the virtual clock, so its length can be checked almost exactly
        // without real waiting.
        const double before = clock.now();
        h.strip->nextPage();
        EXPECT_NEAR(clock.now() - before, DNEffectsView::kPageAnimationDuration, 1e-9);  // ran to its end
        EXPECT_EQ(h.strip->indexOfSelectedPage(), page - 1);
        EXPECT_EQ(h.label->stringValue(), std::to_string(page) + " of 6");
    }
    // Five page turns move the document view left by 300 each from its resting place at 8, to
    // -1492.
    EXPECT_EQ(h.strip->docView()->frame().origin.x, 8 - 5 * 300);
    h.strip->nextPage();  // already on the last page
    EXPECT_EQ(h.strip->indexOfSelectedPage(), 5);
    h.strip->previousPage();
    EXPECT_EQ(h.label->stringValue(), "5 of 6");

    // A disabled strip does not page.
    h.strip->setEnabled(false);
    h.strip->previousPage();
    EXPECT_EQ(h.strip->indexOfSelectedPage(), 4);
}

TEST(EffectsView, AClickSelectsATileAndTellsTheDelegateOfChangesOnly) {
    VirtualClock clock;
    HostedStrip h(14, true);
    // The delegate did supply names, yet the label shows the selection mark: a blank when
    // unselected, a tick when selected.
    EXPECT_EQ(h.marks()[0], " ");  // the state rewrote the names
    h.clickTile(1);
    EXPECT_EQ(h.source->selected, std::vector<int>{1});
    EXPECT_EQ(h.strip->indexOfSelectedEffect(), 1);
    EXPECT_EQ(h.marks()[1], "\u2713");
    EXPECT_EQ(h.marks()[0], " ");
    h.clickTile(1);  // the selected tile again: silent
    h.clickTile(2);
    EXPECT_EQ(h.source->selected, (std::vector<int>{1, 2}));

    // Programmatic selection does not tell the delegate; an unknown index deselects all.
    h.strip->setIndexOfSelectedEffect(0);
    EXPECT_EQ(h.marks()[0], "\u2713");
    // Only 14 entries exist, so 40 matches no tile and the earlier selection of 0 is cleared as
    // well.
    h.strip->setIndexOfSelectedEffect(40);
    for (auto* t : h.tiles()) EXPECT_FALSE(t->state());
    EXPECT_EQ(h.source->selected, (std::vector<int>{1, 2}));

    // Disabled: clicks are ignored and the selection is kept but no longer shown.
    h.strip->setIndexOfSelectedEffect(1);
    h.strip->setEnabled(false);
    h.clickTile(0);
    EXPECT_EQ(h.strip->indexOfSelectedEffect(), 1);
    EXPECT_EQ(h.marks()[1], " ");
    EXPECT_EQ(h.source->selected, (std::vector<int>{1, 2}));
}

TEST(EffectsView, TilesDrawTheirSelectionAndPicturesOnWhite) {
    VirtualClock clock;
    HostedStrip h;
    h.source->withPictures = true;
    // The tiles were built while the delegate still answered with empty images; reloading fetches
    // the pictures.
    h.strip->reload();
    h.strip->setIndexOfSelectedEffect(0);
    auto selected = controlstest::record(*h.tiles()[0]);
    // The selected tile has one fill and a first stroke 3 wide, whereas an unselected one has just
    // a single dashed outline, 2 on and 2 off.
    EXPECT_EQ(selected->records(DrawingRecord::Kind::Fill).size(), 1u);
    EXPECT_EQ(selected->records(DrawingRecord::Kind::Stroke).at(0).lineWidth, 3);
    auto plain = controlstest::record(*h.tiles()[1]);
    ASSERT_EQ(plain->records(DrawingRecord::Kind::Stroke).size(), 1u);
    EXPECT_EQ(plain->records(DrawingRecord::Kind::Stroke)[0].lineDash, (std::vector<double>{2, 2}));

    auto picture = controlstest::record(*h.tiles()[1]->effectPreview());
    ASSERT_EQ(picture->records(DrawingRecord::Kind::Image).size(), 1u);
    // The 90 x 74 preview is inset by 3 on each side, giving 84 x 68. The 40 x 30 picture is
    // stretched to fill that; keeping its shape would give a height of 63.
    EXPECT_EQ(picture->records(DrawingRecord::Kind::Image)[0].rect, Rect(3, 3, 84, 68));
    EXPECT_EQ(picture->records(DrawingRecord::Kind::Fill).at(0).color, Color::whiteColor());
}

TEST(EffectsView, ADelegateWithoutEntriesGetsAnEmptyStripForGood) {
    VirtualClock clock;
    HostedStrip h(0);
    EXPECT_TRUE(h.tiles().empty());
    // No entries means no pages at all, not one empty page, and the page label is hidden.
    EXPECT_EQ(h.strip->countOfPages(), 0);
    EXPECT_TRUE(h.label->isHidden());
    h.source->count = 3;
    h.strip->reload();  // set-up runs once
    EXPECT_TRUE(h.tiles().empty());
}
