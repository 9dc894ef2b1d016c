// The interface file "NXYoutube": the downloader window. The buttons across the top, the job list
// on the left with the preview area beside it, the conversion-list box under the list and the
// output folder with its two buttons at the foot. The list and the preview grow with the window.
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/TextField.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/NXButton.h"
#include "youtube/views/NXYoutubeControlller.h"

using platform::localizedString;
using platform::Rect;

namespace {

constexpr double kWidth = 840;
constexpr double kHeight = 560;
constexpr double kListWidth = DNYoutubeCell::kRowWidth + 20;

std::shared_ptr<platform::Button> topButton(const std::string& title, double x, double width) {
    auto button = platform::Button::pushButton(localizedString(title), "", width, 32);
    button->setFrame(Rect(x, kHeight - 46, width, 32));
    button->setAutoresizingMask(platform::ViewMinYMargin);
    return button;
}

void build(NXYoutubeControlller& c) {
    c.window_ = std::make_shared<platform::Window>(
        Rect(0, 0, kWidth, kHeight), platform::TitledWindowMask | platform::ClosableWindowMask |
                                         platform::MiniaturizableWindowMask | platform::ResizableWindowMask);
    c.window_->setMinSize({kWidth, 420});
    const auto& content = c.window_->contentView();

    c.addButton = topButton("Add Address...", 12, 150);
    c.downloadNowButton = std::make_shared<NXButton>(Rect(170, kHeight - 46, 150, 32));
    c.downloadNowButton->setBordered(true);
    c.downloadNowButton->setBezelStyle(platform::BezelStyle::Rounded);
    c.downloadNowButton->setAutoresizingMask(platform::ViewMinYMargin);
    c.downloadNowButton->setFont(platform::Font::boldSystemFont(13));
    c.downloadNowButton->setColorCompanets("0.05x0.35x0.75x1.0");
    c.cleanFinishedButton = topButton("Clear Finished", 328, 140);
    c.cleanAllButton = topButton("Clear All", 476, 110);
    c.optionButton = topButton("Options...", kWidth - 132, 120);
    c.optionButton->setAutoresizingMask(platform::ViewMinYMargin | platform::ViewMinXMargin);
    for (const auto& button : {c.addButton, std::static_pointer_cast<platform::Button>(c.downloadNowButton),
                               c.cleanFinishedButton, c.cleanAllButton, c.optionButton})
        content->addSubview(button);

    c.youtubeTable = std::make_shared<NXYoutubeView>(Rect(12, 84, kListWidth, kHeight - 142));
    c.youtubeTable->setBorderType(platform::BorderType::LineBorder);
    c.youtubeTable->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    content->addSubview(c.youtubeTable);
    c.logoView = std::make_shared<platform::ImageView>(
        Rect(kListWidth + 24, 84, kWidth - kListWidth - 36, kHeight - 142));
    c.logoView->setImageScaling(platform::ImageScaling::ProportionallyDown);
    c.logoView->setImageFrameStyle(platform::ImageFrameStyle::GrayBezel);
    c.logoView->setAutoresizingMask(platform::ViewMinXMargin | platform::ViewHeightSizable);
    content->addSubview(c.logoView);

    c.extFuncCheckButton = std::make_shared<platform::Button>(Rect(12, 50, kWidth - 24, 24));
    c.extFuncCheckButton->setButtonType(platform::ButtonType::Switch);
    c.extFuncCheckButton->setTitle(localizedString("Add finished downloads to the conversion list"));
    content->addSubview(c.extFuncCheckButton);

    auto saveTo = platform::TextField::labelWithString(localizedString("Save to:"));
    saveTo->setFrame(Rect(12, 17, 110, 20));
    content->addSubview(saveTo);
    c.destFolderField = platform::TextField::labelWithString("");
    c.destFolderField->setFrame(Rect(126, 17, kWidth - 402, 20));
    c.destFolderField->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    c.destFolderField->setAutoresizingMask(platform::ViewWidthSizable);
    content->addSubview(c.destFolderField);
    auto browse = platform::Button::pushButton(localizedString("Browse..."), "", 124, 30);
    browse->setFrame(Rect(kWidth - 268, 12, 124, 30));
    auto open = platform::Button::pushButton(localizedString("Open Folder"), "", 124, 30);
    open->setFrame(Rect(kWidth - 136, 12, 124, 30));
    for (const auto& button : {browse, open}) {
        button->setAutoresizingMask(platform::ViewMinXMargin);
        content->addSubview(button);
    }

    auto self = c.shared_from_this();
    c.addButton->setTarget(self, &NXYoutubeControlller::userWantAddNew);
    c.downloadNowButton->setTarget(self, &NXYoutubeControlller::userStartDownload);
    c.cleanFinishedButton->setTarget(self, &NXYoutubeControlller::userWantCleanFinished);
    c.cleanAllButton->setTarget(self, &NXYoutubeControlller::userWantCleanAll);
    c.optionButton->setTarget(self, &NXYoutubeControlller::userWantOptionSetting);
    browse->setTarget(self, &NXYoutubeControlller::browse2SelectDestFolder);
    open->setTarget(self, &NXYoutubeControlller::OpenDestFolder);
}

}  // namespace

void DNRegisterYoutubeNib() {
    if (platform::Nib::isRegistered("NXYoutube")) return;
    platform::Nib::registerNibForOwner<NXYoutubeControlller>("NXYoutube", build);
}
