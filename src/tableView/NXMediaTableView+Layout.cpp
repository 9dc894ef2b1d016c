// The media list's layout: numbering and stacking the rows, sizing the document, carrying out
// the pending scroll request, the end of a resize, and the hover re-test broadcast.
#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/AnimationContext.h"
#include "platform/kit/Application.h"
#include "platform/kit/ViewAnimator.h"
#include "platform/kit/Window.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {
constexpr double RelayoutAnimationDuration = 0.5;
// How long a relayout with moving rows waits for them: a list of at most one node has nothing
// to watch move.
constexpr double RelayoutWait = 0.5;
constexpr double RelayoutWaitSingle = 0.01;
// A list whose rows fit keeps its document this much shorter, so that no scroller shows.
constexpr double FittingDocumentShortfall = 10;
// A row closer than this to the top or bottom edge is brought toward the middle.
constexpr double ScrollBandMargin = 80;
// The flags of the synthetic mouse event the re-test broadcast carries.
constexpr std::uint32_t BroadcastEventModifierFlags = 0x80120;

enum ScrollModel : std::int32_t { ScrollToTop = 0, ScrollToBottom = 1, ScrollToRow = 2 };
}  // namespace

double NXMediaTableView::placeCells(bool moveRows, bool animate) {
    const Rect visible = documentVisibleRect();
    double y = 0;
    const auto place = [&](DNCell& cell, bool direct) {
        const Rect current = cell.frame();
        if (moveRows && current.origin.y != y) {
            const Rect target(0, y, current.width(), current.height());
            const bool shows =
                visible.containsPoint({0, y}) || visible.containsPoint({0, y + current.height()});
            if (animate && shows && !direct)
                cell.animator().setFrame(target);
            else
                cell.setFrame(target);
        }
        y += cell.frame().height();
    };
    const NodeArray nodes = *datasource_;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NodePtr& node = nodes[i];
        const auto cell = DNCell::cellOfNode(node.get());
        if (!cell) continue;
        cell->setMainOrder_ChildOrder(static_cast<std::int32_t>(i), -1);
        place(*cell, false);
        if (node->isHiddenChildren()) continue;
        const NodeArray children = node->children();
        for (size_t j = 0; j < children.size(); ++j) {
            const auto childCell = DNCell::cellOfNode(children[j].get());
            if (!childCell) continue;
            childCell->setMainOrder_ChildOrder(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
            place(*childCell, childCell->isHidden());
        }
    }
    return y;
}

void NXMediaTableView::applyDocumentHeightRule(double stackHeight) {
    const double width = document_->frame().width();
    if (bounds().height() >= stackHeight) {
        document_->setFrame(Rect(0, 0, width, bounds().height() - FittingDocumentShortfall));
        return;
    }
    document_->setFrame(Rect(0, 0, width, stackHeight));
    if (_NXFlag.scroll) scrollDocumentView();
}

void NXMediaTableView::refreshViewWithNeedResetFrame(bool reset) {
    // The wait below runs events and timers, which may drop the last other owner of the list.
    const auto keepAlive = weak_from_this().lock();
    AnimationContext::beginGrouping();
    AnimationContext::currentContext().setDuration(RelayoutAnimationDuration);
    const double stackHeight = placeCells(reset, true);
    AnimationContext::endGrouping();
    if (reset) RunLoop::current().runFor(datasource_->size() > 1 ? RelayoutWait : RelayoutWaitSingle);
    applyDocumentHeightRule(stackHeight);
    document_->stickDVDRootCellIfEnabled();
}

void NXMediaTableView::repostionAllCellViewsWithoutAnimation() {
    applyDocumentHeightRule(placeCells(true, false));
    document_->stickDVDRootCellIfEnabled();
}

void NXMediaTableView::scrollViewToTopOrBottom(bool top) {
    _NXFlag.scroll = true;
    _NXFlag.scrollModel = top ? ScrollToTop : ScrollToBottom;
}

void NXMediaTableView::scrollViewToNodePath(const std::shared_ptr<NXMediaPath>& path) {
    if (!path || static_cast<std::uint32_t>(path->mainIndex()) >= datasource_->size()) {
        scrollViewToTopOrBottom(false);
        return;
    }
    _NXFlag.scroll = true;
    _NXFlag.scrollModel = ScrollToRow;
    _NXFlag.offsetMain = path->mainIndex();
    _NXFlag.offsetChild = path->childIndex();
}

void NXMediaTableView::scrollDocumentView() {
    if (!_NXFlag.scroll) return;
    ClipView& clip = *contentView();
    switch (_NXFlag.scrollModel) {
        case ScrollToTop:
            clip.scrollToPoint({0, 0});
            break;
        case ScrollToBottom: {
            const Rect document = document_->frame();
            clip.scrollToPoint({0, document.minY() + document.height() - clip.bounds().height()});
            break;
        }
        case ScrollToRow: {
            const auto node = mediaNodeAtPath(_NXFlag.offsetMain, _NXFlag.offsetChild);
            const auto cell = DNCell::cellOfNode(node.get());
            if (!cell) break;
            Rect band = documentVisibleRect();
            band.origin.y += ScrollBandMargin;
            band.size.height -= 2 * ScrollBandMargin;
            // Already well inside the visible area: the request waits for the next relayout.
            if (band.containsPoint(cell->frame().origin)) return;
            const double y = std::max(0.0, cell->frame().maxY() - clip.bounds().height() / 2);
            clip.scrollToPoint({0, y});
            break;
        }
        default:
            break;
    }
    _NXFlag.scroll = false;
}

void NXMediaTableView::viewDidEndLiveResize() {
    ScrollView::viewDidEndLiveResize();
    const float lastBottom =
        (!datasource_->empty() && datasource_->back()) ? datasource_->back()->cellMaxYValueWithChildren() : 0;
    // The clip view leaves its document alone: the document, and so the rows, follow the list here.
    const Rect document = document_->frame();
    document_->setFrame(
        Rect(document.origin, Size{cellWidth(), std::max<double>(lastBottom, frame().height())}));
}

void NXMediaTableView::mainWindowDidResizeFrame(const Notification&) {
    viewDidEndLiveResize();
}

void NXMediaTableView::scrollWheel(const Event& event) {
    ScrollView::scrollWheel(event);
    NotificationCenter::defaultCenter().post(DNNotificationScrollWheel, nullptr, {},
                                             {{DNScrollWheelEventKey, event}});
}

void NXMediaTableView::keyDown(const Event&) {
    // The list takes every key press and does nothing with it: the keyboard never moves the
    // selection.
}

void NXMediaTableView::reflectScrolledClipView(ClipView& clip) {
    ScrollView::reflectScrolledClipView(clip);
    if (document_) document_->stickDVDRootCellIfEnabled();
}

void NXMediaTableView::broadcastCellPositionDidChanged() {
    Window* target = window();
    if (!target && Application::exists()) target = Application::shared().keyWindow();
    std::map<std::string, std::any> userInfo;
    if (target) {
        userInfo[DNScrollWheelEventKey] =
            Event::mouseEvent(EventType::LeftMouseDown, target->mouseLocationOutsideOfEventStream(),
                              BroadcastEventModifierFlags, 0, target, 1);
    }
    NotificationCenter::defaultCenter().post(DNNotificationScrollWheel, nullptr, {}, std::move(userInfo));
}
