// The watermark: switch, type, text, picture and transparency go into the node at once; the
// placement lives in the placement view (preview points, y up) until Done.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/DNVideoEditorGeometry.h"
#include "VideoEditor/NXEditMovieView.h"
#include "model/DNFileNode.h"
#include "model/DNVideoEditProtocol.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ColorChooserPresenter.h"
#include "platform/kit/FontChooserPresenter.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"
#include "Utilities/Utilities.h"

namespace {
constexpr int kWatermarkImage = 0;
constexpr int kWatermarkText = 1;
}  // namespace

// Compares the exact dynamic type, so a node of a class derived from DNFileNode is refused along
// with no node at all. The null test must come first, since typeid on a dereferenced null pointer
// throws.
bool DNVideoEditorController::canEnableWaterMark() const {
    return mediaNode_ && typeid(*mediaNode_) == typeid(DNFileNode);
}

bool DNVideoEditorController::enableWaterMark() const { return edit() && edit()->isEnableWatermark(); }

// Keeps three places in step: the placement view, the node and the tab's picture. Without an
// editable node none of them changes.
void DNVideoEditorController::setEnableWaterMark(bool enable) {
    if (!edit()) return;
    watermark->setHidden(!enable);
    edit()->setEnableWatermark(enable);
    setTabImageState(DNVideoEditorTabWatermark, enable);
}

// With no node the answer is 0, the picture type, so code that works only on text stops as well.
int DNVideoEditorController::watermarkTypeIndex() const { return edit() ? int(edit()->typeOfWatermark()) : 0; }

// The node keeps both the text and the picture path, while the view carries one at a time.
// Switching therefore clears the other kind in the view and reloads the wanted one from the node,
// so going back and forth loses neither.
void DNVideoEditorController::setWatermarkTypeIndex(int type) {
    DNVideoEditProtocol* target = edit();
    if (!target) return;
    // Anything but 0 becomes text, so a stored 5 is written back as 1.
    type = type == kWatermarkImage ? kWatermarkImage : kWatermarkText;
    target->setTypeOfWatermark(std::uint32_t(type));
    if (type == kWatermarkText) {
        watermark->setImage(platform::Image());
        const std::string text = target->textOfWatermark();
        if (!text.empty()) {
            if (auto colour = target->textWatermarkColor())
                watermark->setTextColor(platform::Color::rgb(colour->red, colour->green, colour->blue, colour->alpha));
            watermark->setText(text);
        } else {
            // Absent text, not an empty string: textWatermarkTyped takes absence as the sign that
            // the next text typed is the first one.
            watermark->setText(std::nullopt);
        }
    } else {
        watermark->setText(std::nullopt);
        const std::string path = target->imagePathOfWatermark();
        // A picture that has gone from the disk shows as an empty image, but its path stays in the
        // node.
        watermark->setImage(platform::FileManager::fileExists(path) ? platform::Image::fromFile(path)
                                                                     : platform::Image());
    }
    watermark->setNeedsDisplay(true);
    if (!refreshing_) refreshControls();
}

float DNVideoEditorController::wmTransparency() const { return edit() ? float(edit()->watermarkTransparency()) : 0; }

void DNVideoEditorController::setWmTransparency(float percent) {
    if (!edit()) return;
    // Clamped before the conversion to unsigned below, where a negative value would be undefined.
    // The view keeps the fraction and the node drops it: 33.7 is shown as 33.7 and stored as 33.
    percent = std::clamp(percent, 0.0f, 100.0f);
    watermark->setTransparency(percent);
    watermark->setNeedsDisplay(true);
    edit()->setWatermarkTransparency(std::uint32_t(percent));
}

// The placement view lies over the picture as the effect view shows it, edited: its selection's
// fractions of that picture are the watermark's fractions of the converted frame. The node keeps
// them as pixels of the source frame.
platform::Size DNVideoEditorController::watermarkPixelsPerPoint() const {
    // A 1920 by 1080 source under a 480 by 270 view gives 4 by 4. Cropped to half its width, with
    // the view at 240 by 270, it gives 8 by 4, so the two axes must be converted separately. A
    // view without area gives zero, which callers must test before dividing.
    const DNSize source = edit() ? edit()->resolutionOfSelectedVideoTrack() : DNSize{};
    const platform::Size frame = watermark->frame().size;
    if (frame.width <= 0 || frame.height <= 0) return {0, 0};
    return {source.width / frame.width, source.height / frame.height};
}

// Refits the placement view after a change of crop, turn or source size and carries the user's box
// along in proportion. It reads the crop selection and the effect view's rotation, so both must be
// up to date before the call.
void DNVideoEditorController::updateWatermarkFrame() {
    const platform::Size source = shownSourceSize();
    platform::Size picture = source;
    if (editorEnableCrop()) {
        const platform::Rect crop = selectionView->selectionAreaPercentage();
        if (crop.width() > 0 && crop.height() > 0) picture = {crop.width() * source.width, crop.height() * source.height};
    }
    // The swap follows the crop because the crop's fractions belong to the unturned picture. Turns
    // of 90 and 270 both leave 90 here, while 0 and 180 leave 0.
    if (effectView->rotationDegress() % 180 == 90) std::swap(picture.width, picture.height);
    const platform::Rect old = watermark->frame();
    const platform::Rect fit = DNVideoEditorAspectFit(picture, effectView->bounds().size);
    if (fit == old) return;
    // Read before the frame changes, so that the scaling starts from the box as it stood in the
    // old frame.
    const platform::Rect area = watermark->selectionArea();
    watermark->setFrame(fit);
    // The first fit has no old size to scale from, and dividing by it would fail. Later on, a view
    // going from 480 to 240 points wide moves a left edge at 100 to 50.
    if (old.width() > 0 && old.height() > 0) {
        const double sx = fit.width() / old.width(), sy = fit.height() / old.height();
        watermark->setSelectionArea(platform::Rect(area.origin.x * sx, area.origin.y * sy, area.width() * sx, area.height() * sy));
    }
    watermark->setNeedsDisplay(true);
}

float DNVideoEditorController::watermarkOriginLeft() const {
    return float(watermark->selectionArea().origin.x * watermarkPixelsPerPoint().width);
}
float DNVideoEditorController::watermarkWidth() const {
    return float(watermark->selectionArea().size.width * watermarkPixelsPerPoint().width);
}
float DNVideoEditorController::watermarkHeight() const {
    return float(watermark->selectionArea().size.height * watermarkPixelsPerPoint().height);
}
float DNVideoEditorController::watermarkOriginBottom() const {
    return float(watermark->selectionArea().origin.y * watermarkPixelsPerPoint().height);
}
// The view counts y upwards, so the distance from the top is what remains above the box. In a 270
// point high frame, a box at y 20 with height 50 leaves 200 points, or 800 pixels at 4 per point.
float DNVideoEditorController::watermarkOriginTop() const {
    const platform::Rect area = watermark->selectionArea();
    return float((watermark->frame().height() - (area.origin.y + area.size.height)) * watermarkPixelsPerPoint().height);
}

// The limits below each hold one thing still: the widest box keeps its left edge, while the
// greatest left and top keep the box's size.
float DNVideoEditorController::watermarkMaxWidth() const {
    return float((watermark->frame().width() - watermark->selectionArea().origin.x) * watermarkPixelsPerPoint().width);
}
float DNVideoEditorController::watermarkMaxLeft() const {
    return float((watermark->frame().width() - watermark->selectionArea().size.width) * watermarkPixelsPerPoint().width);
}
float DNVideoEditorController::watermarkMaxTop() const {
    return float((watermark->frame().height() - watermark->selectionArea().size.height) * watermarkPixelsPerPoint().height);
}
float DNVideoEditorController::watermarkMaxHeight() const {
    return float(DNVideoEditorMaxHeightPoints(watermark->selectionArea(), watermark->frame().height()) *
                 watermarkPixelsPerPoint().height);
}

// Common path of the four setters below: source pixels become view points on the member's own
// axis, so a left of 200 at 4 pixels per point is 50 points. Only the view changes here; the node
// gets the rectangle from saveMediaNodeInfomation.
void DNVideoEditorController::setWatermarkMember(int member, float pixels) {
    const platform::Size perPoint = watermarkPixelsPerPoint();
    // Stops a division by a zero scale, and keeps an infinite or undefined number out of the box.
    if (perPoint.width <= 0 || perPoint.height <= 0 || !std::isfinite(pixels)) return;
    const bool across = member == DNVideoEditorRectLeft || member == DNVideoEditorRectWidth;
    const double points = std::max(0.0, double(pixels) / (across ? perPoint.width : perPoint.height));
    watermark->setSelectionArea(DNVideoEditorRectWithMember(watermark->selectionArea(), DNVideoEditorRectMember(member),
                                                            points, watermark->frame().height()));
    watermark->setNeedsDisplay(true);
    if (!refreshing_) refreshControls();
}

void DNVideoEditorController::setWatermarkOriginLeft(float pixels) { setWatermarkMember(DNVideoEditorRectLeft, pixels); }
void DNVideoEditorController::setWatermarkOriginTop(float pixels) { setWatermarkMember(DNVideoEditorRectTop, pixels); }
void DNVideoEditorController::setWatermarkWidth(float pixels) { setWatermarkMember(DNVideoEditorRectWidth, pixels); }
void DNVideoEditorController::setWatermarkHeight(float pixels) { setWatermarkMember(DNVideoEditorRectHeight, pixels); }

void DNVideoEditorController::textWatermarkNewInput(platform::Control*) {
    // Ending the entry takes the same path as a keystroke, then forgets the remembered box, so
    // that later typing no longer resizes it.
    textWatermarkTyped();
    typedBox_.reset();
}

// The text reaches the placement as it is typed. The first text sizes the box to itself, and goes
// on doing so key by key while that typing lasts, unless the user moved or sized the box meanwhile.
void DNVideoEditorController::textWatermarkTyped() {
    if (!edit() || watermarkTypeIndex() != kWatermarkText) return;
    const std::string text = watermarkTextInput->stringValue();
    // Exact equality with the box left by the last keystroke means nobody has touched it since.
    // This must be worked out before setText below changes the view. Typing "A" remembers a box
    // and "AB" measures it anew; if the box is then dragged, "ABC" finds it different and leaves
    // its size alone.
    const bool sizedByTyping = watermark->text() && typedBox_ && *typedBox_ == watermark->selectionArea();
    const bool first = !watermark->text() || sizedByTyping;
    const std::optional<std::string> shown = text.empty() ? std::nullopt : std::optional<std::string>(text);
    watermark->setText(shown);
    if (sizedByTyping) watermark->calculateStringRect(shown);
    // Emptying the field forgets the box and leaves the view without text, so the next character
    // counts as first again.
    typedBox_ = first && shown ? std::optional<platform::Rect>(watermark->selectionArea()) : std::nullopt;
    watermark->setNeedsDisplay(true);
    watermarkTextInput->setToolTip(text);
    edit()->setTextOfWatermark(text);
    if (!refreshing_) refreshControls();
}

// A chosen picture gets the largest box of its own proportions (in the picture's pixels, as the
// numbers show them) inside the box the user had, the box's upper left corner kept.
void DNVideoEditorController::fitWatermarkBoxToPicture(const platform::Image& picture) {
    const platform::Size perPoint = watermarkPixelsPerPoint();
    const double wide = picture.pixelsWide(), high = picture.pixelsHigh();
    if (perPoint.width <= 0 || perPoint.height <= 0 || wide <= 0 || high <= 0) return;
    const platform::Rect box = watermark->selectionArea();
    // The smaller ratio keeps the whole picture inside the box. At 4 pixels per point a box of 100
    // by 50 points is 400 by 200 pixels; a 100 by 100 picture gets scale 2, hence 200 by 200
    // pixels or 50 by 50 points.
    const double scale = std::min(box.width() * perPoint.width / wide, box.height() * perPoint.height / high);
    // A box without area gives scale 0 and is left as it is. The negated test also catches an
    // undefined result.
    if (!(scale > 0)) return;
    const double width = wide * scale / perPoint.width, height = high * scale / perPoint.height;
    // With y upwards, holding the upper edge means lowering the origin from maxY by the new
    // height.
    watermark->setSelectionArea(platform::Rect(box.origin.x, box.maxY() - height, width, height));
}

void DNVideoEditorController::chooseWatermarkImage(const std::string& path) {
    if (!edit()) return;
    // Loaded before anything is stored, so an unreadable file leaves the node's path, the address
    // field and the view as they were.
    const platform::Image image = platform::Image::fromFile(path);
    if (!image.isValid()) {
        showMessage(MessageTopic::WatermarkPicture,
                    platform::localizedString("The watermark picture cannot be read. Your other edits are kept."));
        return;
    }
    withdrawMessage(MessageTopic::WatermarkPicture);
    edit()->setImagePathOfWatermark(path);
    watermarkImageAddress->setStringValue(path);
    watermarkImageAddress->setToolTip(path);
    // While the type is text, the path is only stored; setWatermarkTypeIndex loads the picture
    // once the type changes, without fitting the box.
    if (watermarkTypeIndex() == kWatermarkImage) {
        watermark->setImage(image);
        fitWatermarkBoxToPicture(image);
        watermark->setNeedsDisplay(true);
    }
    if (!refreshing_) refreshControls();
}

void DNVideoEditorController::openImageForWatermark(platform::Control*) {
    auto open = platform::OpenPanel::openPanel();
    open->setTitle(platform::localizedString("Choose a Watermark Picture"));
    open->setCanChooseFiles(true);
    open->setCanChooseDirectories(false);
    open->setAllowsMultipleSelection(false);
    open->setAllowedFileTypes(DNImageFileTypes());
    // The controller may be gone when the panel answers, so the handler holds it weakly. It holds
    // the panel itself strongly, because the path is read from it afterwards.
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    open->beginSheetModalForWindow(panel.get(), [weak, open](platform::ModalResponse code) {
        auto self = weak.lock();
        if (self && code == platform::ModalResponseOK) self->chooseWatermarkImage(open->path());
    });
}

void DNVideoEditorController::openFontSetPanel(platform::Control*) {
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    platform::FontChooserPresenter::shared().chooseFont(watermark->textFont(), panel.get(),
                                                        [weak](std::optional<platform::Font> chosen) {
                                                            auto self = weak.lock();
                                                            if (self && chosen) self->changeFont(*chosen);
                                                        });
}

void DNVideoEditorController::openColorPanel(platform::Control*) {
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    platform::ColorChooserPresenter::shared().chooseColor(watermark->textColor(), panel.get(),
                                                          [weak](std::optional<platform::Color> chosen) {
                                                              auto self = weak.lock();
                                                              if (self && chosen) self->changeFontColor(*chosen);
                                                          });
}

void DNVideoEditorController::changeFont(const platform::Font& font) {
    // A font chosen while the subtitle tab is selected is not taken for the watermark.
    if (!edit() || selectedTabIdentifier() == DNVideoEditorTabSubtitle || watermarkTypeIndex() != kWatermarkText) return;
    watermark->setTextFont(font);
    watermark->setNeedsDisplay(true);
    // Just the family and the point size reach the node, and the next opening rebuilds the font
    // from these two.
    edit()->setTextWatermarkFont(DNFont{font.family(), float(font.pointSize())});
}

void DNVideoEditorController::changeFontColor(const platform::Color& colour) {
    if (!edit() || watermarkTypeIndex() != kWatermarkText) return;
    watermark->setTextColor(colour);
    watermark->setNeedsDisplay(true);
    edit()->setTextWatermarkColor(DNColor{float(colour.red), float(colour.green), float(colour.blue), float(colour.alpha)});
}
