// The interface file "FloatInfo": a small utility window that does not take the keyboard, filled
// by a scrolling outline with the columns "key" and "value".
#include <algorithm>
#include <cmath>

#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "platform/graphics/Font.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ScrollView.h"

namespace {

// The key column grows with the language while the value column stays fixed: a key column of 170
// gives a window 380 wide.
constexpr double kValueColumnWidth = 210;
constexpr double kHeight = 420;
constexpr double kMinimumKeyColumnWidth = 170;
constexpr double kCellPadding = 16;

// The key column fits the longest translated key a file's tree can hold, one level in.
double keyColumnWidth() {
    // Starting from the minimum means that short translations never make the column narrower than
    // 170.
    double width = kMinimumKeyColumnWidth;
    const platform::Font font = platform::Font::systemFont(13);
    for (const char* key : {"Total Video Streams", "Total Audio Streams", "Total Subtitle Streams",
                            "Duration", "Video Codec", "Stream BitRate", "Frame Size", "Aspect Ratio",
                            "Frame Rate", "Audio Codec", "Channels", "Language", "Format"}) {
        // The translated text is measured, not the English key, so another language can widen the
        // column. Indentation and cell padding are added because the outline draws them in the
        // same column.
        width = std::max(width, font.widthOfString(platform::localizedString(key)) +
                                    2 * controls::OutlineView::kIndentationPerLevel + kCellPadding);
    }
    return std::ceil(width);
}

// Takes the controller by reference and fills its two outlets at the end; loadWindow tests window_
// afterwards to learn whether this worked.
void build(NXFloatInfoWindowController& controller) {
    const double keyWidth = keyColumnWidth();
    const double width = keyWidth + kValueColumnWidth;
    auto panel = std::make_shared<platform::Panel>(
        platform::Rect(0, 0, width, kHeight),
        platform::TitledWindowMask | platform::ClosableWindowMask | platform::UtilityWindowMask);
    panel->setBecomesKeyOnlyIfNeeded(true);
    panel->setFloatingPanel(true);
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, width, kHeight));
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    auto outline = std::make_shared<controls::OutlineView>(platform::Rect(0, 0, width, kHeight));
    outline->addTableColumn({"key", keyWidth});
    // What is left beside the key column, which is exactly kValueColumnWidth, so both columns
    // together fill the outline.
    outline->addTableColumn({"value", width - keyWidth});
    scroll->setDocumentView(outline);
    panel->contentView()->addSubview(scroll);

    // shared_from_this needs a controller that a shared_ptr already owns, as the one made in
    // shareInstance is.
    auto self = controller.shared_from_this();
    outline->setOutlineDataSource(self);
    panel->setDelegate(self);
    controller.window_ = panel;
    controller.outline_view = outline;
}

}  // namespace

void NXRegisterFloatInfoNib() {
    // loadWindow calls this before each load attempt, so a repeated call has to leave the first
    // registration in place.
    if (platform::Nib::isRegistered("FloatInfo")) return;
    platform::Nib::registerNibForOwner<NXFloatInfoWindowController>("FloatInfo", build);
}
