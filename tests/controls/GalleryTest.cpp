// Every control in each of its states in one window, drawn to a picture under the build tree for a
// person to look at; each control must have drawn something of its own.
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestSupport.h"
#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "Utilities/AreaSelect/DNWindowSelectView.h"
#include "controls/DNButton.h"
#include "controls/DNCheckBox.h"
#include "controls/DNLinkButton.h"
#include "controls/DNMenuButton.h"
#include "controls/DNMidStretchImageView.h"
#include "controls/DNProgressIndicator.h"
#include "controls/DNStretchImageView.h"
#include "controls/DNTabViewItem.h"
#include "controls/NXCustomizeButton.h"
#include "controls/NXIPhoneTableView.h"
#include "controls/NXOnOffSwitchControl.h"
#include "controls/NXScroller.h"
#include "controls/NXSlider.h"
#include "controls/NXStickyRowTableView.h"
#include "controls/NXSwitch.h"
#include "controls/TabView.h"
#include "controls/WindowFlipView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TextField.h"

using namespace platform;

namespace {

// Serves both as the window's background and as the reference colour of the final check. A control
// painted within 0.02 of it would count as having drawn nothing.
const Color kBackground = Color::white(0.93);
constexpr double kWidth = 1000, kHeight = 760;

// A picture of a landscape for the selectors to sit on.
Image scenery(Size size) {
    // The ground takes the lower 40 percent and the sky the rest, so at 300 x 190 the horizon is
    // at y 76. The sun keeps its 36 points at any size, so it is cut off in pictures narrower than
    // 120 or lower than about 95.
    return Image::drawn(
        size,
        [size](GraphicsContext& c) {
            Gradient(Color::rgb(0.36, 0.56, 0.82), Color::rgb(0.80, 0.88, 0.96))
                .drawInRect(c, Rect(0, size.height * 0.4, size.width, size.height * 0.6), 270);
            Gradient(Color::rgb(0.30, 0.52, 0.28), Color::rgb(0.18, 0.36, 0.18))
                .drawInRect(c, Rect(0, 0, size.width, size.height * 0.4), 270);
            c.setFillColor(Color::rgb(1.0, 0.86, 0.45));
            c.fillPath(BezierPath::oval(Rect(size.width * 0.7, size.height * 0.62, 36, 36)));
        },
        2.0);
}

// The face has the same 96 x 30 as the image button frames in the gallery, so it fills them
// without scaling. The glyph argument is the whole label, such as "Convert".
Image buttonFace(Color top, Color bottom, const std::string& glyph) {
    return Image::drawn(
        {96, 30},
        [=](GraphicsContext& c) {
            // Inset by half a point on every side: 95 x 29 inside 96 x 30.
            const BezierPath shape = BezierPath::roundedRect(Rect(0.5, 0.5, 95, 29), 6, 6);
            Gradient(top, bottom).drawInBezierPath(c, shape, 270);
            AttributedString text(glyph, TextAttributes(Font::boldSystemFont(12), Color::whiteColor()));
            const Size s = text.size();
            // Centres the measured text. A label wider than 96 would get a negative x and lose
            // both ends.
            c.drawTextAtPoint(text, {(96 - s.width) / 2, (30 - s.height) / 2});
        },
        2.0);
}

// Feeds both tables from one object. It holds no state and computes each answer from the row
// number, so the tables cannot disturb each other.
struct Sections : controls::TableViewDataSource, controls::TableViewDelegate {
    int numberOfRowsInTableView(controls::TableView&) override { return 30; }
    std::string objectValue(controls::TableView&, const controls::TableColumn&, int row) override {
        static const char* groups[] = {"Video", "Audio", "Devices"};
        // Rows 0, 6, 12, 18 and 24 are group rows and run through the three names in turn: row 12
        // gives 12 / 6 = 2, "Devices", and row 18 starts again at "Video". Row 13 reads "Profile
        // 13".
        return row % 6 == 0 ? groups[(row / 6) % 3] : "Profile " + std::to_string(row);
    }
    // Must use the same test as objectValue, or a group name would appear in an ordinary row.
    std::optional<bool> tableView_isGroupRow(controls::TableView&, int row) override { return row % 6 == 0; }
};

// Lays out the window and keeps each placed view with its name in shown, which the final check
// walks through. Captions are left out of that list, so they are not checked.
struct Gallery {
    std::shared_ptr<Window> window = kittest::showWindow(Rect(20, 20, kWidth, kHeight));
    std::vector<std::pair<std::string, std::shared_ptr<View>>> shown;

    Gallery() { window->setBackgroundColor(kBackground); }

    // Places with y measured from the top of the window, as the layout below reads.
    template <class T>
    std::shared_ptr<T> place(const std::string& name, std::shared_ptr<T> view, Rect topLeftFrame) {
        // Turns a distance from the top into an origin at the lower left: a view 30 high placed at
        // 36 gets y = 760 - 36 - 30 = 694.
        view->setFrame(Rect(topLeftFrame.minX(), kHeight - topLeftFrame.minY() - topLeftFrame.height(),
                            topLeftFrame.width(), topLeftFrame.height()));
        window->contentView()->addSubview(view);
        shown.emplace_back(name, view);
        return view;
    }
    void caption(const std::string& text, double x, double top) {
        auto label = TextField::labelWithString(text);
        label->setFont(Font::boldSystemFont(12));
        label->setTextColor(Color::white(0.25));
        // The size has to be fitted before the frame is worked out, since y depends on the label's
        // height.
        label->sizeToFit();
        const Size s = label->frame().size;
        label->setFrame(Rect(x, kHeight - top - s.height, s.width, s.height));
        window->contentView()->addSubview(label);
    }
};

// Builds the window section by section, pumps so that late subviews arrive, saves one picture and
// then samples that same picture under each control's frame.
TEST(ControlsGallery, EveryControlInEachStateDrawsItself) {
    Gallery g;
    auto target = std::make_shared<controlstest::ActionCounter>();

    // --- buttons
    g.caption("Buttons", 20, 14);
    const Image normal = buttonFace(Color::rgb(0.35, 0.55, 0.95), Color::rgb(0.22, 0.42, 0.85), "Convert");
    const Image hover = buttonFace(Color::rgb(0.45, 0.65, 1.0), Color::rgb(0.30, 0.52, 0.95), "Convert");
    // Image buttons come borderless from the windows that hold them.
    auto plain = g.place("image button", std::make_shared<DNButton>(), Rect(20, 36, 96, 30));
    plain->setBordered(false);
    plain->setNormalImage(normal);
    plain->setHighlightImage(hover);
    auto hovered = g.place("image button, mouse over", std::make_shared<DNButton>(), Rect(126, 36, 96, 30));
    // Takes the hover face as its normal image, so the look is in the picture without a mouse over
    // the button.
    hovered->setNormalImage(hover);
    hovered->setBordered(false);
    auto off = g.place("image button, disabled", std::make_shared<DNButton>(), Rect(232, 36, 96, 30));
    off->setNormalImage(normal);
    off->setBordered(false);
    off->setEnabled(false);
    auto menu = g.place("menu button", std::make_shared<DNMenuButton>(), Rect(338, 36, 96, 30));
    menu->setBordered(false);
    menu->setNormalImage(buttonFace(Color::rgb(0.45, 0.45, 0.5), Color::rgb(0.3, 0.3, 0.35), "DVD  \u25BE"));
    auto link = g.place("link", std::make_shared<DNLinkButton>(), Rect(450, 42, 10, 10));
    link->setTitle("Visit the online guide");
    // setTitle has resized the link from its 10 x 10 placeholder, so y is worked out again from
    // the new height to keep the top edge at 42.
    link->setFrameOrigin({450, kHeight - 42 - link->frame().height()});
    const std::pair<const char*, int> boxes[] = {
        {"Check box off", OffState}, {"Check box on", OnState}, {"Mixed", MixedState}};
    double x = 20;
    for (const auto& [title, state] : boxes) {
        auto box = g.place(title, std::make_shared<DNCheckBox>(), Rect(x, 78, 120, 20));
        box->setAllowsMixedState(true);
        box->setTitle(title);
        box->setState(state);
        // Leaves x at 410 after three boxes, where the disabled box goes. That one is 130 wide and
        // ends at 540, before the customize button at 560.
        x += 130;
    }
    auto disabledBox = g.place("check box disabled", std::make_shared<DNCheckBox>(), Rect(x, 78, 130, 20));
    disabledBox->setTitle("Disabled");
    disabledBox->setEnabled(false);
    auto customize =
        g.place("customize button off", std::make_shared<NXCustomizeButton>(), Rect(560, 76, 90, 24));
    customize->setState(OffState);
    auto customizeOn =
        g.place("customize button on", std::make_shared<NXCustomizeButton>(), Rect(660, 76, 90, 24));
    customizeOn->setState(OnState);

    // --- sliders on the dark bar they live on
    g.caption("Sliders", 20, 116);
    // Added before the sliders, so that they lie over it.
    auto bar = g.place("slider bar", std::make_shared<DNStretchImageView>(), Rect(20, 136, 460, 108));
    // As high as the bar, 108, so only the width has to grow, from 8 to 460. The gradient runs
    // vertically and looks the same at any width.
    bar->setImage(Image::drawn({8, 108}, [](GraphicsContext& c) {
        Gradient(Color::white(0.28), Color::white(0.16)).drawInRect(c, Rect(0, 0, 8, 108), 270);
    }));
    const double values[] = {0, 35, 100};
    for (int i = 0; i < 3; ++i) {
        // Rows start at 148, 168 and 188 and are 15 high, which leaves gaps of 5.
        auto slider = g.place("slider", std::make_shared<NXSlider>(), Rect(36, 148 + i * 20.0, 200, 15));
        slider->setValue(values[i]);
    }
    auto yellow = g.place("player slider", std::make_shared<NXSlider>(), Rect(260, 148, 200, 15));
    yellow->setFillColor(Color::yellow());
    yellow->setValue(62);
    auto volume = g.place("volume slider", std::make_shared<NXSlider>(), Rect(260, 169, 120, 12));
    volume->setValue(80);
    auto disabledSlider = g.place("slider disabled", std::make_shared<NXSlider>(), Rect(260, 188, 200, 15));
    disabledSlider->setEnabled(false);
    auto spinner = g.place("spinner", std::make_shared<DNProgressIndicator>(), Rect(420, 202, 40, 40));
    spinner->setHidden(false);

    // --- switches
    g.caption("Switches", 500, 116);
    // Does not call setEnable, unlike the next two switches. That difference is what this entry
    // shows.
    auto swDisabled = g.place("switch disabled", std::make_shared<NXSwitch>(), Rect(500, 140, 48, 24));
    swDisabled->setOn(true);
    auto swOff = g.place("switch off", std::make_shared<NXSwitch>(), Rect(560, 140, 48, 24));
    swOff->setEnable(true);
    auto swOn = g.place("switch on", std::make_shared<NXSwitch>(), Rect(620, 140, 48, 24));
    swOn->setEnable(true);
    swOn->setOn(true);
    // The second constructor argument, 1, sets the two text switches apart from the three before
    // them.
    auto textOff =
        g.place("text switch off", std::make_shared<NXSwitch>(Rect(0, 0, 40, 24), 1), Rect(690, 140, 40, 24));
    auto textOn =
        g.place("text switch on", std::make_shared<NXSwitch>(Rect(0, 0, 40, 24), 1), Rect(740, 140, 40, 24));
    textOn->setOn(true);
    struct SlideCase {
        const char* name;
        int state;
        bool mixed, enabled;
        int colours;
    };
    const SlideCase slides[] = {
        {"slide switch off", OffState, false, true, 2},
        {"slide switch on", OnState, false, true, 2},
        {"slide switch mixed", MixedState, true, true, 2},
        {"slide switch disabled", OnState, false, false, 2},
        {"slide switch green and red", OnState, false, true, 3},
        {"slide switch blue and red", OffState, false, true, 4},
    };
    // Fills two rows of three: index 4 is column 1, row 1, at x 610 and y 210. The bound has to
    // follow the length of the table above.
    for (int i = 0; i < 6; ++i) {
        const SlideCase& c = slides[i];
        auto slide = g.place(c.name, std::make_shared<NXOnOffSwitchControl>(),
                             Rect(500 + (i % 3) * 110.0, 176 + (i / 3) * 34.0, 96, 26));
        // Comes before the state, so that the mixed state is already allowed when it is set.
        slide->setAllowsMixedState(c.mixed);
        slide->setState(c.state);
        slide->setEnabled(c.enabled);
        slide->cell().setOnOffSwitchControlColors(c.colours);
    }

    // --- tables, scroller and tabs
    g.caption("Sticky-row tables", 20, 258);
    auto phoneScroll = g.place("grouped table", std::make_shared<ScrollView>(), Rect(20, 278, 220, 150));
    // At 600 high the table is far taller than the 150 of its scroll view, so there is something
    // to scroll.
    auto phone = std::make_shared<NXIPhoneTableView>(Rect(0, 0, 220, 600));
    auto sections = std::make_shared<Sections>();
    phone->addTableColumn({"name", 220});
    phone->setRowHeight(24);
    phone->setDataSource(sections);
    phone->setDelegate(sections);
    phoneScroll->setDocumentView(phone);
    phone->reloadData();
    // With rows 24 high, an offset of 60 moves row 0, the "Video" group row, out of sight, which
    // gives the sticky header something to stand in for.
    phoneScroll->contentView()->scrollToPoint({0, 60});
    phone->drawStickyRowHeader();

    auto stickyScroll = g.place("sticky table", std::make_shared<ScrollView>(), Rect(256, 278, 236, 150));
    stickyScroll->setVerticalScroller(std::make_shared<NXScroller>(Rect(0, 0, 15, 150)));
    // The width of 221 and the scroller's 15 add up to the scroll view's 236.
    auto sticky = std::make_shared<NXStickyRowTableView>(Rect(0, 0, 221, 600));
    sticky->addTableColumn({"name", 221});
    sticky->setGridStyleMask(controls::SolidHorizontalGridLineMask);
    sticky->setDataSource(sections);
    sticky->setDelegate(sections);
    stickyScroll->setDocumentView(sticky);
    sticky->reloadData();
    stickyScroll->contentView()->scrollToPoint({0, 262});
    // Row 14 is an ordinary row in the "Devices" group that starts at row 12, so the picture shows
    // a selected row that is not a header.
    sticky->selectRowIndexes({14}, false);
    sticky->drawStickyRowHeader();

    g.caption("Tabs", 510, 258);
    auto tabs = g.place("tab view", std::make_shared<controls::TabView>(), Rect(510, 278, 470, 150));
    // The flags alternate so that both tab images appear in the picture.
    const std::pair<const char*, bool> pages[] = {
        {"General", true}, {"Trimming", false}, {"Crop", true}, {"Watermark", false}};
    for (const auto& [label, on] : pages) {
        auto item = std::make_shared<DNTabViewItem>(label);
        item->setLabel(label);
        item->setImageState(on);
        auto page = std::make_shared<View>();
        item->setView(page);
        tabs->addTabViewItem(item);
    }
    tabs->selectTabViewItemAtIndex(2);
    // The source is 60 blue, 40 grey and 60 orange, 160 in all, shown 430 wide at the same height.
    // The coloured ends let a person see whether the grey middle took up the extra 270.
    auto three = std::make_shared<DNMidStretchImageView>(Rect(20, 30, 430, 30));
    three->setImage(Image::drawn({160, 30}, [](GraphicsContext& c) {
        c.fillRect(Rect(0, 0, 160, 30), Color::white(0.75));
        c.fillRect(Rect(0, 0, 60, 30), Color::rgb(0.35, 0.55, 0.95));
        c.fillRect(Rect(100, 0, 60, 30), Color::rgb(0.95, 0.55, 0.35));
    }));
    // Goes into page 2, the one selected above. On another page it would not be visible in the
    // picture.
    tabs->tabViewItems()[2]->view()->addSubview(three);
    // Added to the list by hand, because place would put it in the window itself and not in the
    // tab page.
    g.shown.emplace_back("three-part image", three);

    // --- area selectors and the flip
    g.caption("Crop selector", 20, 444);
    const Size pictureSize{300, 190};
    auto cropBack = g.place("crop picture", std::make_shared<ImageView>(), Rect(20, 464, 300, 190));
    cropBack->setImageScaling(ImageScaling::AxesIndependently);
    cropBack->setImage(scenery(pictureSize));
    // Has the same frame as the picture and is added after it, so the selector lies over the
    // scenery.
    auto crop = g.place("crop selector", std::make_shared<DNAreaSelectView>(), Rect(20, 464, 300, 190));
    crop->setSelectedAspect(4);
    // Set after the preset, because choosing a preset can replace the selection. The size is 16:9:
    // 200 x 9 / 16 = 112.5.
    crop->setSelectionArea(Rect(50, 30, 200, 112.5));

    g.caption("Watermark", 340, 444);
    auto markBack = g.place("watermark picture", std::make_shared<ImageView>(), Rect(340, 464, 300, 190));
    markBack->setImageScaling(ImageScaling::AxesIndependently);
    markBack->setImage(scenery(pictureSize));
    auto mark = g.place("watermark", std::make_shared<DNWatermarkView>(), Rect(340, 464, 300, 190));
    mark->setText(std::string("Vantrel"));
    mark->setTextColor(Color::whiteColor());
    mark->setTransparency(25);
    mark->setSelectionArea(Rect(170, 20, 110, 36));

    g.caption("Screen region", 660, 444);
    auto regionBack = g.place("screen picture", std::make_shared<ImageView>(), Rect(660, 464, 320, 200));
    regionBack->setImageScaling(ImageScaling::AxesIndependently);
    regionBack->setImage(scenery({320, 200}));
    auto region = g.place("screen region", std::make_shared<DNWindowSelectView>(), Rect(660, 464, 320, 200));
    region->setLowerLimitSize({100, 80});
    // At 190 x 120 the selection is above the lower limit of 100 x 80.
    region->setSelectionArea(Rect(60, 50, 190, 120));
    region->refresh();

    g.caption("Window flip", 20, 670);
    auto flip = g.place("flip", std::make_shared<controls::WindowFlipView>(), Rect(20, 688, 200, 64));
    flip->setImageFrom(buttonFace(Color::rgb(0.8, 0.3, 0.3), Color::rgb(0.6, 0.2, 0.2), "From"));
    flip->setImageTo(buttonFace(Color::rgb(0.3, 0.6, 0.3), Color::rgb(0.2, 0.45, 0.2), "To"));
    // Stopped at 0.3 here and at 0.8 in the second view, so that one still picture shows the flip
    // on both sides of its middle.
    flip->showProgress(0.3);
    auto flipLate =
        g.place("flip late", std::make_shared<controls::WindowFlipView>(), Rect(230, 688, 200, 64));
    // Reuses the images of the first flip, which must therefore have been set by now.
    flipLate->setImageFrom(flip->imageFrom());
    flipLate->setImageTo(flip->imageTo());
    flipLate->setFactor(-1);
    flipLate->showProgress(0.8);

    g.caption("Artwork", 470, 670);
    const char* artwork[] = {"areaSelectCursorDiagonalDown", "areaSelectCursorDiagonalUp",
                             "tabViewItemImageon", "tabViewItemImageoff"};
    x = 470;
    for (const char* name : artwork) {
        auto picture = g.place(name, std::make_shared<ImageView>(), Rect(x, 692, 40, 40));
        picture->setImageScaling(ImageScaling::ProportionallyUpOrDown);
        // A name that finds no picture leaves the bare background here, and the final check then
        // reports it under that name.
        picture->setImage(Image::imageNamed(name));
        x += 50;
    }

    kittest::pump();
    kittest::pump();  // the start button of the region view comes on the next pass
    // Stops before the picture is taken if the button has not arrived, since the picture would
    // then lack part of the region view.
    ASSERT_NE(region->done(), nullptr);

    const Image picture = g.window->imageOfWindow(2.0);
    ASSERT_TRUE(picture.isValid());
    // Saved before the controls are checked, so a person can look at the picture even when one of
    // them fails.
    const std::string path = kittest::picturesFolder() + "/controls-gallery.png";
    ASSERT_TRUE(picture.savePNG(path, 2.0));
    std::cout << "[ gallery  ] " << path << "\n";

    for (const auto& [name, view] : g.shown) {
        SCOPED_TRACE(name);
        // Converted to window coordinates, where the picture is sampled. Reading the frame only
        // now also covers views that were moved or resized after being placed, such as the link.
        const Rect frame = view->convertRect(view->bounds(), nullptr);
        int differing = 0;
        // Samples every second point from half a point inside the edge: a 96 x 30 button gives 48
        // x 15 = 720 samples. The scale passed to colorAtPoint matches the 2.0 the picture was
        // taken with.
        for (double px = frame.minX() + 0.5; px < frame.maxX(); px += 2)
            for (double py = frame.minY() + 0.5; py < frame.maxY(); py += 2)
                if (!picture.colorAtPoint({px, py}, 2.0).isClose(kBackground, 0.02)) ++differing;
        // One differing sample is enough. A failure is recorded with the control's name and the
        // loop goes on, so one run lists all the blank controls.
        EXPECT_GT(differing, 0);
    }
}

}  // namespace
