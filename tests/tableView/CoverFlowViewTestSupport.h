// Helpers of the cover-flow view's tests: entries with two-coloured pictures (top and bottom
// halves differ, so upright and mirrored can be told apart) and the view shown in a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CoverFlowTestSupport.h"
#include "KitTestSupport.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Window.h"
#include "tableView/NXCoverFlowView.h"

namespace coverflowtest {

// A 160 x 120 picture, `top` over `bottom`.
inline platform::Image picture(platform::Color top, platform::Color bottom) {
    return platform::Image::drawn(platform::Size(160, 120), [&](platform::GraphicsContext& g) {
        g.fillRect(platform::Rect(0, 60, 160, 60), top);
        g.fillRect(platform::Rect(0, 0, 160, 60), bottom);
    });
}

inline NXCoverFlowView::Item item(std::string identity, platform::Color top, platform::Color bottom) {
    return {std::move(identity), picture(top, bottom), {}, {}};
}

// The colours of the entries "a", "b", ... in order; every bottom half is white.
inline platform::Color itemColour(std::size_t index) {
    static const platform::Color colours[] = {platform::Color::redColor(),   platform::Color::greenColor(),
                                              platform::Color::blueColor(),  platform::Color::yellow(),
                                              platform::Color::rgb(1, 0, 1), platform::Color::orange()};
    return colours[index % std::size(colours)];
}

// The same pictures each call, so equal calls give equal entries.
inline std::vector<NXCoverFlowView::Item> items(std::size_t count) {
    static std::vector<NXCoverFlowView::Item> made;
    while (made.size() < count)
        made.push_back(item(std::string(1, static_cast<char>('a' + made.size())), itemColour(made.size()),
                            platform::Color::whiteColor()));
    return {made.begin(), made.begin() + static_cast<std::ptrdiff_t>(count)};
}

// A cover flow of `count` entries at (20, 20) in a host view that records what reaches it, in a
// shown window, the cover flow first responder.
struct ShownCoverFlow {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<kittest::RecordingView> host;
    std::shared_ptr<NXCoverFlowView> view;

    explicit ShownCoverFlow(std::size_t count, platform::Size size = {275, 77}) {
        window = kittest::showWindow(platform::Rect(100, 100, size.width + 40, size.height + 40));
        host =
            std::make_shared<kittest::RecordingView>(platform::Rect(0, 0, size.width + 40, size.height + 40));
        view = std::make_shared<NXCoverFlowView>(platform::Rect(20, 20, size.width, size.height));
        window->contentView()->addSubview(host);
        host->addSubview(view);
        view->setContent(items(count));
        window->makeFirstResponder(view.get());
        kittest::pump();
    }
    ~ShownCoverFlow() { window->close(); }
    ShownCoverFlow(const ShownCoverFlow&) = delete;
    ShownCoverFlow& operator=(const ShownCoverFlow&) = delete;

    static platform::Point inWindow(platform::Point inView) { return {20 + inView.x, 20 + inView.y}; }
    void clickInView(platform::Point p) { kittest::click(*window, inWindow(p)); }
};

}  // namespace coverflowtest
