/*
 * Runs the slideshow sheet from opening to closing and carries the browser's edits straight into
 * the slideshow node. setGraphicsNode must come before displayOnWindow, which fills the controls,
 * shows the panel and opens the transition chooser. The browser shows one of two levels, the
 * slideshow's entries or the photos of the opened folder; displayedEntries reads that level and
 * displayedLevel is where changes to it go. After an edit the browser is reloaded and the preview
 * follows the new order. Closing drops the slideshow first and then ends the sheet, so later edits
 * find none and change nothing.
 */
#include "imageToVideo/editor/DNImageEditor.h"

#include <algorithm>

#include "Utilities/DNLogger.h"
#include "imageToVideo/editor/SlideshowEditRules.h"
#include "imageToVideo/views/SlideshowView.h"
#include "model/DNNodeTagController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

using platform::FileManager;

namespace {

// displayedEntries returns a reference, so the empty list for a missing slideshow has to outlive
// the call.
const DNImageNodeDelegate::ImageNodes kNoEntries;

std::string joinedNames(const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths) {
        if (!names.empty()) names += "\n";
        names += path;
    }
    return names;
}

}  // namespace

DNImageEditor::DNImageEditor()
    : display_durations_(slideshow_edit::fixedDurationChoices()),
      valueOfDuration_(slideshow_edit::durationText(slideshow_edit::kDefaultInterval)) {}

DNImageEditor::~DNImageEditor() {
    // The timer's callback holds the editor weakly and would do nothing now, but the run loop
    // would go on calling it.
    if (slideshowTimer_) platform::RunLoop::main().cancel(slideshowTimer_);
}

void DNImageEditor::setGraphicsNode(std::shared_ptr<DNGraphicsNode> node) {
    // The node is set before the level is shown, because the reload reads its entries; going to
    // the top level also drops an opened folder of the former slideshow.
    graphicsNode_ = std::move(node);
    displayLevel(nullptr);
}

void DNImageEditor::displayOnWindow(const std::shared_ptr<platform::Window>& window) {
    // While the sheet is up a second call is ignored; sheetDidEnd makes the next showing possible.
    if (shown_ || !graphicsNode_ || !panel) return;
    shown_ = true;
    setStatus({});
    if (audioList) audioList->reloadData();
    displayLevel(nullptr);
    refreshPreviewButton();
    showFirstPhoto();
    display_durations_ = slideshow_edit::fixedDurationChoices();
    setSortControlsFromSetting();
    // The field shows what the slideshow stores; a stored value the editor would not take is
    // replaced, so that field, setting and preview agree from the start.
    const float stored = graphicsNode_->setting() ? graphicsNode_->setting()->interval() : 0;
    // A stored 0.5 s, or the 0 of a missing setting, is below a second and becomes 2 s. Unlike
    // setValueOfDuration, storeInterval does not start the preview.
    storeInterval(slideshow_edit::acceptedInterval(stored).value_or(slideshow_edit::kDefaultInterval));
    refreshFigures();
    if (window) {
        std::weak_ptr<DNImageEditor> weak = weak_from_this();
        window->beginSheet(panel, [weak](platform::ModalResponse) {
            if (auto self = weak.lock()) self->sheetDidEnd();
        });
    } else {
        panel->center();
        panel->makeKeyAndOrderFront();
    }
    openTransitionChooser();
    reloadBrowser();
}

void DNImageEditor::onDone(platform::Control*) {
    onLeaveEditor();
    endSheet();
}

void DNImageEditor::onCancel(platform::Control*) {
    // Every change is in the slideshow already; there is nothing to take back.
    onLeaveEditor();
    endSheet();
}

void DNImageEditor::onLeaveEditor() {
    // Chooser and timer stop while the slideshow is still there; afterwards startSlideshowTimer
    // and openTransitionChooser refuse to run without it.
    closeTransitionChooser();
    stopSlideshowTimer();
    refreshPreviewButton();
    if (slideshowViewer) slideshowViewer->clear();
    graphicsNode_.reset();
    // A folder left here would still fill the browser, since displayedEntries looks at it before
    // the slideshow.
    displayedFolder_.reset();
}

void DNImageEditor::endSheet() {
    // As a sheet the panel is ended through its parent, and the handler given to beginSheet calls
    // sheetDidEnd; a panel standing on its own has no such handler, so sheetDidEnd is called
    // directly.
    if (platform::Window* parent = panel->sheetParent()) {
        parent->endSheet(panel.get());
        return;
    }
    sheetDidEnd();
}

void DNImageEditor::sheetDidEnd() {
    shown_ = false;
    panel->orderOut();
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}

// ----- the browser's levels

DNImageNodeDelegate& DNImageEditor::displayedLevel() {
    if (displayedFolder_) return *displayedFolder_;
    // Callers check the slideshow first: with no folder open this needs one, while
    // displayedEntries has an empty list to fall back on.
    return *graphicsNode_;
}

const DNImageNodeDelegate::ImageNodes& DNImageEditor::displayedEntries() const {
    if (displayedFolder_) return displayedFolder_->imageNodes();
    return graphicsNode_ ? graphicsNode_->imageNodes() : kNoEntries;
}

void DNImageEditor::displayLevel(std::shared_ptr<DNImageNode> folder) {
    displayedFolder_ = std::move(folder);
    if (goRootButton) goRootButton->setEnabled(stateOfGoRoot());
    // The selected numbers belong to the level just left; if kept, they would let onRemove take
    // unrelated entries of the new one.
    if (imageBrowserView) imageBrowserView->setSelectionIndexes({});
    reloadBrowser();
}

void DNImageEditor::reloadBrowser() {
    if (imageBrowserView) imageBrowserView->reloadData();
}

void DNImageEditor::photoListChanged() {
    reloadBrowser();
    refreshFigures();
    followPhotoOrder();
}

std::vector<std::shared_ptr<DNImageNode>> DNImageEditor::flatPhotoList() const {
    std::vector<std::shared_ptr<DNImageNode>> photos;
    if (!graphicsNode_) return photos;
    // Folders with 2 and 3 photos give a list of 5, with the second folder's first photo at
    // position 2. An entry without photos adds none. The preview and the chooser's tiles both
    // count by this order.
    for (const auto& entry : graphicsNode_->imageNodes()) {
        if (!entry) continue;
        for (const auto& photo : entry->imageNodes())
            if (photo) photos.push_back(photo);
    }
    return photos;
}

void DNImageEditor::onGoToRoot(platform::Control*) {
    displayLevel(nullptr);
}

void DNImageEditor::photoGridCellWasDoubleClicked(platform::PhotoGridView&, std::size_t index) {
    const auto& entries = displayedEntries();
    if (index >= entries.size() || !entries[index]) return;
    if (entries[index]->type() == DNImageNodeTypeFolder) displayLevel(entries[index]);
}

std::size_t DNImageEditor::numberOfItemsInPhotoGrid(platform::PhotoGridView&) {
    return displayedEntries().size();
}

platform::PhotoGridItem DNImageEditor::photoGridItemAtIndex(platform::PhotoGridView&, std::size_t index) {
    const auto& entries = displayedEntries();
    if (index >= entries.size() || !entries[index]) return {};
    const auto& entry = entries[index];
    // A folder shows its first photo.
    std::string picture = entry->path();
    if (entry->type() == DNImageNodeTypeFolder && !entry->imageNodes().empty() && entry->imageNodes().front())
        picture = entry->imageNodes().front()->path();
    return {picture, FileManager::lastPathComponent(entry->path())};
}

// ----- adding, removing and moving entries

void DNImageEditor::onAddPhotoFolder(platform::Control* sender) {
    auto openPanel = platform::OpenPanel::openPanel();
    openPanel->setCanChooseFiles(false);
    openPanel->setCanChooseDirectories(true);
    openPanel->setAllowsMultipleSelection(true);
    openPanel->setIdentifier("photos");
    openPanel->setTitle(platform::localizedString("Add Photo Folders"));
    platform::Window* window =
        sender && sender->window() ? sender->window() : static_cast<platform::Window*>(panel.get());
    std::weak_ptr<DNImageEditor> weak = weak_from_this();
    openPanel->beginSheetModalForWindow(window, [weak, openPanel](platform::ModalResponse code) {
        if (code != platform::ModalResponseOK) return;
        if (auto self = weak.lock()) self->appendPhotoFolders(openPanel->paths());
    });
}

void DNImageEditor::appendPhotoFolders(const std::vector<std::string>& folders) {
    if (!graphicsNode_) return;
    std::vector<std::string> withoutPhotos;
    for (const std::string& folder : folders) {
        // One folder is added at a time, so an unchanged number of entries tells which folder had
        // no photos: 3 before and 3 after refuses it, 4 accepts it.
        const std::size_t before = graphicsNode_->imageNodes().size();
        graphicsNode_->appendingPhotosWithDir({folder});
        if (graphicsNode_->imageNodes().size() == before) withoutPhotos.push_back(folder);
    }
    displayLevel(nullptr);
    photoListChanged();
    if (!withoutPhotos.empty()) {
        showMessage(
            platform::localizedString("No photos were found in these folders, so they were not added:"),
            joinedNames(withoutPhotos));
    }
}

void DNImageEditor::onRemove(platform::Control*) {
    if (imageBrowserView) removeEntriesAtIndexes(imageBrowserView->selectionIndexes());
}

void DNImageEditor::photoGridRemoveItemsAtIndexes(platform::PhotoGridView&,
                                                  const std::set<std::size_t>& indexes) {
    removeEntriesAtIndexes(indexes);
}

void DNImageEditor::removeEntriesAtIndexes(const std::set<std::size_t>& indexes) {
    if (!graphicsNode_ || indexes.empty()) return;
    DNImageNodeDelegate::ImageNodes kept;
    // The list is rebuilt from the entries that stay; erasing them one by one would shift the
    // later numbers. Of A, B, C, D without 1 and 2, A and D remain.
    const auto& entries = displayedEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!indexes.count(i)) kept.push_back(entries[i]);
    // With a folder open this drops photos from that folder, otherwise whole folder entries.
    displayedLevel().setImageNodes(std::move(kept));
    if (imageBrowserView) imageBrowserView->setSelectionIndexes({});
    photoListChanged();
}

bool DNImageEditor::photoGridCanMoveItems(platform::PhotoGridView&) {
    return graphicsNode_ && !stateOfGoRoot();
}

bool DNImageEditor::photoGridMoveItemsAtIndexes(platform::PhotoGridView& grid,
                                                const std::set<std::size_t>& indexes, std::size_t toIndex) {
    if (!photoGridCanMoveItems(grid)) return false;
    displayedLevel().setImageNodes(slideshow_edit::movedEntries(displayedEntries(), indexes, toIndex));
    reloadBrowser();
    // A move changes neither the number of photos nor the music, so the figures need no refresh;
    // only the first photos may differ.
    followPhotoOrder();
    return true;
}

// ----- sorting

void DNImageEditor::setSortControlsFromSetting() {
    const auto& setting = graphicsNode_ ? graphicsNode_->setting() : nullptr;
    if (!setting) return;
    // The setting holds sort keys, not pop-up rows, so they are translated here and back again in
    // onSortImageTypeChanged.
    if (sortBy) sortBy->selectItemAtIndex(slideshow_edit::popUpIndexForSortKey(setting->sortby()));
    if (sortType)
        sortType->selectItemAtIndex(slideshow_edit::directionIndexForSortOrder(setting->ascOrDesc()));
}

void DNImageEditor::onSortImageTypeChanged(platform::Control*) {
    if (!graphicsNode_ || !sortBy || !sortType) return;
    const std::optional<std::int32_t> key =
        slideshow_edit::sortKeyForPopUpIndex(sortBy->indexOfSelectedItem());
    if (key) {
        graphicsNode_->sortPhotoNode_withOrderType(
            *key, slideshow_edit::sortOrderForDirectionIndex(sortType->indexOfSelectedItem()));
    }
    reloadBrowser();
    followPhotoOrder();
}

// ----- messages

void DNImageEditor::showMessage(const std::string& message, const std::string& details) {
    lastMessage_ = details.empty() ? message : message + "\n" + details;
    DNLog("%s", lastMessage_.c_str());
    auto alert = platform::Alert::alertWithMessageText(message, {}, {}, {}, details);
    alert->setInformativeTextSelectable(true);
    // The alert is attached to the panel only while that is on screen.
    platform::Window* window = panel && panel->isVisible() ? panel.get() : nullptr;
    alert->beginSheetModalForWindow(window, [](platform::ModalResponse) {});
}

void DNImageEditor::setStatus(const std::string& text) {
    // An empty text clears the label but not lastMessage_, which keeps the last real message.
    if (!text.empty()) {
        lastMessage_ = text;
        DNLog("%s", text.c_str());
    }
    if (statusLabel) statusLabel->setStringValue(text);
}
