// The cover-flow view in a shown window: its geometry in layers, content changes that keep the
// layers of entries that stay, the selection by keys, clicks and its scroller through real Qt
// events, and the animation's length on the virtual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "CoverFlowViewTestSupport.h"
#include "KitTestSupport.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/ScrollLayer.h"
#include "tableView/NXCoverFlowScroller.h"

using namespace platform;
using namespace coverflowtest;

namespace {

const Layer& imageOf(const Layer& item) {
    return *item.sublayers().at(0);
}

TEST(CoverFlowView, TheStripsNumbersInA275By77View) {
    ShownCoverFlow shown(2);
    NXCoverFlowView& view = *shown.view;
    EXPECT_EQ(view.itemSize(), Size(71, 51));
    const Layer& body = *view.layer()->sublayers().at(0);
    EXPECT_EQ(body.name(), "body");
    expectRectNear(body.frame(), Rect(10, -38.25, 255, 105.25));

    const auto items = view.itemLayers();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0]->frame().minX(), 64, 1e-9);
    EXPECT_NEAR(items[1]->frame().minX(), 134.1125, 1e-9);
    EXPECT_EQ(imageOf(*items[0]).zPosition(), 100);
    EXPECT_TRUE(imageOf(*items[0]).transform().isIdentity());
    EXPECT_NEAR(items[1]->zPosition(), -0.1, 1e-12);
    EXPECT_FALSE(imageOf(*items[1]).transform().isIdentity());
    EXPECT_FLOAT_EQ(view.scrollLayer().scrollOffset().x, -28);
    EXPECT_EQ(view.scroller().numberOfIncrements(), 1u);
}

TEST(CoverFlowView, ContentChangesKeepTheLayersOfEntriesThatStay) {
    ShownCoverFlow shown(3);
    NXCoverFlowView& view = *shown.view;
    const auto before = view.itemLayers();

    // The same entries again: nothing changes and nothing moves.
    int started = 0;
    auto previous = Animation::setStartObserver([&](const Animation&) { ++started; });
    view.setContent(items(3));
    Animation::setStartObserver(previous);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(view.itemLayers(), before);

    // The middle one replaced: one layer goes, one comes, the other two stay.
    auto replaced = items(3);
    replaced[1] = item("x", Color::greenColor(), Color::yellow());
    view.setContent(replaced);
    auto after = view.itemLayers();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(view.scrollLayer().sublayers().size(), 3u);
    EXPECT_EQ(before[1]->superlayer(), nullptr);

    // An entry that stays with a new picture shows it on the layer it had.
    replaced[0] = item("a", Color::rgb(1, 0, 1), Color::rgb(1, 0, 1));
    view.setContent(replaced);
    EXPECT_EQ(view.itemLayers()[0], before[0]);
    EXPECT_TRUE(imageOf(*before[0]).contents().colorAtPoint({10, 10}).isClose(Color::rgb(1, 0, 1), 0.05));

    // The same identity twice is one entry.
    replaced.push_back(item("a", Color::blueColor(), Color::blueColor()));
    view.setContent(replaced);
    EXPECT_EQ(view.content().size(), 3u);
    EXPECT_EQ(view.itemLayers().size(), 3u);
}

TEST(CoverFlowView, PicturesFromDataAndThePlaceholder) {
    ShownCoverFlow shown(0);
    NXCoverFlowView& view = *shown.view;
    const Image red = picture(Color::redColor(), Color::redColor());
    NXCoverFlowView::Item fromData{"data", Image(), red.pngData(), {}};
    NXCoverFlowView::Item missing{"missing", Image(), {}, {}};
    NXCoverFlowView::Item damaged{"damaged", Image(), {1, 2, 3, 4}, {}};
    view.setContent({fromData, missing, damaged});
    const auto layers = view.itemLayers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(imageOf(*layers[0]).contents().colorAtPoint({80, 60}).isClose(Color::redColor(), 0.05));
    // Without a picture: the dark placeholder with the items' aspect, on the picture and its
    // reflection alike, lit at the top and tinted steel blue where the icon is.
    const Image placeholder = imageOf(*layers[1]).contents();
    ASSERT_TRUE(placeholder.isValid());
    EXPECT_NEAR(placeholder.size().width / placeholder.size().height, 71.0 / 51.0, 0.01);
    EXPECT_TRUE(placeholder.isSameImage(imageOf(*layers[2]).contents()));
    EXPECT_TRUE(placeholder.isSameImage(imageOf(*layers[1]).sublayers().at(0)->contents()));
    const Size s = placeholder.size();
    ASSERT_TRUE(placeholder.savePNG(kittest::picturesFolder() + "/cover-flow-placeholder@4x.png", 4.0));
    EXPECT_NEAR(placeholder.colorAtPoint({s.width / 2, s.height - 0.5}).red, 0.3, 0.05);
    EXPECT_NEAR(placeholder.colorAtPoint({s.width / 2, 0.5}).red, 0.1, 0.05);
    // The icon, half as high as the placeholder, in its middle: its frame's left bar, a tenth in
    // from its left edge.
    const double iconSide = s.height / 2;
    const Color icon = placeholder.colorAtPoint({(s.width - iconSide) / 2 + iconSide / 10, s.height / 2});
    EXPECT_GT(icon.blue, icon.red + 0.03);
    EXPECT_GT(icon.red, 0.2);
}

TEST(CoverFlowView, ShrinkingBelowTheSelectionSelectsTheLastItem) {
    ShownCoverFlow shown(5);
    NXCoverFlowView& view = *shown.view;
    view.setSelectionIndex(4);
    view.setContent(items(2));
    EXPECT_EQ(view.selectionIndex(), 1);
    ASSERT_NE(view.selectedObject(), nullptr);
    EXPECT_EQ(view.selectedObject()->identity, "b");
    const auto layers = view.itemLayers();
    EXPECT_TRUE(imageOf(*layers[1]).transform().isIdentity());
    EXPECT_EQ(imageOf(*layers[1]).zPosition(), 100);
    EXPECT_EQ(view.scroller().integerValue(), 1);

    view.setContent({});
    EXPECT_EQ(view.selectionIndex(), 0);
    EXPECT_EQ(view.selectedObject(), nullptr);
    EXPECT_EQ(view.scroller().numberOfIncrements(), 0u);
    EXPECT_EQ(view.scroller().knobProportion(), 1.0);
    EXPECT_TRUE(view.scrollLayer().sublayers().empty());
    // Refilled, the first item faces the viewer.
    view.setContent(items(3));
    EXPECT_EQ(view.selectionIndex(), 0);
    EXPECT_TRUE(imageOf(*view.itemLayers()[0]).transform().isIdentity());
}

TEST(CoverFlowView, OneOrNoItemTurnsNothingAndIgnoresClicksAndKeys) {
    for (std::size_t count : {0u, 1u}) {
        SCOPED_TRACE(count);
        ShownCoverFlow shown(count);
        NXCoverFlowView& view = *shown.view;
        int changes = 0;
        view.setSelectionDidChangeHandler([&](std::int32_t) { ++changes; });
        const Point middle(137.5, 40);
        shown.clickInView(middle);
        kittest::keyClick(*shown.window, Qt::Key_Right);
        kittest::keyClick(*shown.window, Qt::Key_Left);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(view.selectionIndex(), 0);
        EXPECT_TRUE(std::isfinite(view.scrollLayer().scrollOffset().x));
        EXPECT_TRUE(std::isfinite(view.scroller().doubleValue()));
        for (const auto& layer : view.itemLayers()) {
            EXPECT_TRUE(imageOf(*layer).transform().isIdentity());
            const Rect frame = layer->frame();
            EXPECT_TRUE(std::isfinite(frame.minX()) && std::isfinite(frame.width()));
            // The one item is shown where a click would find it.
            EXPECT_EQ(view.indexOfItemAtPoint(view.rectForItemAtIndex(0).center()), 0u);
        }
        if (count == 0) {
            EXPECT_EQ(view.indexOfItemAtPoint(middle), NXCoverFlowView::NotFound);
        }
        EXPECT_TRUE(view.rectForItemAtIndex(count).isEmpty());
    }
}

TEST(CoverFlowView, ArrowKeysReturnAndDoubleClick) {
    ShownCoverFlow shown(3);
    NXCoverFlowView& view = *shown.view;
    std::vector<std::int32_t> changes;
    view.setSelectionDidChangeHandler([&](std::int32_t index) { changes.push_back(index); });

    // Without an action Return goes on to the next responder.
    kittest::keyClick(*shown.window, Qt::Key_Return);
    ASSERT_EQ(shown.host->events.size(), 1u);
    EXPECT_EQ(shown.host->events[0].keyCode, KeyCode::Return);

    for (Qt::Key key :
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
        kittest::keyClick(*shown.window, key);
    // At either end the arrow keeps the selection where it is.
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 2, 1, 0}));
    EXPECT_EQ(view.selectionIndex(), 0);

    int actions = 0;
    view.setAction([&](NXCoverFlowView& sender) {
        EXPECT_EQ(&sender, &view);
        ++actions;
    });
    kittest::keyClick(*shown.window, Qt::Key_Return);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(shown.host->events.size(), 1u);  // not passed on any more
    // A double click on the front item sends the action; one beside the items does too.
    kittest::doubleClick(*shown.window, shown.inWindow(view.rectForItemAtIndex(0).center()));
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(view.selectionIndex(), 0);
    kittest::doubleClick(*shown.window, shown.inWindow(Point(270, 74)));
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(view.selectionIndex(), 0);
}

TEST(CoverFlowView, ClicksWhereItemsOverlapPickTheNearerOne) {
    ShownCoverFlow shown(5);
    NXCoverFlowView& view = *shown.view;
    view.setSelectionIndex(2);
    // The side items are pushed together: each overlaps its neighbours, and a click there goes to
    // the one nearer the front, on either side.
    struct Case {
        std::size_t nearer, farther;
    };
    for (const Case& c : {Case{1, 0}, Case{3, 4}}) {
        SCOPED_TRACE(testing::Message() << c.nearer << " over " << c.farther);
        const Rect overlap =
            view.rectForItemAtIndex(c.nearer).intersection(view.rectForItemAtIndex(c.farther));
        ASSERT_GT(overlap.width(), 10);
        shown.clickInView(overlap.center());
        EXPECT_EQ(view.selectionIndex(), static_cast<std::int32_t>(c.nearer));
        view.setSelectionIndex(2);
    }
    // The farthest item still has a part of its own, and the front one is found in front.
    const Rect farLeft = view.rectForItemAtIndex(0);
    shown.clickInView(Point(farLeft.minX() + 2, farLeft.midY()));
    EXPECT_EQ(view.selectionIndex(), 0);
    view.setSelectionIndex(2);
    shown.clickInView(view.rectForItemAtIndex(2).center());
    EXPECT_EQ(view.selectionIndex(), 2);
    // Beside every item nothing is chosen.
    shown.clickInView(Point(3, 74));
    EXPECT_EQ(view.selectionIndex(), 2);
}

TEST(CoverFlowView, TheScrollersArrowsAndKnobMoveTheSelection) {
    ShownCoverFlow shown(5, Size(560, 200));
    NXCoverFlowView& view = *shown.view;
    view.setShowsScrollbar(true);
    kittest::pump();
    NXCoverFlowScroller& scroller = view.scroller();
    EXPECT_FALSE(scroller.isHidden());
    expectRectNear(scroller.frame(), Rect(80, 0, 400, 16));
    // Room is left for the scroller: two thirds of 200 less 16 + 16; the chosen item stays in the
    // middle of the resized strip.
    EXPECT_EQ(view.itemSize().height, 101);
    EXPECT_NEAR(view.rectForItemAtIndex(0).midX(), 280, 1);

    // The scroller's own top-down coordinates, in the window.
    auto at = [&](double x, double y) { return shown.inWindow(Point(80 + x, 16 - y)); };
    kittest::click(*shown.window, at(385, 8));  // the right arrow
    EXPECT_EQ(view.selectionIndex(), 1);
    kittest::click(*shown.window, at(385, 8));
    EXPECT_EQ(view.selectionIndex(), 2);
    kittest::click(*shown.window, at(15, 8));  // the left arrow
    EXPECT_EQ(view.selectionIndex(), 1);
    EXPECT_EQ(scroller.integerValue(), 1);

    // The knob (92.6 to 164.2 at value 1), dragged two steps right and past the end.
    const double grab = 128.4;
    kittest::press(*shown.window, at(grab, 8));
    controlstest::moveHeld(*shown.window, at(grab + 143.2, 8));
    EXPECT_EQ(view.selectionIndex(), 3);
    controlstest::moveHeld(*shown.window, at(grab + 1000, 8));
    kittest::release(*shown.window, at(grab + 1000, 8));
    EXPECT_EQ(view.selectionIndex(), 4);
    EXPECT_EQ(view.selectedObject()->identity, "e");
}

// How long the items move after a key, by the key's modifiers.
TEST(CoverFlowView, SelectionMovesForSevenTenthsOrWithShiftOrCapsLockTwoAndATenthSeconds) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeModifiers;  // the keyboard's Lock bit for Caps Lock
        double seconds;
    };
    const Case cases[] = {
        {"plain", Qt::NoModifier, 0, 0.7},
        {"shift", Qt::ShiftModifier, 0, 2.1},
        {"caps lock", Qt::NoModifier, 0x2, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        ShownCoverFlow shown(3);
        NXCoverFlowView& view = *shown.view;
        std::vector<double> durations;
        auto previous =
            Animation::setStartObserver([&](const Animation& a) { durations.push_back(a.duration()); });
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, c.modifiers, 0, 0, c.nativeModifiers);
        QApplication::sendEvent(target, &press);
        kittest::pump();
        Animation::setStartObserver(previous);
        ASSERT_EQ(view.selectionIndex(), 1);
        ASSERT_FALSE(durations.empty());
        for (double d : durations) EXPECT_DOUBLE_EQ(d, c.seconds);

        // Model values at once; what is shown gets there when the time is up, not before.
        const Layer& newFront = imageOf(*view.itemLayers()[1]);
        EXPECT_EQ(newFront.zPosition(), 100);
        clock.advance(c.seconds - 0.1);
        EXPECT_TRUE(newFront.isAnimating());
        EXPECT_LT(newFront.presentedZPosition(), 100);
        EXPECT_GT(view.scrollLayer().presentedScrollOffset().x, -28);
        clock.advance(0.2);
        EXPECT_FALSE(newFront.isAnimating());
        EXPECT_EQ(newFront.presentedZPosition(), 100);
        EXPECT_EQ(view.scrollLayer().presentedScrollOffset(), view.scrollLayer().scrollOffset());
    }
}

}  // namespace

TEST(CoverFlowView, TheAccessoryShowsCentredBelowTheItemsAndFollowsTheSelection) {
    struct Accessory : NXCoverFlowAccessoryController {
        std::shared_ptr<platform::View> shown = std::make_shared<platform::View>(Rect(0, 0, 100, 20));
        std::vector<std::string> told;  // identities; "" for none
        std::shared_ptr<platform::View> view() override { return shown; }
        void setRepresentedObject(const NXCoverFlowView::Item* item) override {
            told.push_back(item ? item->identity : "");
        }
    };
    ShownCoverFlow shown(3);
    NXCoverFlowView& view = *shown.view;
    const Size without = view.itemSize();
    auto accessory = std::make_shared<Accessory>();

    view.setAccessoryController(accessory);
    view.setAccessoryController(accessory);  // the same again: nothing new
    EXPECT_EQ(accessory->told, std::vector<std::string>{"a"});
    EXPECT_EQ(accessory->shown->superview(), &view);
    EXPECT_EQ(accessory->shown->frame(), Rect(87, 16, 100, 20));
    // Two thirds of 77 less the accessory's 20: 31 high; the strip reaches 0.75 of that below it.
    EXPECT_EQ(view.itemSize(), Size(std::floor(without.width * 31.0 / without.height), 31));
    expectRectNear(view.layer()->sublayers().at(0)->frame(),
                   Rect(10, 36 - 0.75 * 31, 255, 67 - (36 - 0.75 * 31)));

    view.setSelectionIndex(2);
    EXPECT_EQ(accessory->told.back(), "c");
    view.setContent({});
    EXPECT_EQ(accessory->told.back(), "");

    view.setAccessoryController(nullptr);
    EXPECT_EQ(accessory->shown->superview(), nullptr);
    EXPECT_EQ(view.itemSize(), without);
}

namespace {

// A model with a list of pictures and a chosen index, as a controller would bind them.
struct StripModel : platform::ObservableObject {
    platform::Value pictures = platform::Value::array();
    std::int64_t chosen = 0;
    platform::Value valueForKey(const std::string& key) const override {
        if (key == "pictures") return pictures;
        if (key == "chosen") return platform::Value(chosen);
        return {};
    }
    void setValueForKey(const platform::Value& value, const std::string& key) override {
        if (key != "chosen") return;
        willChangeValueForKey(key);
        chosen = value.toInteger();
        didChangeValueForKey(key);
    }
    void setPictures(platform::Value value) {
        willChangeValueForKey("pictures");
        pictures = std::move(value);
        didChangeValueForKey("pictures");
    }
};

platform::Data pictureData(platform::Color colour) {
    return platform::Image::drawn({8, 6},
                                  [&](platform::GraphicsContext& g) { g.fillRect(Rect(0, 0, 8, 6), colour); })
        .pngData();
}

platform::Value entry(const char* key, platform::Value value) {
    platform::Value made = platform::Value::dictionary();
    made.set(key, std::move(value));
    return made;
}

}  // namespace

TEST(CoverFlowView, BoundContentIsReadThroughTheImageKeyPathAndTheBoundSelectionGoesBothWays) {
    ShownCoverFlow shown(0);
    NXCoverFlowView& view = *shown.view;
    StripModel model;
    const platform::Data red = pictureData(platform::Color::redColor());
    const platform::Data blue = pictureData(platform::Color::blueColor());
    platform::Value list = platform::Value::array();
    list.append(entry("image", red));
    list.append(entry("thumb", entry("image", blue)));
    list.append(entry("name", platform::Value("no picture")));
    model.setPictures(list);

    view.setImageKeyPath("image");
    view.bindContent(model, "pictures");
    ASSERT_EQ(view.content().size(), 3u);
    EXPECT_EQ(view.content()[0].imageData, red);
    EXPECT_TRUE(view.content()[1].imageData.empty());  // not at that key path: the placeholder
    view.setImageKeyPath("thumb.image");
    EXPECT_TRUE(view.content()[0].imageData.empty());
    EXPECT_EQ(view.content()[1].imageData, blue);
    // Without a key path the entries are the pictures.
    EXPECT_EQ(NXCoverFlowView::itemsFromValue(platform::Value(platform::Array{platform::Value(red)}), "")
                  .at(0)
                  .imageData,
              red);

    // Entries are known by what they are, not by where they stand: the first one removed, the
    // others keep their items.
    const auto layers = view.itemLayers();
    platform::Value rest = platform::Value::array();
    rest.append(list[1]);
    rest.append(list[2]);
    model.setPictures(rest);
    EXPECT_EQ(view.itemLayers(), (decltype(layers){layers[1], layers[2]}));
    EXPECT_EQ(view.content()[0].imageData, blue);
    model.setPictures(list);
    ASSERT_EQ(view.content().size(), 3u);
    EXPECT_EQ(view.itemLayers()[1], layers[1]);

    view.bindSelectionIndex(model, "chosen");
    model.setValueForKey(platform::Value(std::int64_t{2}), "chosen");
    EXPECT_EQ(view.selectionIndex(), 2);
    kittest::keyClick(*shown.window, Qt::Key_Left);
    EXPECT_EQ(model.chosen, 1);
    EXPECT_EQ(view.selectionIndex(), 1);

    // Once unbound, the model's changes no longer reach the view.
    view.unbindSelectionIndex();
    view.unbindContent();
    model.setValueForKey(platform::Value(std::int64_t{0}), "chosen");
    model.setPictures(platform::Value::array());
    EXPECT_EQ(view.selectionIndex(), 1);
    EXPECT_EQ(view.content().size(), 3u);
}
