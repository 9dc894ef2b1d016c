/*
 * Draws one row of a profile list, with a title, a description, a summary line, an optional
 * recommendation mark and a three-step level slider. Subviews are built once, and the setters then
 * fill them and redo the layout that depends on their text. The mark goes beside the title if it
 * fits and otherwise takes its own line, which decides how much room the description gets.
 * Selection swaps the background and the text colours together. The DVD and music variants build
 * fewer subviews, so the shared code tolerates missing ones.
 */
#include "panels/NXProfilePreviewCell.h"

#include "panels/NXLabelFitting.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"

using namespace platform;

namespace {

const Color kSelectedBackground = Color::rgb(56 / 255.0, 117 / 255.0, 215 / 255.0);
// Green dark enough to read on white; on the selection's blue no green reads, so the mark turns
// white there like the rest of the cell's text.
const Color kRecommendColor = Color::rgb(0, 0.5, 0.2);

// Frames count upwards from the bottom edge, so the title spans 40 to 70. Its right end, 10 + 320
// = 330, is where the slider begins.
const Rect kTitleFrame(10, 40, 320, 30);
constexpr double kTitleFontSize = 14;
constexpr double kMarkFontSize = 10;
const Rect kRecommendFrame(10, 33, 320, 14);
const Rect kBottomLineFrame(10, 3, 320, 14);
const Rect kSliderFrame(330, 25, 100, 26);
constexpr double kSmallFontSize = 10;
// Starting at 10, the description ends at 320 and stays 10 points clear of the slider.
constexpr double kDescriptionWidth = 310;

}  // namespace

// For derived cells: a makeInit call in a base constructor would run the base version and build
// subviews they do not want. They use this constructor and call their own makeInit.
NXProfilePreviewCell::NXProfilePreviewCell(const Rect& frame, DeferredInit) : View(frame) {}

NXProfilePreviewCell::NXProfilePreviewCell(const Rect& frame) : View(frame) {
    makeInit();
}

void NXProfilePreviewCell::makeInit() {
    createProfileTitle();
    createDescribe();
    createOthers();
    createLevelSlider();
}

// Makes a read-only label without border or background and adds it to the cell. The colour follows
// the current selection, so a label created late still matches the others.
std::shared_ptr<TextField> NXProfilePreviewCell::makeLabel(const Rect& frame, double fontSize, bool bold) {
    auto label = std::make_shared<TextField>(frame);
    label->setEditable(false);
    label->setDrawsBackground(false);
    label->setBordered(false);
    label->setBezeled(false);
    label->setFont(bold ? Font::boldSystemFont(fontSize) : Font::systemFont(fontSize));
    label->setTextColor(selected_ ? Color::whiteColor() : Color::black());
    addSubview(label);
    return label;
}

void NXProfilePreviewCell::createProfileTitle() {
    if (!profileTitle_) profileTitle_ = makeLabel(kTitleFrame, kTitleFontSize, true);
}

void NXProfilePreviewCell::createDescribe() {
    if (!describe_) describe_ = makeLabel(Rect(10, 23, kDescriptionWidth, 14), kSmallFontSize);
}

void NXProfilePreviewCell::createOthers() {
    if (!otherInfo_) otherInfo_ = makeLabel(kBottomLineFrame, kSmallFontSize);
}

void NXProfilePreviewCell::createLevelSlider() {
    // A second call must not add another slider and four more labels.
    if (levelSilder_) return;
    levelSilder_ = std::make_shared<Slider>();
    // A range of 0 to 2 with three tick marks, and stops on marks only, leaves exactly the levels
    // 0, 1 and 2.
    levelSilder_->setMinValue(0);
    levelSilder_->setMaxValue(2);
    levelSilder_->setNumberOfTickMarks(3);
    levelSilder_->setAllowsTickMarkValuesOnly(true);
    levelSilder_->setAction(actionAnchor_, [this](Control* slider) { sliderTrackEvent(slider); });
    levelSilder_->sizeToFit();
    levelSilder_->setFrame(kSliderFrame);
    addSubview(levelSilder_);

    // The labels hug the slider's ends: left ones start at its left end, right ones end at its
    // right end, so translations grow inwards rather than off the cell.
    auto sliderLabel = [this](const std::string& text, double y, TextAlignment alignment) {
        auto label = makeLabel(Rect(0, y, 10, 20), 9);
        label->setStringValue(localizedString(text));
        label->setAlignment(alignment);
        // The width of 10 above is only a start. The text must be set before this measures it, and
        // the measured width is needed for right alignment: a label 24 wide goes to 430 - 24 =
        // 406.
        label->sizeToFit();
        const double x = alignment == TextAlignment::Right ? kSliderFrame.maxX() - label->frame().width()
                                                           : kSliderFrame.minX();
        label->setFrameOrigin({x, y});
        return label;
    };
    speed_label_left_ = sliderLabel("Fast", 5, TextAlignment::Left);
    speed_label_right_ = sliderLabel("Slow", 5, TextAlignment::Right);
    qualty_label_left_ = sliderLabel("LQ", 55, TextAlignment::Left);
    qualty_label_right_ = sliderLabel("HQ", 55, TextAlignment::Right);
}

void NXProfilePreviewCell::setProfileTitle(const std::string& text) {
    if (profileTitle_) profileTitle_->setStringValue(text);
    // The mark sits right after the title's text, so a new title moves it and may push it onto its
    // own line.
    placeMark();
}

void NXProfilePreviewCell::setDescribe(const std::string& text) {
    if (!describe_) return;
    describe_->setStringValue(text);
    // The length of the text decides between one line and two, so the frame is chosen again after
    // the text is set.
    placeDescription(markTakesALine());
}

void NXProfilePreviewCell::setBottomOtherInfomationText(const std::string& text) {
    if (!otherInfo_) return;
    otherInfo_->setStringValue(text);
    // Passes the full-size font rather than the label's current one, which an earlier long text
    // may have reduced.
    NXFitLabelFont(*otherInfo_, Font::systemFont(kSmallFontSize), kSummaryMinimumFontSize);
}

void NXProfilePreviewCell::setConvert_model(int level) {
    if (levelSilder_) levelSilder_->setIntValue(level);
    // The level is remembered even in cells without a slider.
    convert_model_ = level;
}

void NXProfilePreviewCell::placeDescription(bool markTakesALine) {
    if (!describe_) return;
    // Below a mark on its own line the description keeps to one line; otherwise a long one takes
    // a second line.
    const Font font = Font::systemFont(kSmallFontSize);
    // The comparison allows for the text inset on both sides. A text 400 points wide exceeds the
    // 310 point label, so without a mark line it wraps in the taller frame.
    const bool twoLines = !markTakesALine && font.widthOfString(describe_->stringValue()) >
                                                  kDescriptionWidth - 2 * TextField::TextInsetX;
    describe_->setLineBreakMode(twoLines ? LineBreakMode::WordWrap : LineBreakMode::TruncateTail);
    describe_->setFrame(markTakesALine ? Rect(10, 18, kDescriptionWidth, 14)
                        : twoLines     ? Rect(10, 17, kDescriptionWidth, 30)
                                       : Rect(10, 23, kDescriptionWidth, 14));
    NXFitLabelFont(*describe_, font, kSmallTextMinimumFontSize);
}

void NXProfilePreviewCell::setRecommend(bool recommended) {
    if (recommended && !recommand_label_) {
        recommand_label_ = makeLabel(kRecommendFrame, kMarkFontSize);
        recommand_label_->setStringValue(localizedString("➤ Recommended"));
        // makeLabel gives black or white text, so the mark gets its own green here when the cell
        // is not selected.
        applyTextColors();
    } else if (!recommended && recommand_label_) {
        recommand_label_->removeFromSuperview();
        recommand_label_ = nullptr;
    }
    // Runs after removal as well, since the description may now take the line the mark used.
    placeMark();
}

// Tries the mark beside the title and falls back to a line below. With a title text 200 wide, the
// mark starts at 210 plus the gap, and it fits if its right end is at most 330.
void NXProfilePreviewCell::placeMark() {
    // Cleared first, so a cell without a mark or title does not keep an old placement.
    markBesideTitle_ = false;
    if (recommand_label_ && profileTitle_) {
        recommand_label_->setFrame(kRecommendFrame);
        // Shrinks the mark to its text to learn its real width. The full frame is put back below
        // if the mark does not fit.
        recommand_label_->sizeToFit();
        const Size mark = recommand_label_->frame().size;
        const Font titleFont = profileTitle_->font();
        const double x = kTitleFrame.minX() + titleFont.widthOfString(profileTitle_->stringValue()) + kMarkGap;
        if (x + mark.width <= kTitleFrame.maxX()) {
            // On the title's baseline: both texts hang from the tops of their frames.
            const double markTop = kTitleFrame.maxY() - titleFont.ascender() +
                                   Font::systemFont(kMarkFontSize).ascender();
            // A frame's origin is its bottom edge, so the height is taken off the top. With
            // ascenders of 13 and 9, the top is 70 - 13 + 9 = 66.
            recommand_label_->setFrame(Rect(x, markTop - mark.height, mark.width, mark.height));
            markBesideTitle_ = true;
        } else {
            recommand_label_->setFrame(kRecommendFrame);
        }
    }
    placeDescription(markTakesALine());
}

void NXProfilePreviewCell::applyTextColors() {
    const Color text = selected_ ? Color::whiteColor() : Color::black();
    for (const auto& field : {profileTitle_, describe_, otherInfo_, speed_label_left_, speed_label_right_,
                              qualty_label_left_, qualty_label_right_}) {
        // Derived cells leave some of these labels out, so null ones are skipped.
        if (field) field->setTextColor(text);
    }
    if (recommand_label_) recommand_label_->setTextColor(selected_ ? Color::whiteColor() : kRecommendColor);
}

void NXProfilePreviewCell::setSelected(bool selected) {
    // An unchanged state returns early and saves a recolouring and a redraw.
    if (selected == selected_) return;
    selected_ = selected;
    applyTextColors();
    // The labels have their new colours, but the background is painted in drawRect and needs its
    // own redraw.
    setNeedsDisplay(true);
}

void NXProfilePreviewCell::sliderTrackEvent(Control* slider) {
    if (!selector_ || target_.expired()) return;
    // Stored before the callback, so the receiver can read the new level from the cell. If no
    // callback is set or its target is gone, the method has already returned and the stored level
    // stays as it was.
    convert_model_ = slider->intValue();
    selector_(this);
}

void NXProfilePreviewCell::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    if (selected_) {
        context.fillRect(dirtyRect, kSelectedBackground);
        // A selected cell is plain blue, without the grey lines at top and bottom.
        return;
    }
    context.fillRect(dirtyRect, Color::whiteColor());
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    context.saveGraphicsState();
    context.setStrokeColor(Color::lightGray());
    context.strokeLine({0, 0}, {width, 0}, 1);
    context.strokeLine({0, height}, {width, height}, 1);
    context.restoreGraphicsState();
}

NXDVDProfilePreviewCell::NXDVDProfilePreviewCell(const Rect& frame)
    : NXProfilePreviewCell(frame, DeferredInit{}) {
    makeInit();
}

// Builds neither summary line nor slider, so setBottomOtherInfomationText has no effect here and
// setConvert_model only remembers the level.
void NXDVDProfilePreviewCell::makeInit() {
    createProfileTitle();
    if (!describe_) {
        // Has a fixed height of 30 with word wrap, so this cell does not measure the text to
        // choose between one line and two.
        describe_ = makeLabel(Rect(10, 10, 400, 30), 10);
        describe_->setLineBreakMode(LineBreakMode::WordWrap);
    }
}

void NXDVDProfilePreviewCell::placeDescription(bool markTakesALine) {
    // Relies on makeInit having created the description. Only the position changes: at 2 the label
    // ends at 32, just below a mark on its own line.
    describe_->setFrameOrigin(markTakesALine ? Point{10, 2} : Point{10, 10});
}

NXMusicProfilePreviewCell::NXMusicProfilePreviewCell(const Rect& frame)
    : NXProfilePreviewCell(frame, DeferredInit{}) {
    makeInit();
}

// Leaves out the slider and its labels but keeps the standard description and summary line, so the
// base layout applies unchanged.
void NXMusicProfilePreviewCell::makeInit() {
    createProfileTitle();
    createDescribe();
    createOthers();
}
