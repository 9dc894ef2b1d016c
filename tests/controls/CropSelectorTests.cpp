#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "ControlsTestSupport.h"
#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/NXCropCfgValueTransform.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

Value preset(int code, double w = 0, double h = 0, const char* name = "Preset") {
    Value item = Value::dictionary();
    item.set("NXCropCfgCode", code);
    item.set("NXCropCfgWidth", w);
    item.set("NXCropCfgHeight", h);
    item.set("NXCropCfgName", name);
    return item;
}

// Free, black borders, 16:9, 4:3, whole view, current ratio, 1:1, an unknown code, ratio 2:1 kept.
Value presets() {
    Value list = Value::array();
    for (Value v :
         {preset(0, 0, 0, "Free"), preset(100, 0, 0, "Remove Black Borders"), preset(1, 16, 9, "16:9"),
          preset(1, 4, 3, "4:3"), preset(3), preset(2), preset(1, 1, 1), preset(7), preset(0, 2, 1)})
        list.append(v);
    return list;
}

struct Editor : DNAreaSelectorDelegate {
    bool canCrop = false;
    std::optional<Rect> picture;
    int changes = 0;
    void onAreaSelectDidChanged(DNAreaSelector*) override { ++changes; }
    bool canCropBlackRegion() override { return canCrop; }
    std::optional<Rect> rectByCoppingBlackRegion() override { return picture; }
};

TEST(CropSelector, ANewViewHasTheBundlePresetsAndAFreeAspect) {
    DNAreaSelectView view(Rect(0, 0, 400, 300));
    EXPECT_EQ(view.selectedAspect(), 0);
    EXPECT_EQ(view.aspect(), (Size{0, 0}));
    ASSERT_TRUE(view.cropConfigItems().isArray());
    ASSERT_GE(view.cropConfigItems().size(), 2u);
    // The editor treats index 1 as the black-border preset.
    EXPECT_EQ(view.cropConfigItems()[1]["NXCropCfgCode"].toInteger(), 100);
    for (const Value& item : view.cropConfigItems().arrayValue()) {
        EXPECT_TRUE(item["NXCropCfgCode"].isNumber());
        EXPECT_FALSE(item["NXCropCfgName"].toString().empty());
    }
    view.setSelectedAspect(0);
    EXPECT_EQ(view.selectionArea(), Rect(0, 0, 400.0 / 3, 100));
}

TEST(CropSelector, PresetsSelectAndLockAsTheirCodesSay) {
    struct Case {
        Size view;
        int index;
        Rect selection;
        Size aspect;
        int notifications;
    };
    const Case cases[] = {
        {{400, 300}, 2, {0, 37.5, 400, 225}, {16, 9}, 1},
        {{400, 225}, 3, {50, 0, 300, 225}, {4, 3}, 1},
        {{400, 300}, 4, {0, 0, 400, 300}, {400, 300}, 1},
        {{400, 300}, 5, {0, 0, 400.0 / 3, 100}, {400.0 / 3, 100}, 0},
        {{400, 300}, 7, {0, 0, 400.0 / 3, 100}, {0, 0}, 0},
        {{400, 300}, 8, {0, 0, 400.0 / 3, 100}, {2, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto view = std::make_shared<DNAreaSelectView>(Rect({0, 0}, c.view), presets());
        auto editor = std::make_shared<Editor>();
        view->setDelegate(editor);
        view->setSelectedAspect(c.index);
        EXPECT_EQ(view->selectedAspect(), c.index);
        EXPECT_EQ(view->selectionArea(), c.selection);
        EXPECT_EQ(view->aspect(), c.aspect);
        EXPECT_EQ(editor->changes, c.notifications);
    }
}

TEST(CropSelector, TheBlackBorderPresetNeedsAPictureAndUnlocksTheAspect) {
    VirtualClock clock;
    auto view = std::make_shared<DNAreaSelectView>(Rect(0, 0, 400, 300), presets());
    auto editor = std::make_shared<Editor>();
    view->setDelegate(editor);
    view->setSelectedAspect(3);  // 4:3 locked
    editor->changes = 0;

    // No picture yet: only the index changes.
    view->setSelectedAspect(1);
    EXPECT_EQ(view->selectedAspect(), 1);
    EXPECT_EQ(view->aspect(), (Size{4, 3}));
    EXPECT_EQ(view->selectionArea(), Rect(0, 0, 400, 300));

    // Index 1 applies anew when selected again; the owner hears of it on the next pass. The
    // selection is the picture where the owner found it, neither moved nor grown: a bar on one
    // side only, bars all round, and a picture reaching past the view.
    editor->canCrop = true;
    const struct {
        Rect picture, selected;
    } pictures[] = {
        {Rect(0, 0, 400, 250), Rect(0, 0, 400, 250)},
        {Rect(40, 30, 320, 240), Rect(40, 30, 320, 240)},
        {Rect(-5, 0, 410, 320), Rect(0, 0, 400, 300)},
    };
    for (const auto& p : pictures) {
        editor->picture = p.picture;
        editor->changes = 0;
        view->setSelectedAspect(1);
        EXPECT_EQ(view->aspect(), (Size{0, 0}));
        EXPECT_EQ(view->selectionArea(), p.selected);
        EXPECT_EQ(editor->changes, 0);
        clock.advance(0);
        EXPECT_EQ(editor->changes, 1);
    }

    // A picture without area tells nothing: the selection stays.
    editor->picture = Rect(0, 0, 0, 0);
    view->setSelectionArea(Rect(10, 10, 100, 100));
    view->setSelectedAspect(1);
    EXPECT_EQ(view->selectionArea(), Rect(10, 10, 100, 100));
}

// A 400 x 300 crop view locked to 1 : 1, shown in a window.
struct LockedStage {
    std::shared_ptr<Window> window = controlstest::showWindow({400, 300});
    std::shared_ptr<DNAreaSelectView> view =
        std::make_shared<DNAreaSelectView>(Rect(0, 0, 400, 300), presets());
    LockedStage() {
        window->contentView()->addSubview(view);
        view->setAspect({1, 1});
    }
};

TEST(CropSelector, TheAspectLockFollowsTheDraggedSideAndRefusesAtTheBounds) {
    LockedStage s;
    s.view->setSelectionArea(Rect(100, 100, 100, 100));
    // Top-middle handle (150, 194) up by 10: the width follows to the right.
    controlstest::drag(*s.window, {150, 194}, {{150, 204}});
    EXPECT_EQ(s.view->selectionArea(), Rect(100, 100, 110, 110));
    // Near the right edge the same step is refused entirely.
    s.view->setSelectionArea(Rect(290, 100, 110, 110));
    controlstest::drag(*s.window, {345, 204}, {{345, 214}});
    EXPECT_EQ(s.view->selectionArea(), Rect(290, 100, 110, 110));
    // A width change makes the height follow upward from the kept origin.
    s.view->setSelectionArea(Rect(100, 100, 100, 100));
    controlstest::drag(*s.window, {194, 150}, {{214, 150}});
    EXPECT_EQ(s.view->selectionArea(), Rect(100, 100, 120, 120));
}

TEST(CropSelector, AStepTheLockRefusesIsNotLostWhenThePointerComesBack) {
    LockedStage s;
    s.view->setSelectionArea(Rect(280, 100, 110, 110));
    // Top-middle handle (335, 204) up by 20 would widen past the right edge: refused.
    controlstest::pressAndMove(*s.window, {335, 204}, {{335, 224}});
    EXPECT_EQ(s.view->selectionArea(), Rect(280, 100, 110, 110));
    // Back to 5 above the press: the rectangle follows from where it was grabbed...
    controlstest::moveHeld(*s.window, {335, 209});
    EXPECT_EQ(s.view->selectionArea(), Rect(280, 100, 115, 115));
    // ...and keeps following up to the edge.
    controlstest::moveHeld(*s.window, {335, 214});
    EXPECT_EQ(s.view->selectionArea(), Rect(280, 100, 120, 120));
    kittest::release(*s.window, {335, 214});
}

TEST(CropSelector, HandsTheOwnerFractionsFromTheLowerLeftAndNeverDividesByNothing) {
    // On a 400 x 200 view; a view that shrinks brings the rectangle back inside and says so.
    struct Case {
        Rect selection;
        std::optional<Size> resized;
        Rect selectionAfter;
        Rect fractions;
        int notifications;
    };
    const Case cases[] = {
        {{100, 50, 200, 100}, std::nullopt, {100, 50, 200, 100}, {0.25, 0.25, 0.5, 0.5}, 0},
        {{100, 50, 200, 100}, Size{0, 0}, {100, 50, 200, 100}, {0.25, 0.25, 0.5, 0.5}, 0},
        {{100, 50, 200, 100}, Size{400, 200}, {100, 50, 200, 100}, {0.25, 0.25, 0.5, 0.5}, 0},
        {{300, 150, 100, 50}, Size{200, 100}, {100, 50, 100, 50}, {0.5, 0.5, 0.5, 0.5}, 1},
        {{100, 50, 300, 150}, Size{200, 100}, {0, 0, 200, 100}, {0, 0, 1, 1}, 1},
        // Set from outside past the edges: only the part inside counts.
        {{-20, 10, 500, 100}, std::nullopt, {-20, 10, 500, 100}, {0, 0.05, 1, 0.5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selection.origin.x << ", " << c.selection.size.width);
        DNAreaSelectView view(Rect(0, 0, 400, 200), presets());
        auto editor = std::make_shared<Editor>();
        view.setDelegate(editor);
        view.setSelectionArea(c.selection);
        view.selectionAreaPercentage();  // read once, as the editor does
        if (c.resized) view.setFrameSize(*c.resized);
        EXPECT_EQ(view.selectionArea(), c.selectionAfter);
        EXPECT_EQ(view.selectionAreaPercentage(), c.fractions);
        EXPECT_EQ(editor->changes, c.notifications);
    }

    // A view without area answers the whole picture; ratio presets lock but select nothing, and
    // the whole-view preset keeps the user's rectangle and lock.
    DNAreaSelectView empty(Rect(), presets());
    EXPECT_EQ(empty.selectionAreaPercentage(), Rect(0, 0, 1, 1));
    empty.setSelectionArea(Rect(10, 10, 50, 50));
    empty.setAspect({2, 1});
    for (const auto& [index, aspect] : {std::pair{4, Size{2, 1}}, std::pair{2, Size{16, 9}}}) {
        SCOPED_TRACE(index);
        empty.setSelectedAspect(index);
        EXPECT_EQ(empty.selectedAspect(), index);
        EXPECT_EQ(empty.aspect(), aspect);
        EXPECT_EQ(empty.selectionArea(), Rect(10, 10, 50, 50));
    }
}

TEST(CropSelector, MissingOrDamagedPresetFilesGiveNoPresets) {
    const std::string folder = vantrel::testing::makeTempFolder("presets");
    const std::string damaged =
        vantrel::testing::writeFile(folder + "/damaged.plist", "<plist><array><dict>");
    const std::string notAList = vantrel::testing::writeFile(
        folder + "/dict.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    for (const std::string& path : {folder + "/missing.plist", damaged, notAList}) {
        SCOPED_TRACE(path);
        DNAreaSelectView view(Rect(0, 0, 400, 300), DNAreaSelectView::cropConfigItemsAtPath(path));
        EXPECT_TRUE(view.cropConfigItems().isNull());
        view.setSelectedAspect(2);
        EXPECT_EQ(view.selectedAspect(), 0);
        EXPECT_EQ(view.aspect(), (Size{0, 0}));
    }
}

TEST(CropSelector, PresetNamesAreShownTranslated) {
    NXCropCfgValueTransform transform;
    const Value names = transform.transformedValue(presets());
    ASSERT_EQ(names.size(), presets().size());
    EXPECT_EQ(names[0].string(), "Free");
    EXPECT_EQ(names[2].string(), "16:9");
    EXPECT_TRUE(transform.transformedValue(Value()).isNull());
    EXPECT_FALSE(transform.allowsReverseTransformation());
}

}  // namespace
