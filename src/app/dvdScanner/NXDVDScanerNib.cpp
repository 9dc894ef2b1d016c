// The interface file "NXDVDScaner": the Load DVD sheet, 520 wide, with its three tabs above and
// Cancel and OK at its foot. Each tab says what to choose on top (on up to two lines) and offers
// the disc pop-up, or a path field with Browse beside it, below.
#include <algorithm>
#include <cmath>

#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "controls/TabView.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

constexpr double kWidth = 520;
constexpr double kMargin = 16;
constexpr double kButtonHeight = 32;
constexpr double kMinimumButtonWidth = 96;
constexpr double kButtonGap = 12;
constexpr double kButtonsBottom = 16;
// Heights are stacked from the foot up: the buttons take 16 to 48, a gap of 12 puts the tabs at
// 60, and their 150 plus the top margin of 16 make the sheet 226 high.
constexpr double kTabsBottom = kButtonsBottom + kButtonHeight + 12;
constexpr double kTabsHeight = 150;
constexpr double kHeight = kTabsBottom + kTabsHeight + kMargin;
// 520 less a margin on both sides leaves 488; the tab view and the pages inside it share this
// width.
constexpr double kPageWidth = kWidth - 2 * kMargin;
// The strip with the tab labels comes out of the tab view's own height, so a page is lower than
// kTabsHeight by that much.
constexpr double kPageHeight = kTabsHeight - controls::TabView::kStripHeight;
constexpr double kPageInset = 16;
constexpr double kFieldHeight = 22;
constexpr double kPopUpHeight = 26;
// The middle of the chooser line (pop-up, or path field and Browse) from the page's foot.
constexpr double kChooserLine = 40;

std::shared_ptr<platform::Button> makeButton(const char* title, const std::string& key = {}) {
    return platform::Button::pushButton(title, key, kMinimumButtonWidth, kButtonHeight);
}

// A page with what to choose written across its top.
std::shared_ptr<platform::View> makePage(const char* prompt) {
    auto page = std::make_shared<platform::View>(Rect(0, 0, kPageWidth, kPageHeight));
    auto label = platform::TextField::labelWithString(platform::localizedString(prompt));
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // Room for two lines whatever the font, rounded up to whole units with 4 spare: a line height
    // of 15.3 gives 31 + 4 = 35. The label is then hung from the page's top inset, so a one-line
    // prompt starts at the same height as a longer one.
    const double height = std::ceil(2 * label->font().lineHeight()) + 4;
    label->setFrame(Rect(kPageInset, kPageHeight - kPageInset - height, kPageWidth - 2 * kPageInset, height));
    page->addSubview(label);
    return page;
}

// A path field with Browse at its right, on the chooser line of the page.
std::shared_ptr<platform::TextField> addPathChooser(platform::View& page,
                                                    std::shared_ptr<platform::Button>& browse,
                                                    const char* placeholder) {
    browse = makeButton("Browse…");
    // The button's real width is read back rather than assumed, so a wider title moves its left
    // edge and narrows the field. At 96 wide it starts at 488 - 16 - 96 = 376, and the field runs
    // from 16 to 368, leaving a gap of 8.
    const double browseX = kPageWidth - kPageInset - browse->frame().width();
    // Half the height is taken off so that the middle lies on the chooser line: the button covers
    // 24 to 56 and the field 29 to 51, both centred on 40.
    browse->setFrameOrigin({browseX, kChooserLine - kButtonHeight / 2});
    auto field = platform::TextField::textFieldWithString({});
    // The path can be copied but not typed, so what the field shows comes from code that has also
    // stored the path in the scanner. Cutting a long path in the middle keeps its beginning and
    // its last component in view.
    field->setEditable(false);
    field->setSelectable(true);
    field->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    field->setPlaceholderString(platform::localizedString(placeholder));
    field->setFrame(
        Rect(kPageInset, kChooserLine - kFieldHeight / 2, browseX - 8 - kPageInset, kFieldHeight));
    page.addSubview(field);
    page.addSubview(browse);
    return field;
}

void addTab(controls::TabView& tabs, const char* identifier, const char* label,
            std::shared_ptr<platform::View> page) {
    auto item = std::make_shared<controls::TabViewItem>(identifier);
    item->setLabel(platform::localizedString(label));
    item->setView(std::move(page));
    tabs.addTabViewItem(item);
}

// Creates the controls and lays them out but connects none of them; the targets are set by the
// registered builder once this returns. Each page is filled before its tab is added.
void build(NXDVDScanerPanel& sheet) {
    sheet.dvdLoadPanel =
        std::make_shared<platform::Panel>(Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask);
    sheet.dvdLoadPanel->setTitle(platform::localizedString("Load DVD"));
    const auto& content = sheet.dvdLoadPanel->contentView();

    sheet.tabView = std::make_shared<controls::TabView>(Rect(kMargin, kTabsBottom, kPageWidth, kTabsHeight));
    auto discPage = makePage("Choose a DVD in a drive:");
    sheet.chooseList = std::make_shared<platform::PopUpButton>(
        Rect(kPageInset, kChooserLine - kPopUpHeight / 2, kPageWidth - 2 * kPageInset, kPopUpHeight));
    discPage->addSubview(sheet.chooseList);
    // The tabs are added in the order disc, folder, image. NXDVDScanerPanel selects and tests them
    // by index through TabDisc, TabFolder and TabImage, so a change of order here must be matched
    // there.
    addTab(*sheet.tabView, "disc", "DVD Disc", discPage);

    auto folderPage =
        makePage("Choose the folder of a DVD: the folder that holds VIDEO_TS, or VIDEO_TS itself.");
    sheet.dvdFolderPathFeild = addPathChooser(*folderPage, sheet.folderBrowseButton, "No folder chosen");
    addTab(*sheet.tabView, "folder", "VIDEO_TS Folder", folderPage);

    auto imagePage = makePage("Choose a DVD image file (.iso):");
    sheet.isoPathFeild = addPathChooser(*imagePage, sheet.isoBrowseButton, "No image chosen");
    addTab(*sheet.tabView, "image", "ISO Image", imagePage);
    content->addSubview(sheet.tabView);

    sheet.okbutton = makeButton("OK", "\r");
    sheet.cancelButton = makeButton("Cancel", "\x1b");
    // The foot is laid out from the right edge: at the minimum width OK starts at 520 - 16 - 96 =
    // 408 and Cancel at 408 - 12 - 96 = 300. A wider OK pushes Cancel to the left.
    const double okX = kWidth - kMargin - sheet.okbutton->frame().width();
    sheet.okbutton->setFrameOrigin({okX, kButtonsBottom});
    sheet.cancelButton->setFrameOrigin(
        {okX - kButtonGap - sheet.cancelButton->frame().width(), kButtonsBottom});
    content->addSubview(sheet.cancelButton);
    content->addSubview(sheet.okbutton);
}

}  // namespace

void NXRegisterDVDScanerNib() {
    // Makes a repeated call harmless: the builder is registered once.
    if (platform::Nib::isRegistered("NXDVDScaner")) return;
    platform::Nib::registerNibForOwner<NXDVDScanerOwner>("NXDVDScaner", [](NXDVDScanerOwner& owner) {
        // The sheet must be held by a shared_ptr before awakeFromNib runs, because that method
        // takes a weak reference to the sheet for its callbacks.
        auto sheet = std::make_shared<NXDVDScanerPanel>();
        build(*sheet);
        sheet->chooseList->setTarget(sheet, &NXDVDScanerPanel::chooseDisc);
        sheet->folderBrowseButton->setTarget(sheet, &NXDVDScanerPanel::broweToSelectDVDFolder);
        sheet->isoBrowseButton->setTarget(sheet, &NXDVDScanerPanel::broweToSelectISOFile);
        sheet->okbutton->setTarget(sheet, &NXDVDScanerPanel::makeChoose);
        sheet->cancelButton->setTarget(sheet, &NXDVDScanerPanel::cancelChoose);
        // Comes after build, since it installs a callback on the tab view created there, and
        // before the hand-over, so that the owner receives a sheet that is already connected.
        sheet->awakeFromNib();
        owner.setDVDScanerPanel(sheet);
    });
}
