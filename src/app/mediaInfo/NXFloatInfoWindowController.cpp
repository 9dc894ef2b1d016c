/*
 * Drives the information window: it turns a selected node into a tree of keys and values and hands
 * that tree to the outline on request. Both entry points, showing and selection change, first sort
 * out the kinds that hide the window and then go through refreshViewWithNode, which rebuilds
 * dataSource_ and reloads the outline. The outline holds no facts of its own but asks for them
 * through the three data source methods, so each change of dataSource_ is followed by reloadData.
 * The window itself is loaded on demand by loadWindow, so window_ and outline_view are null until
 * then.
 */
#include "app/mediaInfo/NXFloatInfoWindowController.h"

#include <cmath>

#include "app/mediaInfo/NXMediaInfoTree.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/kit/Screen.h"

namespace {

// A photo slideshow, a DVD title and a file group have no facts of their own to show.
bool hidesTheWindow(const NXBasicMediaNode& node) {
    const auto type = static_cast<std::uint32_t>(node.mediaType());
    return type == 1 || type == 3 || type == 5;
}

// Trailing slashes go first, so "/discs/MOVIE/" gives "MOVIE". Without any slash find_last_of
// returns npos, and npos + 1 wraps to 0, which keeps the whole text.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed.substr(trimmed.find_last_of('/') + 1);
}

}  // namespace

NXFloatInfoWindowController& NXFloatInfoWindowController::shareInstance() {
    // Lives for the whole run, as the window it owns does.
    static auto* instance =
        new std::shared_ptr<NXFloatInfoWindowController>(std::make_shared<NXFloatInfoWindowController>());
    return **instance;
}

// Can be called repeatedly: once window_ is set it returns at once. True means that window_ is
// set, as the load result alone is not enough.
bool NXFloatInfoWindowController::loadWindow() {
    if (window_) return true;
    NXRegisterFloatInfoNib();
    return platform::Nib::loadNibNamed("FloatInfo", *this) && window_;
}

void NXFloatInfoWindowController::showWindowWithNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (!node) return;
    if (hidesTheWindow(*node)) {
        hiddenTheWindow();
        return;
    }
    if (!loadWindow()) return;
    // Filled before it is ordered front, so the window does not appear with the facts of an
    // earlier node.
    refreshViewWithNode(node);
    // Only a hidden window is placed; one that already shows stays where the user moved it.
    if (!window_->isVisible()) {
        choosePerfectPosition();
        window_->orderFront();
    }
}

void NXFloatInfoWindowController::onSelectionDidChangedNotification(
    const std::shared_ptr<NXBasicMediaNode>& node) {
    if (!node) return;
    if (hidesTheWindow(*node)) {
        hiddenTheWindow();
        return;
    }
    // Does not load the window: before the first showing window_ is null and the selection is
    // ignored.
    if (window_ && window_->isVisible()) refreshViewWithNode(node);
}

void NXFloatInfoWindowController::hiddenTheWindow() {
    if (window_) window_->orderOut();
}

void NXFloatInfoWindowController::refreshViewWithNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (!node || !loadWindow()) return;
    // Cleared before the kind is known, so a node that is neither a file nor a DVD ends with an
    // empty outline.
    dataSource_.clear();
    // typeid matches the exact class, which is what permits the static_cast below; a class derived
    // from DNFileNode would not match.
    if (typeid(*node) == typeid(DNFileNode)) {
        const auto& file = static_cast<const DNFileNode&>(*node);
        window_->setTitle(lastPathComponent(file.path()));
        dataSource_ = NXMediaInfoTreeOfFile(file);
    } else if (typeid(*node) == typeid(DNDVDNode)) {
        const auto& dvd = static_cast<const DNDVDNode&>(*node);
        if (dvd.sourceInfo()) window_->setTitle(lastPathComponent(dvd.sourceInfo()->path()));
        dataSource_ = NXMediaInfoTreeOfDVD(dvd);
    }
    // Comes last, since the outline reads dataSource_ through the methods below while it reloads.
    outline_view->reloadData();
}

platform::Point NXFloatInfoWindowController::perfectOrigin(const platform::Rect& main,
                                                           const platform::Rect& window,
                                                           const std::vector<platform::Rect>& screens) {
    platform::Rect screen = screens.empty() ? platform::Rect() : screens.front();
    for (const auto& candidate : screens) {
        if (candidate.containsPoint(main.center())) {
            screen = candidate;
            break;
        }
    }
    // The gap must be wider than the window, not equal to it. On a screen from 0 to 1440 with a
    // window 400 wide, a main window from 500 to 1300 puts it at x = 100. One from 200 to 1000
    // leaves too little on the left but 440 on the right, so it goes to x = 1000. In both cases
    // the bottom edges line up.
    if (main.minX() - screen.minX() > window.width()) return {main.minX() - window.width(), main.minY()};
    if (screen.maxX() - main.maxX() > window.width()) return {main.maxX(), main.minY()};
    // Whole points, so that the window lands where it was placed.
    return {std::floor(screen.minX() + (screen.width() - window.width()) * 0.5),
            std::floor(screen.minY() + (screen.height() - window.height()) * 0.5)};
}

void NXFloatInfoWindowController::choosePerfectPosition() {
    auto main = mainWindow_.lock();
    // Without a main window, or once it is gone, the window keeps its present origin.
    if (!window_ || !main) return;
    std::vector<platform::Rect> screens;
    for (const auto& screen : platform::Screen::screens()) screens.push_back(screen.frame());
    window_->setFrameOrigin(perfectOrigin(main->frame(), window_->frame(), screens));
}

bool NXFloatInfoWindowController::windowShouldClose(platform::Window&) {
    dataSource_.clear();
    // The outline must forget its rows together with the tree they came from. The next
    // showWindowWithNode builds a new tree.
    if (outline_view) outline_view->reloadData();
    return true;
}

int NXFloatInfoWindowController::numberOfChildrenOfItem(controls::OutlineView&,
                                                        const platform::ObjectPtr& item) {
    // A null item stands for the invisible root, whose children are the top-level headings.
    if (!item) return static_cast<int>(dataSource_.size());
    auto node = std::dynamic_pointer_cast<NXObjKV>(item);
    return node ? static_cast<int>(node->children().size()) : 0;
}

platform::ObjectPtr NXFloatInfoWindowController::child(controls::OutlineView&, int index,
                                                       const platform::ObjectPtr& item) {
    const NXObjKV::Children* list = &dataSource_;
    if (item) {
        auto node = std::dynamic_pointer_cast<NXObjKV>(item);
        if (!node) return nullptr;
        list = &node->children();
    }
    // Checked for a negative index before the cast to an unsigned type; an index outside the list
    // gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= list->size()) return nullptr;
    return (*list)[static_cast<std::size_t>(index)];
}

std::string NXFloatInfoWindowController::objectValue(controls::OutlineView&,
                                                     const controls::TableColumn& column,
                                                     const platform::ObjectPtr& item) {
    auto node = std::dynamic_pointer_cast<NXObjKV>(item);
    if (!node) return {};
    if (column.identifier == "key") return node->key();
    if (column.identifier == "value") return node->value();
    return {};
}
