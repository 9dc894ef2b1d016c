/*
 * Draws two overlapping image buttons as one control and passes their clicks to the host row. Each
 * look is composed from a frame picture and an icon: the resting look is the bare icon, while
 * hover and press put a frame behind it. A pressed button shows its own alternate image, so the
 * mouse-down handlers change only its neighbour. After the click the host is called first, and
 * then both buttons return to the hover look.
 */
#include "tableView/DNCellProfileImageView.h"

#include <array>
#include <tuple>
#include <utility>

#include "Utilities/Image/UtilitiesImage.h"
#include "controls/BundleImage.h"
#include "tableView/DNCellWidgetHost.h"

using namespace platform;

namespace {

constexpr int kHoverFrame = 1;
constexpr int kLeftPressedFrame = 2;
constexpr int kRightPressedFrame = 3;
constexpr double kLeftSide = 58;
constexpr double kRightWidth = 35;
// The right button covers this much of the left one's right edge.
constexpr double kOverlap = 13;

using FrameSet = std::array<Image, 3>;

FrameSet loadFrames(const char* side) {
    FrameSet frames;
    // States count from 1 and array slots from 0, so state 3 is kept in slot 2.
    for (int state = 1; state <= 3; ++state)
        frames[state - 1] =
            controls::bundleImageNamed(std::string(side) + "_frame_state" + std::to_string(state) + ".png");
    return frames;
}

const FrameSet& leftFrames() {
    static const FrameSet frames = loadFrames("left");
    return frames;
}

const FrameSet& rightFrames() {
    static const FrameSet frames = loadFrames("right");
    return frames;
}

// A state outside 1 to 3, such as 0 for rest, gives an empty image instead of reading past the
// array.
const Image& frameOf(const FrameSet& frames, int state) {
    static const Image none;
    return state >= 1 && state <= 3 ? frames[state - 1] : none;
}

// The pressed and the resting picture of the icon, or the default ones where either is missing: a
// profile from a newer catalogue or a user's own file may name an icon we do not ship.
std::pair<Image, Image> profileIcons(const std::optional<std::string>& iconName) {
    const std::string fallback = "icon_default";
    const std::string name = iconName.value_or(fallback);
    Image pressed = controls::bundleImageNamed(name + "_on.png");
    Image resting = controls::bundleImageNamed(name + "_nor.png");
    // Both pictures must load, or both are replaced; a button never mixes a profile's own picture
    // with a default one.
    if (pressed && resting) return {pressed, resting};
    return {controls::bundleImageNamed(fallback + "_on.png"),
            controls::bundleImageNamed(fallback + "_nor.png")};
}

std::shared_ptr<DNButton> makeButton(const Rect& frame) {
    auto button = std::make_shared<DNButton>(frame);
    button->setBordered(false);
    button->setImagePosition(ImagePosition::ImageOnly);
    return button;
}

}  // namespace

DNCellProfileImageView::DNCellProfileImageView(const Rect& frame) : View(frame) {
    (void)leftFrames();
    (void)rightFrames();
    // In the icon members state1 is the pressed picture ("_on") and state2 the resting one
    // ("_nor"). These numbers are unrelated to the frame states 1 to 3.
    std::tie(left_icon_state1, left_icon_state2) = profileIcons(std::nullopt);
    right_icon_state1 = controls::bundleImageNamed("setting_icon_on.png");
    right_icon_state2 = controls::bundleImageNamed("setting_icon_nor.png");

    // Targets that end with the view: the anchor goes when the view goes.
    const std::shared_ptr<DNCellProfileImageView> target(actionAnchor_, this);
    _setting1 = makeButton(Rect(1, 1, kLeftSide, kLeftSide));
    _setting1->setTarget(target, &DNCellProfileImageView::onSetting1Clicked);
    _setting1->setMouseDownAction(target, &DNCellProfileImageView::onSetting1MouseDown);
    _setting1->setImage(left_icon_state2);
    // The button shows its alternate image while it is held down, so the pressed look is composed
    // in advance and needs no handler.
    _setting1->setAlternateImage(framed(leftFrame(kLeftPressedFrame), left_icon_state1));
    addSubview(_setting1);

    // The left button spans x 1 to 59, so this one starts at 59 - 13 = 46 and ends at 81. It is
    // added second and therefore lies over the left one's edge.
    _setting2 = makeButton(Rect(_setting1->frame().maxX() - kOverlap, 1, kRightWidth, kLeftSide));
    _setting2->setTarget(target, &DNCellProfileImageView::onSetting2Clicked);
    _setting2->setMouseDownAction(target, &DNCellProfileImageView::onSetting2MouseDown);
    _setting2->setImage(right_icon_state2);
    _setting2->setAlternateImage(framed(rightFrame(kRightPressedFrame), right_icon_state1));
    addSubview(_setting2);
}

const Image& DNCellProfileImageView::leftFrame(int state) {
    return frameOf(leftFrames(), state);
}

const Image& DNCellProfileImageView::rightFrame(int state) {
    return frameOf(rightFrames(), state);
}

Image DNCellProfileImageView::framed(const Image& frame, const Image& icon) {
    // Without a composed picture the icon is shown unframed, so the button does not go blank.
    const auto composed = DNCompositeImageCentered(frame, icon);
    return composed ? Image(*composed) : icon;
}

// A frame state of 0 means rest. Both buttons are set together, which also clears a pressed frame
// left on either one. The alternate images are not touched.
void DNCellProfileImageView::showLook(int leftFrameState, int rightFrameState) {
    _setting1->setImage(leftFrameState ? framed(leftFrame(leftFrameState), left_icon_state2)
                                       : left_icon_state2);
    _setting2->setImage(rightFrameState ? framed(rightFrame(rightFrameState), right_icon_state2)
                                        : right_icon_state2);
}

void DNCellProfileImageView::updateDisplayImage(const std::optional<std::string>& iconName) {
    std::tie(left_icon_state1, left_icon_state2) = profileIcons(iconName);
    // A hover look showing now keeps the old icon until the pointer enters or leaves again.
    _setting1->setImage(left_icon_state2);
    // The alternate image has the old icon drawn into it, so it must be composed again whenever
    // the icon changes.
    _setting1->setAlternateImage(framed(leftFrame(kLeftPressedFrame), left_icon_state1));
}

void DNCellProfileImageView::hoverEntered() {
    showLook(kHoverFrame, kHoverFrame);
}

void DNCellProfileImageView::hoverExited() {
    showLook(0, 0);
}

void DNCellProfileImageView::onSetting1MouseDown(Control*) {
    // The right button takes its own picture for "left is pressed", so that the two frames match
    // as one shape.
    _setting2->setImage(framed(rightFrame(kLeftPressedFrame), right_icon_state2));
}

void DNCellProfileImageView::onSetting2MouseDown(Control*) {
    // The mirror case: the left button shows its frame for state 3 while the right one is held.
    _setting1->setImage(framed(leftFrame(kRightPressedFrame), left_icon_state2));
}

void DNCellProfileImageView::onSetting1Clicked(Control*) {
    const auto keepAlive = weak_from_this().lock();  // the row may take the view away
    // The cast gives null when the row is gone or is no DNCellWidgetHost; the click then only
    // changes the look.
    if (auto host = std::dynamic_pointer_cast<DNCellWidgetHost>(hostCell()))
        host->onChangeCurProfileSetting();
    // Replaces the pressed frame that the mouse-down handler put on the other button. This touches
    // members after the host call, which is why the view is kept alive above.
    showLook(kHoverFrame, kHoverFrame);
}

void DNCellProfileImageView::onSetting2Clicked(Control*) {
    const auto keepAlive = weak_from_this().lock();  // the row may take the view away
    if (auto host = std::dynamic_pointer_cast<DNCellWidgetHost>(hostCell())) host->onChangeProfileType();
    // Takes the left button from frame 3 back to the hover frame.
    showLook(kHoverFrame, kHoverFrame);
}
