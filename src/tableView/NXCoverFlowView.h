// NXCoverFlowView: a strip of pictures in the cover-flow manner. One item per content entry in a
// row; the selected item faces the viewer in the middle, lifted towards the eye, the items before
// it turn to the left and those after it to the right, pushed together, the nearer ones in front,
// each with a mirrored reflection below. Clicks, the arrow keys and an optional scroller (hidden
// unless asked for) move the selection; Return and a double click send the action. Changes of the
// selection animate over 0.7 s, 2.1 s while Shift or Caps Lock is down. Items are layers of the
// kit; the view draws nothing itself. Content changes only touch the items of entries that came
// or went: the others keep their layers.
//
// Its one user in the program is the group row, which makes it in code and binds its content to
// the members' thumbnails. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/kit/LayerView.h"
#include "tableView/NXCoverFlowLayout.h"

namespace platform {
class Binding;
class ObservableObject;
class ScrollLayer;
}  // namespace platform
class NXCoverFlowScroller;
class NXCoverFlowAccessoryController;

class NXCoverFlowView : public platform::LayerView {
public:
    // One entry of the content. Entries are the same entry when their identities are equal; an
    // entry that stays with another picture keeps its layer and shows the new picture.
    struct Item {
        std::string identity;
        // The picture; when it is invalid, `imageData` (an encoded picture) is read instead, and
        // without either the placeholder shows.
        platform::Image image;
        std::vector<std::uint8_t> imageData;
        // The entry of the bound content it was made from; null for entries set directly.
        platform::Value representedObject;

        friend bool operator==(const Item& a, const Item& b);
    };

    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
    // How long a change of selection moves the items, with and without Shift or Caps Lock.
    static constexpr double animationDuration = 0.7;
    static constexpr double slowAnimationDuration = 2.1;

    explicit NXCoverFlowView(const platform::Rect& frame);
    ~NXCoverFlowView() override;

    // --- content
    const std::vector<Item>& content() const { return content_; }
    // Entries equal to the current ones change nothing. A selection past the new end moves to
    // the last entry, so one item always faces the viewer.
    void setContent(std::vector<Item> content);

    // --- selection
    std::int32_t selectionIndex() const { return selectionIndex_; }
    // An index outside the content is ignored.
    void setSelectionIndex(std::int32_t index);
    // Null when the content is empty.
    const Item* selectedObject() const;
    // Selects the first entry with that identity; nothing when there is none.
    void setSelectedObject(const std::string& identity);
    // Called when the user's click, key or scroller moves the selection, with the new index.
    void setSelectionDidChangeHandler(std::function<void(std::int32_t)> handler);
    // Sent on Return and on a double click; without one these go on to the next responder.
    void setAction(std::function<void(NXCoverFlowView&)> action);
    bool hasAction() const { return static_cast<bool>(action_); }

    // --- the accessory: a controller's view shown centred below the items, which is told the
    // selected entry at once and whenever the selection is set (null while the content is
    // empty). Items make room for it. Setting the current controller again changes nothing; a controller
    // that is replaced has its view taken away.
    const std::shared_ptr<NXCoverFlowAccessoryController>& accessoryController() const {
        return accessoryController_;
    }
    void setAccessoryController(std::shared_ptr<NXCoverFlowAccessoryController> controller);

    // --- bindings: the content and the selection index may follow keys of a model object, which
    // must outlive the binding or unbind it. The bound content is an array; the value at the image
    // key path of each entry (dotted keys through dictionaries; the entry itself without a key
    // path) is a picture's encoded data, and the entry itself is its identity: equal entries are one
    // entry, and an entry that stays in the array keeps its item wherever it moves. While
    // the selection index is bound, the user's clicks, keys and scroller write the chosen index to
    // the model, and the model's value moves the view.
    void bindContent(platform::ObservableObject& object, const std::string& key);
    void bindSelectionIndex(platform::ObservableObject& object, const std::string& key);
    void unbindContent();
    void unbindSelectionIndex();
    const std::string& imageKeyPath() const { return imageKeyPath_; }
    // Reads the bound content again with the new key path.
    void setImageKeyPath(std::string keyPath);
    // The entries an array of the bound content's kind makes.
    static std::vector<Item> itemsFromValue(const platform::Value& content, const std::string& imageKeyPath);

    // --- sizing
    // With autoresizing on (the default) items take two thirds of the view's height less the
    // scroller's room, with the stored size's aspect ratio; off, the stored size itself.
    platform::Size itemSize() const;
    // A width or height that is not above 0 stores 35 or 25.
    void setItemSize(platform::Size size);
    bool autoresizesItems() const { return autoresizesItems_; }
    void setAutoresizesItems(bool autoresizes);
    bool showsScrollbar() const { return showsScrollbar_; }
    void setShowsScrollbar(bool shows);
    // The picture items without one of their own show, centred on a dark backdrop.
    const platform::Image& placeholderIcon() const { return placeholderIcon_; }
    void setPlaceholderIcon(const platform::Image& icon);

    // --- items on screen (the view's coordinates)
    // The item shown at the point, searched front to back; NotFound when none is.
    std::size_t indexOfItemAtPoint(platform::Point point) const;
    // The bounding box of the item's picture as shown; empty outside the content.
    platform::Rect rectForItemAtIndex(std::size_t index) const;

    NXCoverFlowScroller& scroller() const { return *scroller_; }
    // The layers of the items, in content order (for tests and pictures).
    std::vector<std::shared_ptr<platform::Layer>> itemLayers() const;
    platform::ScrollLayer& scrollLayer() const { return *scrollLayer_; }

    // --- the view
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;
    void viewWillMoveToSuperview(platform::View* newSuperview) override;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;

private:
    class ItemLayout;
    class ItemLayer;

    void buildLayerTree();
    void placeContainer();
    std::shared_ptr<ItemLayer> insertItemLayer(const Item& item);
    std::shared_ptr<ItemLayer> layerForIdentity(const std::string& identity) const;
    void loadImage(ItemLayer& layer, const Item& item);
    void layoutItems();
    NXCoverFlowLayout currentLayout() const;
    const platform::Image& placeholder();
    void userSelect(std::int64_t index);
    void scrollerChanged();
    double durationForCurrentEvent() const;
    std::optional<std::size_t> indexOfIdentity(const std::string& identity) const;
    void tellAccessorySelection();

    std::int32_t selectionIndex_ = 0;
    std::vector<Item> content_;
    std::shared_ptr<platform::Layer> containerLayer_;
    std::shared_ptr<platform::ScrollLayer> scrollLayer_;
    std::shared_ptr<ItemLayout> itemLayout_;
    std::shared_ptr<NXCoverFlowScroller> scroller_;
    platform::Size storedItemSize_ = NXCoverFlowLayout::defaultItemSize;
    bool autoresizesItems_ = true;
    bool showsScrollbar_ = false;
    platform::Image placeholderIcon_;
    platform::Image placeholder_;
    platform::Size placeholderItemSize_;
    std::function<void(std::int32_t)> selectionDidChange_;
    std::function<void(NXCoverFlowView&)> action_;
    std::shared_ptr<NXCoverFlowAccessoryController> accessoryController_;
    std::shared_ptr<platform::View> accessoryView_;
    std::string imageKeyPath_;
    std::unique_ptr<platform::Binding> contentBinding_;
    std::unique_ptr<platform::Binding> selectionBinding_;
};

// What shows below a cover flow's items and follows its selection.
class NXCoverFlowAccessoryController {
public:
    virtual ~NXCoverFlowAccessoryController() = default;
    // The view to show; asked once, when the controller is set.
    virtual std::shared_ptr<platform::View> view() = 0;
    // The selected entry, or null; valid only during the call.
    virtual void setRepresentedObject(const NXCoverFlowView::Item* item) = 0;
};
