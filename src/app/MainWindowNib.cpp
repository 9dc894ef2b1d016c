// The interface file "MainMenu": the main window with its controller, and the menu bar. The window
// has the toolbar of sources and tools along its top, the media list on the left, the preview with
// its playback bar and the conversion options in a column on the right, and the output folder with
// the run button along its bottom. Texts whose length depends on the language are fitted to their
// frames (wrapped, or set smaller) or the frames are measured from them, so no translation is cut.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

#include "Utilities/Utilities.h"
#include "app/DNWindow.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/NXAppController.h"
#include "controls/BundleImage.h"
#include "controls/DNButton.h"
#include "controls/DNCheckBox.h"
#include "controls/DNMenuButton.h"
#include "controls/NXOnOffSwitchControl.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Application.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/TextField.h"
#include "tableView/NXMediaTableView.h"

using platform::Color;
using platform::Font;
using platform::Menu;
using platform::MenuItem;
using platform::Rect;
using platform::TextField;
using platform::View;

namespace {

// The views are laid out for this size, and their autoresizing masks carry them to other sizes. Y
// runs upwards from the bottom edge: the bottom row covers 0 to 70, the toolbar 574 to 660, and
// the list and the right column share the 504 between them.
constexpr double kContentWidth = 980;
constexpr double kContentHeight = 660;
// At 860 wide the toolbar's six left slots still end at 488 and its four right slots start at 860
// - 8 - 320 = 532. The gap of 44 is less than a slot, so one more tool would need a wider minimum.
constexpr double kMinContentWidth = 860;
constexpr double kMinContentHeight = 580;
constexpr double kToolbarHeight = 86;
constexpr double kBottomRowHeight = 70;
constexpr double kColumnWidth = 350;
constexpr double kMargin = 8;
// A toolbar button and the caption under it.
constexpr double kToolSlotWidth = 80;
constexpr double kToolIconSize = 48;
constexpr double kCaptionHeight = 28;
// The playback box: the controller puts its sliders at fixed places in it.
constexpr double kBoxWidth = 340;
constexpr double kBoxHeight = 80;
// The dark frame around the 320 x 180 preview.
constexpr double kPreviewFrameWidth = 336;
constexpr double kPreviewFrameHeight = 196;
// Taken off on each side: 336 - 16 = 320 and 196 - 16 = 180. The preview's own size is written out
// where it is made, so a change to the frame or to this inset has to be matched there.
constexpr double kPreviewInset = 8;
// A label draws its text this far inside its frame.
constexpr double kLabelInsetX = 2;
// Subtracted before text is measured. With values smaller than the label's real inset, a text
// could be judged to fit and then be cut when drawn.
constexpr double kLabelInsetY = 1;

using ControllerPtr = std::shared_ptr<NXAppController>;
using ControlAction = void (NXAppController::*)(platform::Control*);
using ItemAction = void (NXAppController::*)(platform::MenuItem*);
using PlainAction = void (NXAppController::*)();

// A flat view: a fill, and a rounded outline when given one.
class FilledView : public View {
public:
    FilledView(const Rect& frame, Color fill, std::optional<Color> outline = std::nullopt)
        : View(frame), fill_(fill), outline_(outline) {}

    void drawRect(platform::GraphicsContext& context, const Rect&) override {
        // Without an outline the view is a plain rectangle, as for the separator line; with one it
        // is the rounded playback box.
        if (!outline_) {
            context.fillRect(bounds(), fill_);
            return;
        }
        // Half a unit inside the bounds, because a stroke is centred on its path: a line one unit
        // wide then stays within the view instead of losing its outer half.
        auto path = platform::BezierPath::roundedRect(bounds().inset(0.5, 0.5), 5, 5);
        context.setFillColor(fill_);
        context.fillPath(path);
        // Stroked after the fill, which would otherwise cover the inner half of the outline.
        context.setStrokeColor(*outline_);
        context.strokePath(path);
    }

private:
    Color fill_;
    std::optional<Color> outline_;
};

// The DVD button keeps its target alive; this keeps only a weak hold on the controller, which
// owns the button.
struct DVDButtonRelay {
    std::weak_ptr<NXAppController> controller;
    void loadDVD(platform::Control* sender) {
        // A click that arrives after the controller is gone does nothing.
        if (auto c = controller.lock()) c->loadDVD(sender);
    }
};

// Tells whether the text can be set in the box without breaking a word. Words are split at blanks,
// so a text written without blanks, as is usual in Japanese, counts as one word and has to fit on
// a single line.
bool textFits(const std::string& text, const Font& font, platform::Size box) {
    std::istringstream words(text);
    for (std::string word; words >> word;)
        if (font.widthOfString(word) > box.width) return false;
    const platform::AttributedString measured(text, platform::TextAttributes(font));
    // The half unit of slack keeps a small rounding difference in the measured height from
    // rejecting a size that fits.
    return measured.boundingSizeForWidth(box.width).height <= box.height + 0.5;
}

// Gives the label its text in the largest font, from `largest` down to `smallest`, at which every
// word fits on a line and the lines fit the frame; below that the text wraps wherever it must.
void fitLabelText(TextField& label, const std::string& text, Font largest, double smallest) {
    label.setStringValue(text);
    label.setLineBreakMode(platform::LineBreakMode::WordWrap);
    // Read from the label's current frame, so the frame has to be set before the call. A toolbar
    // caption of 80 x 28 leaves 76 x 26 for its text.
    const platform::Size box = label.bounds().inset(kLabelInsetX, kLabelInsetY).size;
    // The smallest size is not tested here. For a caption, from 11 down to 8.5, the sizes tried
    // are 11, 10.5, 10, 9.5 and 9.
    for (double size = largest.pointSize(); size > smallest; size -= 0.5) {
        if (textFits(text, largest.withSize(size), box)) {
            label.setFont(largest.withSize(size));
            return;
        }
    }
    // Reached when no tested size fits, and also when the largest size is not above the smallest.
    // The text is set at the smallest size whether it fits or not.
    label.setFont(largest.withSize(smallest));
}

std::shared_ptr<TextField> makeLabel(const Rect& frame, const std::string& text, unsigned mask,
                                     platform::TextAlignment alignment = platform::TextAlignment::Left) {
    auto label = TextField::labelWithString(text);
    label->setFrame(frame);
    label->setAlignment(alignment);
    label->setAutoresizingMask(mask);
    return label;
}

// A label as wide as its text, with its left edge at x and its middle at midY.
std::shared_ptr<TextField> makeFittedLabel(double x, double midY, const std::string& text, unsigned mask) {
    // The empty frame is only a start: sizeToFit supplies the width and height, and the place is
    // worked out from them.
    auto label = makeLabel(Rect(), text, mask);
    label->sizeToFit();
    const platform::Size size = label->frame().size;
    // Rounded so that the label starts on a whole unit: a height of 17 around the middle 197 gives
    // 188.5, which becomes 189.
    label->setFrame(Rect(x, std::round(midY - size.height / 2), size.width, size.height));
    return label;
}

void setButtonImages(DNButton& button, const std::string& normal, const std::string& pressed) {
    button.setImagePosition(platform::ImagePosition::ImageOnly);
    button.setBordered(false);
    // The ending is added here, so callers pass bare names. The toolbar's "camera" arrives as
    // "camera_nor" and "camera_down" and loads "camera_nor.png" and "camera_down.png".
    button.setNormalImage(controls::bundleImageNamed(normal + ".png"));
    button.setAlternateImage(controls::bundleImageNamed(pressed + ".png"));
}

// A shortcut written as a key alone, such as {"o"}, means Command with that key. A key that works
// by itself has to state modifiers of 0.
struct Shortcut {
    std::string key;
    std::uint32_t modifiers = platform::CommandKeyMask;
};

// Counts from 1, so functionKey(2) is F1 + 1, the code point of F2. It relies on the function keys
// having consecutive code points.
Shortcut functionKey(int number) {
    return {platform::utf8FromCodePoint(platform::FunctionKey::F1 + number - 1), 0};
}

// Builds the views and menus and fills in the outlets of the delegate and the controller on the
// way. An instance lives only as long as its build() call, so the closures that outlast it hold
// shared or weak pointers and must not capture the builder itself.
class MainWindowBuilder {
public:
    MainWindowBuilder(KeloVideoZadodededAppDelegate& delegate, ControllerPtr controller)
        : delegate_(delegate), c_(*controller), self_(std::move(controller)) {}

    void build() {
        auto window = std::make_shared<DNWindow>(Rect(0, 0, kContentWidth, kContentHeight));
        window->setTitle(DNAppName());
        window->setMinSize({kMinContentWidth, kMinContentHeight});
        // The controller and the delegate both get the window, so it outlives the local pointer
        // once build() returns.
        c_.mainWindow = window;
        delegate_.window = window;
        View& content = *window->contentView();
        buildToolbar(content);
        buildMediaList(content);
        buildRightColumn(content);
        buildBottomRow(content);
        buildMenuBar();
        window->setShowsMainMenu(true);
        window->center();
    }

private:
    template <class Action>
    void wire(platform::Control& control, Action action) {
        control.setTarget(self_, action);
    }

    // Lays out one toolbar slot and returns the button. The caller makes the button, so a subclass
    // can be passed in. The icon sits in the middle of the slot, (80 - 48) / 2 = 16 from its left
    // edge, at y = 86 - 6 - 48 = 32, and the caption takes y 3 to 31 below it.
    std::shared_ptr<DNButton> addToolButton(View& toolbar, std::shared_ptr<DNButton> button, double slotX,
                                            const std::string& image, const std::string& caption,
                                            const std::string& toolTip, unsigned mask) {
        const double iconY = kToolbarHeight - 6 - kToolIconSize;
        button->setFrame(
            Rect(slotX + (kToolSlotWidth - kToolIconSize) / 2, iconY, kToolIconSize, kToolIconSize));
        button->setupTrackArea();
        setButtonImages(*button, image + "_nor", image + "_down");
        button->setToolTip(platform::localizedString(toolTip));
        // The button and its caption share one mask, so they move together when the window is
        // resized.
        button->setAutoresizingMask(mask);
        toolbar.addSubview(button);
        auto label = makeLabel(Rect(slotX, iconY - 1 - kCaptionHeight, kToolSlotWidth, kCaptionHeight), "",
                               mask, platform::TextAlignment::Center);
        // The label is made empty and gets its text here, once its frame is known, because the
        // font size depends on that frame.
        fitLabelText(*label, platform::localizedString(caption), Font::systemFont(11), 8.5);
        label->setTextColor(Color::white(0.2));
        toolbar.addSubview(label);
        return button;
    }

    void buildToolbar(View& content) {
        auto toolbar =
            std::make_shared<View>(Rect(0, kContentHeight - kToolbarHeight, kContentWidth, kToolbarHeight));
        toolbar->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewMinYMargin);
        content.addSubview(toolbar);
        // Added before the buttons, so it is drawn behind them. Both of its sizes follow the
        // toolbar, which stretches the picture across a wider window.
        auto background = std::make_shared<platform::ImageView>(toolbar->bounds());
        background->setImage(controls::bundleImageNamed("toolbar_background.png"));
        background->setImageScaling(platform::ImageScaling::AxesIndependently);
        background->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
        toolbar->addSubview(background);

        const unsigned left = platform::ViewMaxXMargin;
        double x = kMargin;
        // Returns the current slot's left edge and moves x on by one slot: 8, 88, 168 and so on.
        // Each addToolButton call uses it once, so the order in which C++ evaluates the arguments
        // does not matter.
        auto next = [&x] { return std::exchange(x, x + kToolSlotWidth); };
        c_.videoLoadButton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "load_video_clip",
                                           "Add Video", "Add video files to the list", left);
        wire(*c_.videoLoadButton, &NXAppController::loadVideos);
        c_.photoLoadButton =
            addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "load_photo_folder", "Add Photos",
                          "Add folders of photos as slideshows", left);
        wire(*c_.photoLoadButton, &NXAppController::loadPhotos);
        // Stored before the call because addToolButton returns a plain DNButton pointer, which
        // could not be assigned back to this outlet.
        c_.DVDLoadButton = std::make_shared<DNMenuButton>();
        addToolButton(*toolbar, c_.DVDLoadButton, next(), "load_dvd", "Add DVD",
                      "Add a DVD; hold the button down to choose a disc, a folder or an image", left);
        // The relay has no other owner than the button once this statement ends.
        c_.DVDLoadButton->setTarget(std::make_shared<DVDButtonRelay>(DVDButtonRelay{self_}),
                                    &DVDButtonRelay::loadDVD);
        c_.youtubeDownloadButton =
            addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "you_tube_download", "Download",
                          "Download online videos", left);
        wire(*c_.youtubeDownloadButton, &NXAppController::youtubeDownloader);
        c_.cameraButton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "camera", "Camera",
                                        "Record from a camera", left);
        wire(*c_.cameraButton, &NXAppController::cameraRecord);
        c_.recordBUtton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "record_desktop",
                                        "Record Screen", "Record the screen or a part of it", left);
        wire(*c_.recordBUtton, &NXAppController::screenRecord);

        const unsigned right = platform::ViewMinXMargin;
        // next() refers to x, so resetting it here starts the right group at 980 - 8 - 320 = 652.
        // Its four slots end at 972, one margin from the edge, and the mask keeps that distance
        // when the width changes.
        x = kContentWidth - kMargin - 4 * kToolSlotWidth;
        c_.clearAllButton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "yt_clear_all",
                                          "Clear All", "Remove every item from the list", right);
        wire(*c_.clearAllButton, &NXAppController::clearAll);
        c_.settingButton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "setting",
                                         "Settings", "Change the preferences", right);
        wire(*c_.settingButton, &NXAppController::setting);
        c_.checkNewButton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "check_new_version",
                                          "Updates", "Check for a newer version", right);
        wire(*c_.checkNewButton, &NXAppController::checkNewVersion);
        // The About sheet holds the home page and the support contact.
        c_.cudaButton = addToolButton(*toolbar, std::make_shared<DNButton>(), next(), "main_contact",
                                      "Contact", "Contact us and see the version", right);
        wire(*c_.cudaButton, &NXAppController::onAbout);
    }

    // The list lays its drop area and empty-list prompt over itself in its superview, sized in
    // proportion to that superview; a holder of exactly the list's frame keeps them on the list.
    void buildMediaList(View& content) {
        // At the initial size the holder runs from y 74 to 570, which leaves 4 free towards the
        // toolbar and the bottom row. It is 980 - 350 - 16 + 4 = 618 wide and so ends at 626, 4
        // before the column at 630.
        const double top = kContentHeight - kToolbarHeight - 4;
        const double bottom = kBottomRowHeight + 4;
        const unsigned grows = platform::ViewWidthSizable | platform::ViewHeightSizable;
        auto holder = std::make_shared<View>(
            Rect(kMargin, bottom, kContentWidth - kColumnWidth - 2 * kMargin + 4, top - bottom));
        holder->setAutoresizingMask(grows);
        content.addSubview(holder);
        c_.tableView = std::make_shared<NXMediaTableView>(holder->bounds());
        c_.tableView->setAutoresizingMask(grows);
        c_.tableView->setDelegate(self_);
        holder->addSubview(c_.tableView);
    }

    // The column keeps its width and hangs from the toolbar; at the smallest window its options
    // still clear the bottom row.
    void buildRightColumn(View& content) {
        // 660 - 86 - 70 = 504 at the initial size and 424 at a content height of 580. The parts
        // keep their distance from the top edge, so they all move down by 80: the merge switch
        // goes from y 96 to 16, still inside the column.
        const double height = kContentHeight - kToolbarHeight - kBottomRowHeight;
        auto column = std::make_shared<View>(
            Rect(kContentWidth - kColumnWidth, kBottomRowHeight, kColumnWidth, height));
        column->setAutoresizingMask(platform::ViewMinXMargin | platform::ViewHeightSizable);
        content.addSubview(column);
        const unsigned top = platform::ViewMinYMargin;

        const double frameX = kColumnWidth - kMargin - kPreviewFrameWidth;
        const double frameY = height - 6 - kPreviewFrameHeight;
        auto previewFrame = std::make_shared<platform::ImageView>(
            Rect(frameX, frameY, kPreviewFrameWidth, kPreviewFrameHeight));
        previewFrame->setImage(controls::bundleImageNamed("preview_background.png"));
        previewFrame->setImageScaling(platform::ImageScaling::AxesIndependently);
        previewFrame->setAutoresizingMask(top);
        column->addSubview(previewFrame);
        c_.subWindowTrackView = std::make_shared<platform::ImageView>(
            Rect(frameX + kPreviewInset, frameY + kPreviewInset, 320, 180));
        // The picture is scaled as a whole, so a video of another shape than 320 x 180 is not
        // stretched.
        c_.subWindowTrackView->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
        c_.subWindowTrackView->setAutoresizingMask(top);
        column->addSubview(c_.subWindowTrackView);

        const double boxY = frameY - 4 - kBoxHeight;
        // The box is 4 wider than the preview frame, so centring it puts it 2 further left, at x
        // 4. It takes y 218 to 298 of the column, with a gap of 4 below the frame.
        buildPlaybackBox(*column,
                         Rect(frameX + (kPreviewFrameWidth - kBoxWidth) / 2, boxY, kBoxWidth, kBoxHeight));
        buildOptions(*column, frameX, boxY - 8);
    }

    // Free for the controller's sliders: the position at (65, 55, 183, 10), the volume at
    // (252, 20, 76, 10).
    void buildPlaybackBox(View& column, const Rect& frame) {
        auto box = std::make_shared<FilledView>(frame, Color::white(0.97), Color::white(0.74));
        box->setAutoresizingMask(platform::ViewMinYMargin);
        column.addSubview(box);
        c_.rightAreaBox = box;

        // Makes one button of the row and wires it to its action. The x values passed below leave
        // 6 between the buttons of a pair and 18 between the groups: 10 and 40, then 82 and 112,
        // then 154.
        auto previewButton = [&](double x, const std::string& normal, const std::string& pressed,
                                 const std::string& toolTip, ControlAction action) {
            auto button = std::make_shared<DNButton>(Rect(x, 14, 24, 24));
            setButtonImages(*button, normal, pressed);
            button->setToolTip(platform::localizedString(toolTip));
            wire(*button, action);
            box->addSubview(button);
            return button;
        };
        c_.playAndStop = previewButton(10, "right_playback", "right_playback_down",
                                       "Play or stop the preview", &NXAppController::playbackSelected);
        c_.pauseAndGoon = previewButton(40, "right_pause", "right_pause_down",
                                        "Pause or continue the preview", &NXAppController::pausePlayback);
        c_.capureSnap = previewButton(82, "right_snapshot_nor", "right_snapshot_down",
                                      "Save a picture of the preview", &NXAppController::getSnapshot);
        c_.openFile =
            previewButton(112, "right_open_video_nor", "right_open_video_down",
                          "Show the pictures saved from the preview", &NXAppController::openSelectedFile);
        c_.fullScreen = previewButton(154, "right_fullscreen", "right_fullscreen_down",
                                      "Play the preview full screen", &NXAppController::makeFullScreen);
        // Live only while the preview plays: with no player they have nothing to act on.
        for (const auto& button : {c_.capureSnap, c_.openFile, c_.fullScreen}) button->setEnabled(false);

        const Font digits("monospace", 10);
        // The two times stand on either side of the position slider: this one ends at 63, the
        // slider covers 65 to 248, and the other starts at 250. Their middle, 51 + 9 = 60, is also
        // the slider's. The mask is 0 because the box never changes its size.
        c_.playedDuration = makeLabel(Rect(2, 51, 61, 18), "00:00:00", 0, platform::TextAlignment::Right);
        c_.leftDuration = makeLabel(Rect(250, 51, 84, 18), "00:00:00", 0);
        for (const auto& time : {c_.playedDuration, c_.leftDuration}) {
            time->setFont(digits);
            time->setTextColor(Color::white(0.3));
            box->addSubview(time);
        }
        // Ends at 246, just before the volume slider at 252, and shares its middle at y 25.
        auto volume = std::make_shared<platform::ImageView>(Rect(230, 17, 16, 16));
        volume->setImage(controls::bundleImageNamed("audio_icon.png"));
        volume->setToolTip(platform::localizedString("Volume"));
        box->addSubview(volume);
    }

    // Ties a check box to a controller value in both directions. The binding sets the box when the
    // value under the key changes, and a click writes the box's state back under the same key. A
    // wrong key would break both, so it has to match the controller's name for the value.
    std::shared_ptr<DNCheckBox> addFacadeCheckBox(View& column, const Rect& frame, const std::string& title,
                                                  const std::string& key) {
        auto box = std::make_shared<DNCheckBox>(frame);
        box->setTitle(platform::localizedString(title));
        box->setAutoresizingMask(platform::ViewMinYMargin);
        column.addSubview(box);
        // The controller keeps the binding, and the binding's closure keeps the box.
        c_.windowBindings.push_back(
            std::make_shared<platform::Binding>(c_, key, [box](const platform::Value& v) {
                box->setState(v.toBool() ? platform::OnState : platform::OffState);
            }));
        // The controller holds the bindings, which hold the box. A strong pointer to the
        // controller in the box's action would close that circle and keep them all alive.
        std::weak_ptr<NXAppController> weak = self_;
        box->setAction(self_, [weak, key](platform::Control* sender) {
            if (auto c = weak.lock())
                c->setValueForKey(platform::Value(sender->state() == platform::OnState), key);
        });
        return box;
    }

    // Fills the column downwards from `top`, lowering y for each row. With top at 210 the cores
    // row stands at y 184, the engine box at 156, the next two boxes at 130 and the merge switch
    // at 96.
    void buildOptions(View& column, double x, double top) {
        const unsigned mask = platform::ViewMinYMargin;
        const double rowWidth = kPreviewFrameWidth;
        double y = top - 26;
        // 13 is half the height of the 26 high combo box, so label and box share one middle line.
        auto coresLabel = makeFittedLabel(x, y + 13, platform::localizedString("CPU cores:"), mask);
        column.addSubview(coresLabel);
        // Placed after the label's measured end, since that width changes with the language.
        c_.CPUCores = std::make_shared<platform::ComboBox>(Rect(coresLabel->frame().maxX() + 6, y, 70, 26));
        c_.CPUCores->setEditable(false);
        c_.CPUCores->setAutoresizingMask(mask);
        std::vector<std::string> counts;
        for (std::int32_t n : c_.cpuCoresContents()) counts.push_back(std::to_string(n));
        // The list is filled before the binding is made, because the binding looks a value up
        // among these items.
        c_.CPUCores->setItems(counts);
        column.addSubview(c_.CPUCores);
        auto cores = c_.CPUCores;
        c_.windowBindings.push_back(
            std::make_shared<platform::Binding>(c_, "cpuCore", [cores](const platform::Value& v) {
                // The number is looked up by its text, so it has to be written just as the items
                // are, with std::to_string.
                cores->selectItemAtIndex(cores->indexOfItem(std::to_string(v.toInteger())));
            }));
        std::weak_ptr<NXAppController> weak = self_;
        c_.CPUCores->setAction(self_, [weak](platform::Control* sender) {
            // atoi gives 0 for an empty or non-numeric text, and the test below then leaves the
            // controller's value as it was.
            const int chosen = std::atoi(sender->stringValue().c_str());
            if (auto c = weak.lock(); c && chosen > 0) c->setValueForKey(platform::Value(chosen), "cpuCore");
        });

        y -= 28;
        addFacadeCheckBox(column, Rect(x, y, rowWidth, 22), "High quality engine", "useHighQualityEngine");
        y -= 26;
        // Two halves of the 336 wide row: this box is 164 wide and the next starts at 168, which
        // leaves 4 between them.
        addFacadeCheckBox(column, Rect(x, y, rowWidth / 2 - 4, 22), "Deinterlace", "deinterlacing");
        addFacadeCheckBox(column, Rect(x + rowWidth / 2, y, rowWidth / 2, 22), "Safe mode", "safeMode");

        y -= 34;
        // Ends at the row's right edge. The label beside it is 72 narrower than the row: 64 for
        // the switch and 8 of space.
        c_.mergeAllButton = std::make_shared<NXOnOffSwitchControl>(Rect(x + rowWidth - 64, y, 64, 24));
        c_.mergeAllButton->setAutoresizingMask(mask);
        wire(*c_.mergeAllButton, &NXAppController::mergerExistNodeAction);
        column.addSubview(c_.mergeAllButton);
        // A provisional frame, 32 high, that gives fitLabelText the room to choose a font for. The
        // final frame is set below, once the text's real height is known.
        auto mergeLabel = makeLabel(Rect(x, y - 4, rowWidth - 72, 32), "", mask);
        fitLabelText(*mergeLabel, platform::localizedString("Merge all into one file"), Font::systemFont(13),
                     10);
        // Its one or two lines centred on the switch.
        const platform::AttributedString merge(mergeLabel->stringValue(),
                                               platform::TextAttributes(mergeLabel->font()));
        // Rounded up, because a height cut to a fraction less would clip the last line. The insets
        // removed for measuring are added back.
        const double textHeight =
            std::ceil(merge.boundingSizeForWidth(rowWidth - 72 - 2 * kLabelInsetX).height) + 2 * kLabelInsetY;
        // y + 12 is the middle of the 24 high switch. With y at 96, a text 16 high gives a frame
        // of 18 that starts at 108 - 9 = 99.
        mergeLabel->setFrame(Rect(x, std::round(y + 12 - textHeight / 2), rowWidth - 72, textHeight));
        column.addSubview(mergeLabel);
    }

    // Works inwards from the right edge, because the buttons' widths depend on their translated
    // titles. The folder field comes last and takes the width that is left.
    void buildBottomRow(View& content) {
        auto separator =
            std::make_shared<FilledView>(Rect(0, kBottomRowHeight - 1, kContentWidth, 1), Color::white(0.78));
        separator->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewMaxYMargin);
        content.addSubview(separator);
        const unsigned stayRight = platform::ViewMinXMargin | platform::ViewMaxYMargin;
        const double mid = kBottomRowHeight / 2;

        // From the right: the run button with its caption, then Open, then Browse.
        const double captionWidth = 100;
        auto caption = makeLabel(Rect(kContentWidth - kMargin - captionWidth, mid - 12, captionWidth, 24), "",
                                 stayRight);
        fitLabelText(*caption, platform::localizedString("Convert"), Font::boldSystemFont(15), 10);
        caption->setTextColor(Color::hex(0x2f65c2));
        content.addSubview(caption);
        // Stands 2 to the left of the caption: the caption starts at 980 - 8 - 100 = 872, so the
        // button covers 806 to 870.
        c_.right_run_btn =
            std::make_shared<DNButton>(Rect(caption->frame().minX() - 64 - 2, mid - 32, 64, 64));
        c_.right_run_btn->setupTrackArea();
        setButtonImages(*c_.right_run_btn, "right_run_nor", "right_run_down");
        c_.right_run_btn->setToolTip(platform::localizedString("Convert every item of the list"));
        c_.right_run_btn->setAutoresizingMask(stayRight);
        wire(*c_.right_run_btn, &NXAppController::onStartConvertClick);
        content.addSubview(c_.right_run_btn);

        // The right edge for the next push button, first 806 - 16 = 790. Each button added moves
        // it to the left.
        double x = c_.right_run_btn->frame().minX() - 16;
        // Places a button so that it ends at x, then leaves x 6 before its left edge. With two
        // buttons of the least width, Open covers 710 to 790 and Browse 624 to 704, and x ends at
        // 618.
        auto addPushButton = [&](const std::string& title, ControlAction action) {
            auto button = std::make_shared<platform::Button>();
            button->setTitle(platform::localizedString(title));
            button->sizeToFit();
            // A short title still gets a button 80 wide, and a longer one gets the width its text
            // needs.
            const double width = std::max(80.0, button->frame().width());
            x -= width;
            button->setFrame(Rect(x, mid - 14, width, 28));
            button->setAutoresizingMask(stayRight);
            wire(*button, action);
            content.addSubview(button);
            x -= 6;
            return button;
        };
        addPushButton("Open", &NXAppController::openOutputFolder)
            ->setToolTip(platform::localizedString("Open the output folder"));
        addPushButton("Browse…", &NXAppController::browseToSelectOutputFolder)
            ->setToolTip(platform::localizedString("Choose the folder for the converted files"));

        auto label = makeFittedLabel(kMargin + 8, mid, platform::localizedString("Output folder:"),
                                     platform::ViewMaxXMargin | platform::ViewMaxYMargin);
        content.addSubview(label);
        // Runs from 6 after the label to 2 before x. The field alone grows with the window's
        // width, so the label stays at the left and the buttons at the right.
        const double fieldX = label->frame().maxX() + 6;
        c_.outputFolderField = TextField::textFieldWithString("");
        c_.outputFolderField->setFrame(Rect(fieldX, mid - 12, x - 2 - fieldX, 24));
        // The path can be selected and copied but not typed; the Browse button is the way to
        // change it here.
        c_.outputFolderField->setEditable(false);
        c_.outputFolderField->setSelectable(true);
        // Shortens a long path in its middle, so the start and the folder's own name stay
        // readable.
        c_.outputFolderField->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
        c_.outputFolderField->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewMaxYMargin);
        content.addSubview(c_.outputFolderField);
    }

    // --- the menu bar

    static std::function<void(NXAppController&, MenuItem*)> runner(ControlAction action) {
        // The three overloads turn the controller's kinds of action into one callable form, chosen
        // by the member function's type. A button action run from a menu gets a null sender, so an
        // action used in both places must not count on one.
        return [action](NXAppController& c, MenuItem*) { (c.*action)(nullptr); };
    }
    static std::function<void(NXAppController&, MenuItem*)> runner(ItemAction action) {
        // Only this form passes the menu item on to the action.
        return [action](NXAppController& c, MenuItem* item) { (c.*action)(item); };
    }
    static std::function<void(NXAppController&, MenuItem*)> runner(PlainAction action) {
        return [action](NXAppController& c, MenuItem*) { (c.*action)(); };
    }

    // The title is the English key of the text table and is translated here, so callers pass it
    // untranslated. An item given no shortcut gets an empty key.
    static std::shared_ptr<MenuItem> addItem(Menu& menu, const std::string& title,
                                             const Shortcut& shortcut = {}) {
        auto item = menu.addItemWithTitle(platform::localizedString(title), shortcut.key);
        item->setKeyEquivalentModifierMask(shortcut.modifiers);
        return item;
    }

    // An item running a controller action, listed under the action's name for enabling.
    template <class Action>
    std::shared_ptr<MenuItem> addActionItem(Menu& menu, const std::string& title, const std::string& name,
                                            Action action, const Shortcut& shortcut = {}) {
        auto item = addItem(menu, title, shortcut);
        std::weak_ptr<NXAppController> weak = self_;
        // The item refers to the controller weakly, so choosing it after the controller is gone
        // does nothing.
        item->setAction(self_, [weak, run = runner(action)](MenuItem* sender) {
            if (auto c = weak.lock()) run(*c, sender);
        });
        // Quit and Help are made with addItem and so are not in this list; they go to the delegate
        // and do not depend on the controller.
        c_.actionMenuItems.emplace_back(name, item);
        return item;
    }

    static std::shared_ptr<Menu> addSubmenu(Menu& parent, const std::string& title) {
        auto submenu = std::make_shared<Menu>(platform::localizedString(title));
        // Takes the title from the new menu, where it is already translated; looking it up again
        // would use a translation as the key.
        parent.addItemWithTitle(submenu->title())->setSubmenu(submenu);
        return submenu;
    }

    void buildMenuBar() {
        auto bar = std::make_shared<Menu>();
        // Throws when the delegate is not owned by a shared_ptr, so it must be made as one before
        // the interface file is loaded.
        auto delegate = delegate_.shared_from_this();
        // Modifiers of 0 make the key work alone. Clear All below uses the same key with Command
        // and Shift, which keeps the two apart.
        const Shortcut deleteKey{platform::utf8FromCodePoint(platform::FunctionKey::Delete), 0};

        auto file = addSubmenu(*bar, "File");
        addActionItem(*file, "Add Video Files…", "loadVideos", &NXAppController::loadVideos, {"o"});
        addActionItem(*file, "Add Photo Folders…", "loadPhotos", &NXAppController::loadPhotos,
                      {"o", platform::CommandKeyMask | platform::ShiftKeyMask});
        // Items appear in the order of these calls, so the submenu stands where it is made,
        // between the photo and download items.
        auto dvd = addSubmenu(*file, "Add DVD");
        addActionItem(*dvd, "DVD Disc", "dvdLoad_Disc", &NXAppController::dvdLoad_Disc);
        addActionItem(*dvd, "DVD Path", "dvdLoad_Path", &NXAppController::dvdLoad_Path);
        addActionItem(*dvd, "ISO", "dvdLoad_ISO", &NXAppController::dvdLoad_ISO);
        addActionItem(*file, "Download Online Videos…", "youtubeDownloader", &NXAppController::youtubeDownloader);
        file->addItem(MenuItem::separatorItem());
        addActionItem(*file, "Choose Output Folder…", "browseToSelectOutputFolder",
                      &NXAppController::browseToSelectOutputFolder);
        addActionItem(*file, "Open Output Folder", "openOutputFolder", &NXAppController::openOutputFolder);
        file->addItem(MenuItem::separatorItem());
        addActionItem(*file, "Convert", "onStartConvertClick", &NXAppController::onStartConvertClick, {"\r"});
        file->addItem(MenuItem::separatorItem());
        // The title is provisional: resetMenuBarItemCurrentName finds the item through this outlet
        // and puts the application's name in it.
        delegate_.quiteMainMenuBarItem = addItem(*file, "Quit", {"q"});
        delegate_.quiteMainMenuBarItem->setTarget(delegate, &KeloVideoZadodededAppDelegate::terminate);

        auto edit = addSubmenu(*bar, "Edit");
        addActionItem(*edit, "Merge Selected", "mergerSelected", &NXAppController::mergerSelected, {"m"});
        addActionItem(*edit, "Rename", "renameSelected", &NXAppController::renameSelected, functionKey(2));
        addActionItem(*edit, "Edit…", "editSelected", &NXAppController::editSelected, {"e"});
        addActionItem(*edit, "Information", "infoOfSelected", &NXAppController::infoOfSelected, {"i"});
        edit->addItem(MenuItem::separatorItem());
        addActionItem(*edit, "Remove", "removeSelected", &NXAppController::removeSelected, deleteKey);
        addActionItem(*edit, "Clear All", "clearAll", &NXAppController::clearAll,
                      {deleteKey.key, platform::CommandKeyMask | platform::ShiftKeyMask});
        edit->addItem(MenuItem::separatorItem());
        addActionItem(*edit, "Preferences…", "setting", &NXAppController::setting, {","});

        auto help = addSubmenu(*bar, "Help");
        // This outlet also decides where the Language item goes: resetMenuBarItemCurrentName adds
        // it to the menu that holds this item.
        delegate_.helpMainMenuBarItem = addItem(*help, "Help", functionKey(1));
        delegate_.helpMainMenuBarItem->setTarget(delegate, &KeloVideoZadodededAppDelegate::openHelpDocument);
        addActionItem(*help, "Check for Updates…", "checkNewVersion", &NXAppController::checkNewVersion);
        help->addItem(MenuItem::separatorItem());
        // Both an outlet, for its title, and a controller action, listed under "onAbout".
        delegate_.aboutMainMenuBarItem = addActionItem(*help, "About", "onAbout", &NXAppController::onAbout);

        // Set after the menus are filled, so the application receives a complete bar.
        platform::Application::shared().setMainMenu(bar);
    }

    KeloVideoZadodededAppDelegate& delegate_;
    // Has to stay declared before self_: members are initialised in the order of their
    // declaration, and this reference reads the constructor's pointer that self_ then moves from.
    NXAppController& c_;
    ControllerPtr self_;
};

}  // namespace

void NXRegisterMainMenuNib() {
    // A second call keeps the first registration.
    if (platform::Nib::isRegistered("MainMenu")) return;
    // Only stores the builder. The controller, the window and the menus are made when "MainMenu"
    // is loaded with a delegate as its owner.
    platform::Nib::registerNibForOwner<KeloVideoZadodededAppDelegate>(
        "MainMenu", [](KeloVideoZadodededAppDelegate& delegate) {
            // The delegate owns the controller before the building starts, so it stays alive when
            // the builder and its own pointer go at the end of the next statement.
            delegate.appController = std::make_shared<NXAppController>();
            MainWindowBuilder(delegate, delegate.appController).build();
        });
}
