/*
 * Checks how a tree of views maps coordinates, finds the view under a point, resizes children and
 * scrolls. Several tests build a fresh Tree, whose window and mix of flipped and unflipped views
 * give known numbers, and compare results through the two expectNear overloads, which allow for
 * rounding. A null view in a conversion call stands for the window's coordinates. The resizing and
 * scrolling tests build their own views without a window, change the superview or the clip first,
 * and then read the resulting frames or rectangles.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/kit/ClipView.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"

using namespace platform;

namespace {

void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << toString(actual) << " vs " << toString(expected);
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << toString(actual) << " vs " << toString(expected);
}

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6) << toString(actual) << " vs " << toString(expected);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6) << toString(actual) << " vs " << toString(expected);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << toString(actual) << " vs " << toString(expected);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << toString(actual) << " vs " << toString(expected);
}

// Content 400 x 300 whose lower-left corner is at (100, 50) on the screen:
//   a: unflipped, frame (10, 20, 200, 100) in the content view
//   b: flipped, frame (50, 150, 100, 80), so its top edge is at window y 230
//   c: unflipped inside b, frame (10, 10, 30, 20) measured from b's top-left corner
struct Tree {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(100, 50, 400, 300));
    std::shared_ptr<View> a = std::make_shared<View>(Rect(10, 20, 200, 100));
    std::shared_ptr<View> b = std::make_shared<View>(Rect(50, 150, 100, 80));
    std::shared_ptr<View> c = std::make_shared<View>(Rect(10, 10, 30, 20));
    Tree() {
        b->setFlipped(true);
        window->contentView()->addSubview(a);
        window->contentView()->addSubview(b);
        b->addSubview(c);
    }
};

TEST(ViewGeometry, ConvertsPointsBetweenFlippedAndUnflippedViewsAndTheWindow) {
    Tree t;
    // At most one of from and to may be null in a row, and null means the window. With both null
    // the loop would call through a null from.
    struct Case {
        const char* name;
        View* from;
        View* to;
        Point in;
        Point out;
    };
    // For flipped b, window y is 230 minus b's y: (60, 200) gives x 60 - 50 = 10 and y 230 - 200 =
    // 30. Across the tree, a's (100, 50) is window (110, 70), which is b's (60, 160). That lies
    // outside b's height of 80, as conversion does not clip.
    const Case cases[] = {
        {"a origin to window", t.a.get(), nullptr, {0, 0}, {10, 20}},
        {"window to a", nullptr, t.a.get(), {10, 20}, {0, 0}},
        {"b top-left to window", t.b.get(), nullptr, {0, 0}, {50, 230}},
        {"b bottom-left to window", t.b.get(), nullptr, {0, 80}, {50, 150}},
        {"window to flipped b", nullptr, t.b.get(), {60, 200}, {10, 30}},
        {"c origin through flipped b", t.c.get(), nullptr, {0, 0}, {60, 200}},
        {"c top-left through flipped b", t.c.get(), nullptr, {0, 20}, {60, 220}},
        {"c to its flipped superview", t.c.get(), t.b.get(), {0, 0}, {10, 30}},
        {"a to b across the tree", t.a.get(), t.b.get(), {100, 50}, {60, 160}},
        {"b to a across the tree", t.b.get(), t.a.get(), {60, 160}, {100, 50}},
        {"same view", t.c.get(), t.c.get(), {3, 4}, {3, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Point got = k.to ? k.to->convertPoint(k.in, k.from) : k.from->convertPointToView(k.in, nullptr);
        expectNear(got, k.out);
    }
}

TEST(ViewGeometry, BoundsOriginShiftsTheContentAndRectsKeepTheirSize) {
    Tree t;
    // The bounds origin names the point that lies on the frame's corner, so (5, 5) in a now lands
    // on the frame origin (10, 20).
    t.a->setBoundsOrigin({5, 5});
    expectNear(t.a->convertPointToView({5, 5}, nullptr), {10, 20});
    // A flipped rectangle comes out as the same area, origin at its lower-left in the window.
    expectNear(t.c->convertRectToView(t.c->bounds(), nullptr), Rect(60, 200, 30, 20));
    expectNear(t.b->convertRect(Rect(60, 200, 30, 20), nullptr), Rect(10, 10, 30, 20));
}

TEST(ViewGeometry, WindowAndScreenCoordinates) {
    Tree t;
    const Rect frame = t.window->frame();
    expectNear(frame, Rect(100, 50, 400, 300));
    expectNear(t.window->convertPointToScreen({10, 20}), {110, 70});
    expectNear(t.window->convertPointFromScreen({110, 70}), {10, 20});
    // Across windows, through the screen.
    auto other = std::make_shared<Window>(Rect(300, 100, 100, 100));
    auto v = std::make_shared<View>(Rect(0, 0, 50, 50));
    other->contentView()->addSubview(v);
    // a's (10, 20) is (20, 40) in its window, (120, 90) on the screen and (-180, -10) in the other
    // window, whose origin is (300, 100).
    expectNear(v->convertPoint({10, 20}, t.a.get()), {110 - 300 + 10 + 0, 70 - 100 + 20});
    t.window->setFrameOrigin({0, 0});
    expectNear(t.window->frame(), Rect(0, 0, 400, 300));
    // setContentSize keeps the top edge where it was.
    t.window->setContentSize({400, 200});
    expectNear(t.window->frame(), Rect(0, 100, 400, 200));
}

TEST(ViewGeometry, HitTestingTakesLowerEdgesAndLeavesUpperEdges) {
    Tree t;
    View* content = t.window->contentView().get();
    struct Case {
        const char* name;
        Point inWindow;
        View* expected;
    };
    // Edges are judged in the superview's own coordinates. Window (60, 200) is (10, 30) in flipped
    // b, exactly c's maxY of 10 + 20, so b takes it; window (60, 220) is (10, 10), on c's minY, so
    // c does.
    const Case cases[] = {
        {"a's lower-left corner", {10, 20}, t.a.get()},
        {"a's right edge", {210, 50}, content},
        {"a's top edge", {50, 120}, content},
        {"just inside a's top edge", {50, 119.999}, t.a.get()},
        {"c's lower-left in the window", {60, 200}, t.b.get()},  // c's maxY edge in flipped b
        {"c's top-left in the window", {60, 220}, t.c.get()},    // c's minY edge in flipped b
        {"c's right edge", {90, 210}, t.b.get()},
        {"outside the content", {-1, 10}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(content->hitTest(k.inWindow), k.expected);
    }
    t.c->setHidden(true);
    EXPECT_EQ(content->hitTest({70, 215}), t.b.get());
}

// A change of the superview's size is split among the parts the mask leaves flexible, in
// proportion to their old sizes. With both x margins flexible, the extra 100 is split 20 : 80, so
// x grows by 100 * 20 / 100 = 20 to 40. When only the width may shrink, 100 - 150 would be -50,
// and the width stops at 0.
TEST(ViewGeometry, AutoresizingMasksShareTheChangeByTheParts) {
    struct Case {
        unsigned mask;
        Size newSize;
        Rect expected;
    };
    // The child starts at (20, 10, 100, 50) in a 200 x 100 superview: margins 20 | 100 | 80 across
    // and 10 | 50 | 40 up.
    const Case cases[] = {
        {ViewNotSizable, {300, 150}, {20, 10, 100, 50}},
        {ViewMinXMargin, {300, 150}, {120, 10, 100, 50}},
        {ViewWidthSizable, {300, 150}, {20, 10, 200, 50}},
        {ViewMaxXMargin, {300, 150}, {20, 10, 100, 50}},
        {ViewMinXMargin | ViewMaxXMargin, {300, 150}, {40, 10, 100, 50}},
        {ViewMinXMargin | ViewWidthSizable,
         {300, 150},
         {20 + 100.0 * 20 / 120, 10, 100 + 100.0 * 100 / 120, 50}},
        {ViewWidthSizable | ViewMaxXMargin, {300, 150}, {20, 10, 100 + 100.0 * 100 / 180, 50}},
        {ViewMinYMargin, {300, 150}, {20, 60, 100, 50}},
        {ViewWidthSizable | ViewHeightSizable, {300, 150}, {20, 10, 200, 100}},
        {63, {300, 150}, {30, 15, 150, 75}},
        {23, {300, 150}, {30, 10, 150, 100}},
        {ViewWidthSizable, {50, 100}, {20, 10, 0, 50}},  // never a negative width
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mask);
        // Resizing changes the child's frame for good, so each case starts from new views. The
        // mask and the parent link must be in place before setFrameSize, which is what moves the
        // child.
        auto super = std::make_shared<View>(Rect(0, 0, 200, 100));
        auto child = std::make_shared<View>(Rect(20, 10, 100, 50));
        child->setAutoresizingMask(k.mask);
        super->addSubview(child);
        super->setFrameSize(k.newSize);
        expectNear(child->frame(), k.expected);
    }
}

TEST(ViewGeometry, AutoresizingFollowsAFlippedSuperviewsOwnAxis) {
    // In a flipped superview the min-y margin is the top one.
    auto super = std::make_shared<View>(Rect(0, 0, 200, 100));
    super->setFlipped(true);
    auto child = std::make_shared<View>(Rect(20, 10, 100, 50));
    child->setAutoresizingMask(ViewMinYMargin);
    super->addSubview(child);
    super->setFrameSize({200, 150});
    expectNear(child->frame(), Rect(20, 60, 100, 50));
    // The child's lower edge is 60 + 50 = 110 below the top of a superview 150 high, which leaves
    // 40 beneath it when measured upwards.
    expectNear(child->convertRectToView(child->bounds(), nullptr), Rect(20, 150 - 110, 100, 50));
}

TEST(ViewGeometry, VisibleRectIsClippedByAncestorsAndScrolling) {
    auto clip = std::make_shared<ClipView>(Rect(0, 0, 100, 100));
    auto document = std::make_shared<View>(Rect(0, 0, 100, 400));
    document->setFlipped(true);
    clip->setDocumentView(document);
    expectNear(document->visibleRect(), Rect(0, 0, 100, 100));
    clip->scrollToPoint({0, 150});
    expectNear(document->visibleRect(), Rect(0, 150, 100, 100));
    expectNear(clip->documentVisibleRect(), Rect(0, 150, 100, 100));
    // Scrolling stops at the end of the document.
    clip->scrollToPoint({0, 1000});
    expectNear(clip->bounds(), Rect(0, 300, 100, 100));
    // An unflipped row whose lower half is cut off by the end of the clip shows its top half.
    auto row = std::make_shared<View>(Rect(0, 380, 100, 40));
    document->addSubview(row);
    // The clip shows document y 300 to 400 and the row spans 380 to 420, so its upper 20 are
    // visible. The row counts y upwards, which makes that part 20 to 40.
    expectNear(row->visibleRect(), Rect(0, 20, 100, 20));
    EXPECT_FALSE(row->scrollRectToVisible(row->bounds()));  // the document ends there
    auto middle = std::make_shared<View>(Rect(0, 200, 100, 40));
    document->addSubview(middle);
    clip->scrollToPoint({0, 0});
    EXPECT_TRUE(middle->scrollRectToVisible(middle->bounds()));
    // Scrolling goes only as far as needed: the view ends at 240, so the clip moves to 240 - 100 =
    // 140 and not to 200, where the view starts.
    expectNear(clip->bounds(), Rect(0, 140, 100, 100));
}

TEST(ViewGeometry, TreeOperationsKeepOrderTagsAndWindow) {
    Tree t;
    auto d = std::make_shared<View>(Rect(0, 0, 5, 5));
    d->setTag(7);
    t.a->addSubview(d);
    EXPECT_EQ(t.window->contentView()->viewWithTag(7), d.get());
    EXPECT_EQ(d->window(), t.window.get());
    auto e = std::make_shared<View>(Rect(0, 0, 5, 5));
    t.a->addSubview(e, WindowOrderingMode::Below, d.get());
    ASSERT_EQ(t.a->subviews().size(), 2u);
    EXPECT_EQ(t.a->subviews()[0], e);
    // Moving a view keeps it alive and changes its window.
    t.b->addSubview(d);
    EXPECT_EQ(d->superview(), t.b.get());
    EXPECT_EQ(t.a->subviews().size(), 1u);
    // A view cannot become a subview of its own descendant.
    t.c->addSubview(t.b);
    EXPECT_EQ(t.b->superview(), t.window->contentView().get());
    d->removeFromSuperview();
    EXPECT_EQ(d->window(), nullptr);
    EXPECT_EQ(d->superview(), nullptr);
    // The count shows that the tree gave up its reference on removal and that the local d is the
    // sole owner.
    EXPECT_EQ(d.use_count(), 1);
}

}  // namespace
