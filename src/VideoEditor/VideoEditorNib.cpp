// The interface file "VideoEditor": the video editor sheet. At the top the two previews side by
// side (as it comes, with the crop selector over it; with the edits, with the watermark over it),
// under them the trim slider with the position, the time left and the play and stop buttons, then
// the tabs (General, Subtitles, Trimming, Crop, Watermark) and along the foot a status line, Apply
// to All and Done. A second sheet asks for the language of a subtitle file added to a DVD title.
#include <algorithm>

#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "Utilities/AreaSelect/NXCropCfgValueTransform.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/NXEditMovieView.h"
#include "VideoEditor/NXSegmentSlider.h"
#include "VideoEditor/NXTimePicker.h"
#include "controls/DNProgressIndicator.h"
#include "controls/DNTabViewItem.h"
#include "controls/LayoutControls.h"
#include "controls/TabView.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

constexpr double kMargin = 20;
constexpr double kPreviewWidth = 400, kPreviewHeight = 300;
// 20 + 400 + 20 + 400 + 20 makes the panel 860 wide; the slider and the tab view take the 820
// between the outer margins.
constexpr double kWidth = kMargin + kPreviewWidth + kMargin + kPreviewWidth + kMargin;
// Set by hand, not summed from the parts. With y running upwards, the previews take 344 to 644,
// the slider 312 to 334, the play and stop buttons 278 to 308, the tabs 68 to 268 and the foot 10
// to 48. Making an upper part taller pushes those under it down towards the foot, which stays
// where it is, unless this grows as well.
constexpr double kHeight = 680;
constexpr double kButtonHeight = 30;
constexpr double kControlHeight = 26;
constexpr double kTabHeight = 200;
// The distance between the centres of two rows. The fourth row's centre lies 24 + 3 * 38 = 138
// under the top of the tab's content, so a pop-up 26 high in it reaches down to 151.
constexpr double kRowStep = 38;
constexpr double kGap = 10;

using ViewList = std::initializer_list<std::shared_ptr<platform::View>>;

// `width` is a minimum: the translated text is measured first, and the field is widened only if it
// came out narrower, so a long translation keeps its room.
std::shared_ptr<platform::TextField> label(const std::string& key, double width = 0) {
    auto field = platform::TextField::labelWithString(platform::localizedString(key));
    field->sizeToFit();
    field->setFrameSize({std::max(width, field->frame().width()), field->frame().height()});
    return field;
}

// A label that shows a value, not a text to translate.
std::shared_ptr<platform::TextField> valueLabel(const std::string& widest) {
    // The sample text sets the size, so it has to be the widest value to come; it also stays on
    // show until a value replaces it.
    auto field = platform::TextField::labelWithString(widest);
    field->sizeToFit();
    return field;
}

// The width of 10 is only a start: sizeToFit takes the real one from the translated title, which
// has to be in place before it.
std::shared_ptr<platform::Button> checkBox(const std::string& key) {
    auto box = std::make_shared<platform::Button>(Rect(0, 0, 10, 22));
    box->setButtonType(platform::ButtonType::Switch);
    box->setTitle(platform::localizedString(key));
    box->sizeToFit();
    return box;
}

// Unlike checkBox, this hands the key to pushButton as it stands. Where a neighbour's place
// depends on the button, read the width back from its frame instead of counting on `minimumWidth`.
std::shared_ptr<platform::Button> button(const std::string& key, double minimumWidth = 90) {
    return platform::Button::pushButton(key, {}, minimumWidth, kButtonHeight);
}

constexpr double kPictureButtonWidth = 44;

// A button that shows a picture; its tooltip names what it does.
std::shared_ptr<platform::Button> pictureButton(const std::string& image, const std::string& toolTipKey) {
    // The size is fixed, not fitted to the picture, since buildPreviews centres its pair of
    // buttons by kPictureButtonWidth alone.
    auto picture = std::make_shared<platform::Button>(Rect(0, 0, kPictureButtonWidth, kButtonHeight));
    picture->setImagePosition(platform::ImagePosition::ImageOnly);
    picture->setImage(platform::Image::imageNamed(image));
    picture->setToolTip(platform::localizedString(toolTipKey));
    return picture;
}

// Translates the titles it is given. Without keys the menu comes out empty, for callers that add
// their own items, as the crop presets and the subtitle languages do without translation.
std::shared_ptr<platform::PopUpButton> popUp(double width, const std::vector<std::string>& keys = {}) {
    auto menu = std::make_shared<platform::PopUpButton>(Rect(0, 0, width, kControlHeight));
    for (const auto& key : keys) menu->addItemWithTitle(platform::localizedString(key));
    return menu;
}

// With `editable` false the field shows a text that can't be typed over, as for the subtitle and
// picture paths, which have a Choose button beside them.
std::shared_ptr<platform::TextField> field(double width, bool editable = true) {
    auto text = platform::TextField::textFieldWithString({});
    text->setFrameSize({width, 24});
    text->setEditable(editable);
    return text;
}

// Lays views out left to right on one row of a tab, `row` rows down from its top.
class TabRows {
public:
    // Keeps a reference to the content view, so the object must not outlive it; the tab builders
    // hold both as locals. `height` is the content's height, from which the rows are counted down.
    TabRows(platform::View& content, double height) : content_(content), height_(height) {}
    // Reads each frame as it is now, so sizes must be final before the call; a view widened later
    // would run into its neighbour. From x = 20, a label 50 wide puts the next view at 20 + 50 +
    // 10 = 80. Nothing wraps at the right edge: the caller has to keep the row short enough.
    void row(int row, ViewList views, double x = kMargin) {
        const double centre = height_ - 24 - row * kRowStep;
        for (const auto& view : views) {
            // Centring lines up controls of different heights: in a content 170 high, row 0 has
            // its centre at 146, so a box 22 high sits at 135 and a button 30 high at 131.
            view->setFrameOrigin({x, centre - view->frame().height() / 2});
            x += view->frame().width() + kGap;
            content_.addSubview(view);
        }
    }

private:
    platform::View& content_;
    double height_;
};

// Needs editorTabView in place, since the page takes its size from contentRect. The identifier is
// the same in every language while the label is translated, so a tab should be looked up by its
// identifier. The returned view already belongs to its item and is filled afterwards.
std::shared_ptr<platform::View> addTab(DNVideoEditorController& editor, const char* identifier, const char* title) {
    auto item = std::make_shared<DNTabViewItem>(identifier);
    item->setLabel(platform::localizedString(title));
    auto view = std::make_shared<platform::View>(editor.editorTabView->contentRect());
    item->setView(view);
    editor.editorTabView->addTabViewItem(item);
    return view;
}

// Works from the top down and leaves the play button's frame as the mark the tab view is hung
// from, so it has to run before that view is made.
void buildPreviews(DNVideoEditorController& editor, platform::View& content) {
    // 680 - 36 - 300 = 344. The 36 above the previews hold their titles, which start 4 over the
    // picture.
    const double y = kHeight - 36 - kPreviewHeight;
    editor.originalView = std::make_shared<NXEditMovieView>(Rect(kMargin, y, kPreviewWidth, kPreviewHeight));
    editor.effectView =
        std::make_shared<NXEditMovieView>(Rect(2 * kMargin + kPreviewWidth, y, kPreviewWidth, kPreviewHeight));
    // Made here but not put into a view. It has to exist before buildCropTab, which fills its
    // preset menu from it.
    editor.selectionView = std::make_shared<DNAreaSelectView>(Rect(0, 0, kPreviewWidth, kPreviewHeight));
    // Has the preview's full size in the preview's own coordinates, so a position in one is the
    // same position in the other.
    editor.watermark = std::make_shared<DNWatermarkView>(Rect(0, 0, kPreviewWidth, kPreviewHeight));
    editor.effectView->addSubview(editor.watermark);
    editor.watermark->setHidden(true);
    auto original = label("Original");
    original->setFrameOrigin({kMargin, y + kPreviewHeight + 4});
    auto edited = label("Output");
    edited->setFrameOrigin({2 * kMargin + kPreviewWidth, y + kPreviewHeight + 4});
    content.addSubview(editor.originalView);
    content.addSubview(editor.effectView);
    for (const auto& view : ViewList{original, edited}) content.addSubview(view);
    // References to the editor's members, so the assignments below store the indicators there.
    auto& one = editor.progressIndicatorONE;
    auto& two = editor.progressIndicatorTWO;
    // (400 - 32) / 2 = 184 and (300 - 32) / 2 = 134 centre the indicator in its preview.
    one = std::make_shared<DNProgressIndicator>(Rect((kPreviewWidth - 32) / 2, (kPreviewHeight - 32) / 2, 32, 32));
    two = std::make_shared<DNProgressIndicator>(Rect((kPreviewWidth - 32) / 2, (kPreviewHeight - 32) / 2, 32, 32));
    editor.originalView->addSubview(one);
    editor.effectView->addSubview(two);
    one->setHidden(true);
    two->setHidden(true);

    // The slider under both previews, the times and the play button under it.
    double row = y - kGap - 22;
    editor.editDurationSlider = std::make_shared<NXSegmentSlider>(Rect(kMargin, row, kWidth - 2 * kMargin, 22));
    content.addSubview(editor.editDurationSlider);
    // 312 - 34 = 278, so the buttons end at 308, 4 under the slider.
    row -= kButtonHeight + 4;
    editor.editPlayTime = valueLabel("00:00:00");
    // The sample includes the minus sign so that the time left has room for it.
    editor.editLeftTime = valueLabel("-00:00:00");
    // Keeps a shorter text against the right margin, where the frame ends at 860 - 20 = 840.
    editor.editLeftTime->setAlignment(platform::TextAlignment::Right);
    editor.playButton = pictureButton("edit_pause_video.png", "Pause");
    editor.stopButton = pictureButton("edit_stop_video.png", "Stop");
    editor.editPlayTime->setFrameOrigin({kMargin, row + 6});
    editor.editLeftTime->setFrameOrigin({kWidth - kMargin - editor.editLeftTime->frame().width(), row + 6});
    // The pair with its gap is 98 wide, so it starts at (860 - 98) / 2 = 381 and the stop button
    // at 435.
    const double buttonsX = (kWidth - kPictureButtonWidth - kGap - kPictureButtonWidth) / 2;
    editor.playButton->setFrameOrigin({buttonsX, row});
    editor.stopButton->setFrameOrigin({buttonsX + kPictureButtonWidth + kGap, row});
    // Naming ViewList turns the labels and buttons into pointers to View; a bare braced list of
    // different pointer types would not compile here.
    for (const auto& view :
         ViewList{editor.editPlayTime, editor.editLeftTime, editor.playButton, editor.stopButton})
        content.addSubview(view);
}

void buildGeneralTab(DNVideoEditorController& editor) {
    auto view = addTab(editor, DNVideoEditorTabGeneral, "General");
    TabRows rows(*view, view->frame().height());
    editor.generalSwitch = checkBox("Change the volume");
    rows.row(0, {editor.generalSwitch});
    editor.volumeSlider = std::make_shared<platform::Slider>(Rect(0, 0, 300, 24));
    editor.volumeSlider->setMinValue(0);
    // The end of the scale is also the sample text the value label is measured with, so the two
    // have to change together.
    editor.volumeSlider->setMaxValue(200);
    editor.volumeValue = valueLabel("200 %");
    rows.row(1, {label("Volume:"), editor.volumeSlider, editor.volumeValue});
    editor.rotateButton = button("Rotate Left", 120);
    editor.mirrorButton = button("Mirror", 120);
    rows.row(2, {label("Turn:"), editor.rotateButton, editor.mirrorButton});
}

// The track, position and language menus come out empty and with fixed widths. Whatever fills them
// has to work within those widths, or lay the row out again.
void buildSubtitleTab(DNVideoEditorController& editor) {
    auto view = addTab(editor, DNVideoEditorTabSubtitle, "Subtitles");
    TabRows rows(*view, view->frame().height());
    editor.subtitleSwitch = checkBox("Show subtitles");
    rows.row(0, {editor.subtitleSwitch});
    editor.subtitleModePopUp = popUp(200, {"Subtitle track", "Subtitle file"});
    editor.innerSubtitlePopUp = popUp(200);
    rows.row(1, {label("Source:"), editor.subtitleModePopUp, editor.innerSubtitlePopUp});
    editor.subtitlePathField = field(380, false);
    editor.chooseSubtitleButton = button("Choose File…", 120);
    rows.row(2, {label("File:"), editor.subtitlePathField, editor.chooseSubtitleButton});
    editor.subtitlePositionPopUp = popUp(140);
    editor.subtitleLanguagePopUp = popUp(200);
    rows.row(3, {label("Position:"), editor.subtitlePositionPopUp, label("Language:"), editor.subtitleLanguagePopUp});
}

void buildTrimmingTab(DNVideoEditorController& editor) {
    auto view = addTab(editor, DNVideoEditorTabTrimming, "Trimming");
    TabRows rows(*view, view->frame().height());
    editor.trimSwitch = checkBox("Trim the movie");
    rows.row(0, {editor.trimSwitch});
    editor.startTrimTime = std::make_shared<NXTimePicker>(Rect(0, 0, 120, 21));
    editor.endTrimTime = std::make_shared<NXTimePicker>(Rect(0, 0, 120, 21));
    // The pickers are made in code, so awakeFromNib is called by hand, before the row reads their
    // frames.
    editor.startTrimTime->awakeFromNib();
    editor.endTrimTime->awakeFromNib();
    rows.row(1, {label("Start:"), editor.startTrimTime, label("End:"), editor.endTrimTime});
    editor.gernalTimeTrimDuration = valueLabel("00:00:00");
    editor.resetTrimButton = button("Reset", 90);
    rows.row(2, {label("Length:"), editor.gernalTimeTrimDuration, editor.resetTrimButton});
}

void buildCropTab(DNVideoEditorController& editor) {
    auto view = addTab(editor, DNVideoEditorTabCrop, "Crop");
    TabRows rows(*view, view->frame().height());
    editor.cropSwitch = checkBox("Crop the picture");
    rows.row(0, {editor.cropSwitch});
    editor.cropPresetPopUp = popUp(220);
    // Relies on buildPreviews having made selectionView. The transform turns the preset entries
    // into an array of names, which are added in that order and untranslated, unlike the items
    // given to popUp.
    const platform::Value names = NXCropCfgValueTransform().transformedValue(editor.selectionView->cropConfigItems());
    for (const platform::Value& name : names.arrayValue()) editor.cropPresetPopUp->addItemWithTitle(name.toString());
    // Has to come before the row is laid out, because the Reset button's place follows from the
    // menu's width.
    widenToFitItems(*editor.cropPresetPopUp);
    editor.resetCropButton = button("Reset", 90);
    rows.row(1, {label("Preset:"), editor.cropPresetPopUp, editor.resetCropButton});
    editor.cropLeftField = field(64);
    editor.cropTopField = field(64);
    editor.cropWidthField = field(64);
    editor.cropHeightField = field(64);
    rows.row(2, {label("Left:"), editor.cropLeftField, label("Top:"), editor.cropTopField, label("Width:"),
                 editor.cropWidthField, label("Height:"), editor.cropHeightField});
    editor.expandSwitch = checkBox("Pad to the profile's size");
    editor.profileResolutionValue = valueLabel("1920x1080");
    // Replaces the fitted width with 200, which leaves room for a longer text than the sample; the
    // fitted height stays.
    editor.profileResolutionValue->setFrameSize({200, editor.profileResolutionValue->frame().height()});
    rows.row(3, {editor.expandSwitch, editor.profileResolutionValue});
}

void buildWatermarkTab(DNVideoEditorController& editor) {
    auto view = addTab(editor, DNVideoEditorTabWatermark, "Watermark");
    TabRows rows(*view, view->frame().height());
    // The switch shares its row with the type and the transparency, which keeps this tab to four
    // rows like the fullest of the others.
    editor.watermarkSwitch = checkBox("Add a watermark");
    editor.watermarkTypePopUp = popUp(140, {"Picture", "Text"});
    editor.transparencySlider = std::make_shared<platform::Slider>(Rect(0, 0, 160, 24));
    editor.transparencySlider->setMinValue(0);
    editor.transparencySlider->setMaxValue(100);
    rows.row(0, {editor.watermarkSwitch, editor.watermarkTypePopUp, label("Transparency:"), editor.transparencySlider});
    editor.watermarkImageAddress = field(380, false);
    editor.chooseWatermarkButton = button("Choose Picture…", 120);
    rows.row(1, {label("Picture:"), editor.watermarkImageAddress, editor.chooseWatermarkButton});
    editor.watermarkTextInput = field(380);
    editor.fontButton = button("Font…", 90);
    editor.colorButton = button("Colour…", 90);
    rows.row(2, {label("Text:"), editor.watermarkTextInput, editor.fontButton, editor.colorButton});
    // The placement in source pixels, as the placement view in the edited preview shows it.
    editor.watermarkLeftField = field(56);
    editor.watermarkTopField = field(56);
    editor.watermarkWidthField = field(56);
    editor.watermarkHeightField = field(56);
    rows.row(3, {label("Left:"), editor.watermarkLeftField, label("Top:"), editor.watermarkTopField, label("Width:"),
                 editor.watermarkWidthField, label("Height:"), editor.watermarkHeightField});
}

void buildFoot(DNVideoEditorController& editor, platform::View& content) {
    // No Return key for Done: Return ends the entry of a crop number or a watermark text.
    editor.doneButton = platform::Button::pushButton("Done", {}, 96, kButtonHeight);
    editor.apply2AllButton = button("Apply to All", 110);
    const double y = 14;
    // Laid out from the right edge inwards, with the widths read back from the frames. At the
    // widths asked for, Done starts at 860 - 20 - 96 = 744 and Apply to All at 744 - 10 - 110 =
    // 624.
    const double doneX = kWidth - kMargin - editor.doneButton->frame().width();
    editor.doneButton->setFrameOrigin({doneX, y});
    const double applyX = doneX - kGap - editor.apply2AllButton->frame().width();
    editor.apply2AllButton->setFrameOrigin({applyX, y});
    editor.infoButton = button("Info", 80);
    editor.infoButton->setFrameOrigin({kMargin, y});
    const double statusX = kMargin + editor.infoButton->frame().width() + kGap;
    // A message that needs more than one line wraps onto a second one beside the buttons.
    editor.statusLabel = platform::TextField::labelWithString({});
    editor.statusLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // Takes what is left between Info and Apply to All: with Info 80 wide that is 110 to 614. It
    // reaches 4 below and 4 above the buttons, 38 high in all, and still ends 20 under the tabs.
    editor.statusLabel->setFrame(Rect(statusX, y - 4, applyX - kGap - statusX, kButtonHeight + 8));
    editor.statusLabel->setTextColor(platform::Color::rgb(0.6, 0.1, 0.1));
    for (const auto& view : ViewList{editor.doneButton, editor.apply2AllButton, editor.infoButton, editor.statusLabel})
        content.addSubview(view);
}

// The language sheet: a question, the languages, and Done (also the Return key).
void buildLanguageSheet(DNVideoEditorController& editor) {
    auto question = label("Which language are the subtitles of this file in?");
    auto& languages = editor.languageChoosePopUp;
    languages = popUp(160);
    for (const auto& language : DNVideoEditorController::extSubtitleLanguageDics())
        languages->addItemWithTitle(language.languageName);
    // Comes before the sheet's width is worked out, which has to allow for the widened menu.
    widenToFitItems(*languages);
    auto& done = editor.languageChooseDoneButton;
    done = platform::Button::pushButton("Done", "\r", 96, kButtonHeight);
    // The wider of question and menu decides, but never less than 280, so the sheet is at least
    // 320 wide. The 280.0 has to be a double like the widths, since the braced list takes a single
    // type.
    const double width =
        kMargin + std::max({question->frame().width(), languages->frame().width(), 280.0}) + kMargin;
    // Stacked from the bottom up: Done at 20, the menu at 20 + 30 + 20 = 70, the question at 70 +
    // 26 + 10 = 106. The height comes last because it depends on the question's fitted height.
    const double doneY = kMargin;
    const double languagesY = doneY + kButtonHeight + kMargin;
    const double questionY = languagesY + kControlHeight + kGap;
    const double height = questionY + question->frame().height() + kMargin;
    editor.languageChoosePanel =
        std::make_shared<platform::Panel>(Rect(0, 0, width, height), platform::TitledWindowMask);
    editor.languageChoosePanel->setTitle(platform::localizedString("Subtitle Language"));
    question->setFrameOrigin({kMargin, questionY});
    languages->setFrameOrigin({kMargin, languagesY});
    done->setFrameOrigin({width - kMargin - done->frame().width(), doneY});
    for (const auto& view : ViewList{question, languages, done})
        editor.languageChoosePanel->contentView()->addSubview(view);
}

}  // namespace

// Registers a builder for the sheet under a fixed name; a further call finds the name taken and
// changes nothing.
void DNRegisterVideoEditorNib() {
    if (platform::Nib::isRegistered("VideoEditor")) return;
    platform::Nib::registerNibForOwner<DNVideoEditorControllerOwner>("VideoEditor", [](DNVideoEditorControllerOwner& owner) {
        // Each run of the builder makes an editor of its own, held by this pointer until the owner
        // receives it at the end.
        auto editor = std::make_shared<DNVideoEditorController>();
        editor->panel = std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
        editor->panel->setTitle(platform::localizedString("Edit Video"));
        const auto& content = editor->panel->contentView();
        buildPreviews(*editor, *content);
        // 278 - 10 = 268, so the tab view below reaches from 68 to 268. This reads the play
        // button's frame, which buildPreviews must have set.
        const double tabTop = editor->playButton->frame().minY() - kGap;
        editor->editorTabView = std::make_shared<controls::TabView>(Rect(kMargin, tabTop - kTabHeight, kWidth - 2 * kMargin, kTabHeight));
        content->addSubview(editor->editorTabView);
        // The tabs are added in the order of these calls, and each call needs the tab view made
        // above.
        buildGeneralTab(*editor);
        buildSubtitleTab(*editor);
        buildTrimmingTab(*editor);
        buildCropTab(*editor);
        buildWatermarkTab(*editor);
        buildFoot(*editor, *content);
        buildLanguageSheet(*editor);
        // Runs after all the builders, so that the controls are in place, and before the
        // hand-over, so that the owner gets an editor already set up.
        editor->makeInit();
        owner.setVideoEditorController(editor);
    });
}
