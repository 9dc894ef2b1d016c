// The interface file "DNImageEditor": the slideshow editor sheet. On the left the photo browser
// with its sort controls, the folder buttons under it and the music table below; on the right the
// preview, the transition chooser under it (opened with the sheet), and the duration, lengths and
// preview buttons; Cancel and Done along the foot, with a status line beside them.
#include <algorithm>

#include "controls/LayoutControls.h"
#include "controls/TableView.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "imageToVideo/views/SlideshowView.h"
#include "platform/graphics/Color.h"
#include "platform/kit/Button.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PhotoGridView.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

// Sizes and positions are measured from the panel's lower left corner, so y grows upward: the foot
// sits at y 16 and the columns begin at kHeight - kMargin, which is 620.
constexpr double kMargin = 20;
constexpr double kGap = 12;
constexpr double kLeftWidth = 400;
// The transition chooser's picture is this wide; the preview column takes its width.
constexpr double kRightWidth = 520;
// Comes to 20 + 400 + 20 + 520 + 20 = 980. Both columns and the foot are placed from these same
// constants, so a wider column moves the others along with it.
constexpr double kWidth = kMargin + kLeftWidth + kMargin + kRightWidth + kMargin;
constexpr double kHeight = 640;
constexpr double kButtonHeight = 30;
constexpr double kControlHeight = 26;
// The top edge of the Cancel and Done buttons, 46, counting the 16 below them that buildFoot uses
// as its y. The browser column stacks its music controls upward from here, so the two 16s have to
// change together.
constexpr double kFootHeight = 16 + kButtonHeight;
constexpr double kMusicHeight = 120;
constexpr double kMusicRowHeight = 18;
constexpr double kPreviewHeight = 400;
constexpr double kDurationWidth = 90;
const platform::Color kBrowserBackground = platform::Color::white(212.0 / 255);

std::shared_ptr<platform::Button> button(const char* title, double minimumWidth = 90) {
    return platform::Button::pushButton(title, {}, minimumWidth, kButtonHeight);
}

// Fits the label to its text first and then applies the width as a minimum, so a long translation
// is not cut off. A width of 0 simply keeps the fitted size.
std::shared_ptr<platform::TextField> label(const std::string& text, double width) {
    auto field = platform::TextField::labelWithString(text);
    field->sizeToFit();
    field->setFrameSize({std::max(width, field->frame().width()), field->frame().height()});
    return field;
}

// Centres the view in a band kButtonHeight tall starting at y, so controls of different heights
// line up: one 26 high lands at y + 2, the 32 high preview button at y - 1. It then moves x past
// the view and a gap of 6, ready for the next call, so the call order is the left to right order.
void placeInRow(const std::shared_ptr<platform::View>& view, double& x, double y) {
    view->setFrameOrigin({x, y + (kButtonHeight - view->frame().height()) / 2});
    x += view->frame().width() + kGap / 2;
}

// Works from both ends of the column: the sort row is placed down from the top and the music and
// photo buttons up from the foot. The browser gets whatever height lies between, so it has to come
// last.
void buildBrowserColumn(DNImageEditor& editor, platform::View& content) {
    const double left = kMargin;
    double top = kHeight - kMargin;

    // Sort controls above the browser, the way back to the folders at their left.
    editor.goRootButton = button("All Folders", 80);
    editor.sortBy = std::make_shared<platform::PopUpButton>(Rect(0, 0, 116, kControlHeight));
    // The rules in SlideshowEditRules go by index, not by title: 0 is position, 1 date and 2 file
    // name. Reordering these items means changing sortKeyForPopUpIndex and popUpIndexForSortKey as
    // well.
    editor.sortBy->addItemWithTitle(platform::localizedString("Position"));
    editor.sortBy->addItemWithTitle(platform::localizedString("Date Taken"));
    editor.sortBy->addItemWithTitle(platform::localizedString("File Name"));
    editor.sortType = std::make_shared<platform::PopUpButton>(Rect(0, 0, 108, kControlHeight));
    // Index 0 stands for order -1 and index 1 for order 1 in sortOrderForDirectionIndex, so these
    // two items must keep their order too.
    editor.sortType->addItemWithTitle(platform::localizedString("Ascending"));
    editor.sortType->addItemWithTitle(platform::localizedString("Descending"));
    // Has to follow the adding of the items and come before sortWidth is summed, since the row is
    // laid out from the widths the pop-ups end up with.
    widenToFitItems(*editor.sortBy);
    widenToFitItems(*editor.sortType);
    auto sortLabel = label(platform::localizedString("Sort by:"), 0);
    double rowY = top - kButtonHeight;
    double x = left;
    placeInRow(editor.goRootButton, x, rowY);
    // The sort controls end at the column's right edge; where a language makes them too long to
    // stand beside the button, they take a row of their own under it.
    const double sortWidth =
        sortLabel->frame().width() + editor.sortBy->frame().width() + editor.sortType->frame().width() + kGap;
    // The kGap in sortWidth covers the two gaps of 6 between the three views. With widths of 50,
    // 116 and 108 the sum is 286, so the row starts at 134; a button 80 wide ends at 100 and needs
    // 112 clear, so everything stays on one row.
    x = left + kLeftWidth - sortWidth;
    if (x < editor.goRootButton->frame().maxX() + kGap) {
        rowY -= kButtonHeight + kGap / 2;
        x = left;
    }
    placeInRow(sortLabel, x, rowY);
    placeInRow(editor.sortBy, x, rowY);
    placeInRow(editor.sortType, x, rowY);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             editor.goRootButton, sortLabel, editor.sortBy, editor.sortType})
        content.addSubview(view);
    // The upper limit for the browser: 584 with a single sort row, 548 when the sort controls took
    // a second one.
    top = rowY - kGap / 2;

    // The music at the foot of the column, its buttons above the footer.
    const double musicButtonsY = kFootHeight + kGap;
    editor.addMusicButton = button("Add Music…");
    editor.removeMusicButton = button("Remove Music");
    x = left;
    placeInRow(editor.addMusicButton, x, musicButtonsY);
    placeInRow(editor.removeMusicButton, x, musicButtonsY);
    // The buttons stand at 58, which puts the bottom of the music table at 58 + 30 + 6 = 94 and
    // its top at 214.
    const double musicY = musicButtonsY + kButtonHeight + kGap / 2;
    auto musicScroll = std::make_shared<platform::ScrollView>(Rect(left, musicY, kLeftWidth, kMusicHeight));
    musicScroll->setHasVerticalScroller(true);
    musicScroll->setAutohidesScrollers(true);
    musicScroll->setBorderType(platform::BorderType::BezelBorder);
    musicScroll->setDrawsBackground(true);
    musicScroll->setBackgroundColor(platform::Color::whiteColor());
    editor.audioList = std::make_shared<controls::TableView>(Rect(0, 0, kLeftWidth, kMusicHeight));
    // The columns take 290 and 100 of the 400 points, so both show without scrolling sideways.
    editor.audioList->addTableColumn({"File", kLeftWidth - 110});
    editor.audioList->addTableColumn({"Duration", 100});
    editor.audioList->setRowHeight(kMusicRowHeight);
    musicScroll->setDocumentView(editor.audioList);
    auto musicLabel = label(platform::localizedString("Background music:"), 0);
    // Placed by its lower edge, 4 above the table. The photo buttons are then measured from the
    // label's top, so a taller font pushes them up instead of overlapping.
    musicLabel->setFrameOrigin({left, musicY + kMusicHeight + 4});
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             editor.addMusicButton, editor.removeMusicButton, musicScroll, musicLabel})
        content.addSubview(view);

    // The photo buttons, then the browser filling what is left.
    const double photoButtonsY = musicLabel->frame().maxY() + kGap;
    editor.addFolderButton = button("Add Folder…");
    editor.removeButton = button("Remove");
    x = left;
    placeInRow(editor.addFolderButton, x, photoButtonsY);
    placeInRow(editor.removeButton, x, photoButtonsY);
    content.addSubview(editor.addFolderButton);
    content.addSubview(editor.removeButton);
    // A label 17 high puts the photo buttons at 247 and the browser at 283, which leaves it 301
    // points under a single sort row and 265 under two.
    const double browserY = photoButtonsY + kButtonHeight + kGap / 2;
    auto browserScroll =
        std::make_shared<platform::ScrollView>(Rect(left, browserY, kLeftWidth, top - browserY));
    browserScroll->setHasVerticalScroller(true);
    browserScroll->setAutohidesScrollers(true);
    browserScroll->setBorderType(platform::BorderType::BezelBorder);
    // The grid starts out as large as its scroll view; its origin is 0, 0 because it is placed
    // inside that view and not in the panel.
    editor.imageBrowserView =
        std::make_shared<platform::PhotoGridView>(Rect(0, 0, kLeftWidth, top - browserY));
    editor.imageBrowserView->setBackgroundColor(kBrowserBackground);
    browserScroll->setDocumentView(editor.imageBrowserView);
    content.addSubview(browserScroll);
}

// Stacks downward from the top: the preview holder, then a row with the duration and the two
// buttons, then the lengths. Unlike the browser, the preview has a fixed height, so nothing here
// depends on what is left over.
void buildPreviewColumn(DNImageEditor& editor, platform::View& content) {
    const double left = kMargin + kLeftWidth + kMargin;
    const double top = kHeight - kMargin;
    // The preview's holder: the chooser goes to its lower left corner.
    auto holder =
        std::make_shared<platform::View>(Rect(left, top - kPreviewHeight, kRightWidth, kPreviewHeight));
    editor.slideshowViewer = std::make_shared<SlideshowView>(Rect(0, 0, kRightWidth, kPreviewHeight));
    // The viewer follows its holder when that is resized, so code that changes the preview's size
    // only needs to set the holder's frame.
    editor.slideshowViewer->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    holder->addSubview(editor.slideshowViewer);
    content.addSubview(holder);

    // Duration and lengths under the preview.
    double y = holder->frame().minY() - kGap - kControlHeight;
    auto durationLabel = label(platform::localizedString("Seconds per photo:"), 0);
    editor.durationBox = std::make_shared<platform::ComboBox>(Rect(0, 0, kDurationWidth, kControlHeight));
    editor.durationBox->setEditable(true);
    // A typed duration counts as soon as the field is left, by Return, Tab or a click elsewhere.
    editor.durationBox->setSendsActionOnEndEditing(true);
    double x = left;
    placeInRow(durationLabel, x, y);
    placeInRow(editor.durationBox, x, y);
    editor.previewButton = std::make_shared<platform::Button>(Rect(0, 0, 32, 32));
    editor.previewButton->setBordered(false);
    editor.previewButton->setImagePosition(platform::ImagePosition::ImageOnly);
    editor.previewButton->setToolTip(platform::localizedString("Play or stop the preview"));
    editor.transitionButton = button("Transitions");
    // Worked back from the right edge, so the pair ends flush with the preview above. With a
    // transition button 90 wide, x is 440 + 520 - 90 - 32 - 6 = 832, and that button runs from 870
    // to 960.
    x = left + kRightWidth - editor.transitionButton->frame().width() -
        editor.previewButton->frame().width() - kGap / 2;
    placeInRow(editor.previewButton, x, y);
    placeInRow(editor.transitionButton, x, y);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             durationLabel, editor.durationBox, editor.previewButton, editor.transitionButton})
        content.addSubview(view);

    y -= kControlHeight + kGap / 2;
    auto movieLabel = label(platform::localizedString("Movie length:"), 0);
    // The zero time is a starting text, and the minimum width of 80 leaves room for later values,
    // as the label is fitted only here.
    editor.videoDurationLabel = label("00:00:00", 80);
    auto musicLabel = label(platform::localizedString("Music length:"), 0);
    editor.audioDurationLabel = label("00:00:00", 80);
    x = left;
    placeInRow(movieLabel, x, y);
    placeInRow(editor.videoDurationLabel, x, y);
    // Comes on top of the 6 that placeInRow already added, so 30 points separate the movie length
    // from the music length.
    x += kGap * 2;
    placeInRow(musicLabel, x, y);
    placeInRow(editor.audioDurationLabel, x, y);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             movieLabel, editor.videoDurationLabel, musicLabel, editor.audioDurationLabel})
        content.addSubview(view);
}

// Places the buttons from the right edge inward and gives the status line the remainder. Return
// presses Done and Escape presses Cancel.
void buildFoot(DNImageEditor& editor, platform::View& content) {
    editor.doneButton = platform::Button::pushButton("Done", "\r", 96, kButtonHeight);
    editor.cancelButton = platform::Button::pushButton("Cancel", "\x1b", 96, kButtonHeight);
    const double y = 16;
    const double doneX = kWidth - kMargin - editor.doneButton->frame().width();
    editor.doneButton->setFrameOrigin({doneX, y});
    // The actual widths are read back because 96 is only the minimum asked for. At 96 each, Done
    // starts at 864, Cancel at 756, and the status line is 756 - 12 - 20 = 724 wide.
    const double cancelX = doneX - kGap - editor.cancelButton->frame().width();
    editor.cancelButton->setFrameOrigin({cancelX, y});
    editor.statusLabel = platform::TextField::labelWithString({});
    editor.statusLabel->setFrame(Rect(kMargin, y + 6, cancelX - kGap - kMargin, 18));
    editor.statusLabel->setTextColor(platform::Color::rgb(0.6, 0.1, 0.1));
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             editor.doneButton, editor.cancelButton, editor.statusLabel})
        content.addSubview(view);
}

// Reads every control it wires through the editor's fields, so all three build functions must have
// run before it.
void connect(const std::shared_ptr<DNImageEditor>& editor) {
    editor->doneButton->setTarget(editor, &DNImageEditor::onDone);
    editor->cancelButton->setTarget(editor, &DNImageEditor::onCancel);
    editor->goRootButton->setTarget(editor, &DNImageEditor::onGoToRoot);
    editor->addFolderButton->setTarget(editor, &DNImageEditor::onAddPhotoFolder);
    editor->removeButton->setTarget(editor, &DNImageEditor::onRemove);
    // Both sort pop-ups share one handler, so a change to either is handled in the same place.
    editor->sortBy->setTarget(editor, &DNImageEditor::onSortImageTypeChanged);
    editor->sortType->setTarget(editor, &DNImageEditor::onSortImageTypeChanged);
    editor->addMusicButton->setTarget(editor, &DNImageEditor::addMovieMusic);
    editor->removeMusicButton->setTarget(editor, &DNImageEditor::buttonCellClick);
    editor->durationBox->setTarget(editor, &DNImageEditor::onDurationChanged);
    editor->previewButton->setTarget(editor, &DNImageEditor::onPlay);
    editor->transitionButton->setTarget(editor, &DNImageEditor::onTransitionPressed);
    // The editor supplies the photos and also answers the grid's delegate calls; the music table
    // takes it as data source only.
    editor->imageBrowserView->setDataSource(editor);
    editor->imageBrowserView->setDelegate(editor);
    editor->audioList->setDataSource(editor);
}

}  // namespace

void DNRegisterImageEditorNib() {
    // Makes repeated calls harmless: the first registration stays in place.
    if (platform::Nib::isRegistered("DNImageEditor")) return;
    // Nothing is built at registration. Each run of the lambda makes a new editor with its own
    // panel and controls, so no state is shared between two sheets.
    platform::Nib::registerNibForOwner<DNImageEditorOwner>("DNImageEditor", [](DNImageEditorOwner& owner) {
        auto editor = std::make_shared<DNImageEditor>();
        editor->panel =
            std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
        editor->panel->setTitle(platform::localizedString("Edit Slideshow"));
        const auto& content = editor->panel->contentView();
        buildBrowserColumn(*editor, *content);
        buildPreviewColumn(*editor, *content);
        buildFoot(*editor, *content);
        // The viewer is made in code, so its awakeFromNib is called by hand, once it sits in its
        // holder with its final frame.
        editor->slideshowViewer->awakeFromNib();
        connect(editor);
        // Handed over last, so the owner receives an editor whose fields are filled and whose
        // controls are connected.
        owner.setImageEditor(editor);
    });
}
