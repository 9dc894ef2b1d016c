/*
 * A drop passes through three steps: draggingEntered offers an operation, prepareForDragOperation
 * stores the paths and their kind, and performDragOperation gives the stored values to the host
 * list. Each step refuses while the window has an attached sheet, so a sheet that opens in
 * mid-drag still stops the drop.
 */
#include "tableView/NXDragDetectView.h"

#include "platform/kit/DraggingInfo.h"
#include "platform/kit/Window.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

NXDragDetectView::NXDragDetectView(const Rect& frame) : View(frame) {
    registerForDraggedTypes({FilenamesPboardType});
}

View* NXDragDetectView::hitTest(Point) {
    return nullptr;
}

bool NXDragDetectView::windowShowsSheet() const {
    return window() && window()->attachedSheet();
}

std::uint32_t NXDragDetectView::draggingEntered(const DraggingInfo& info) {
    if (windowShowsSheet() || info.filenames.empty()) return DragOperationNone;
    // Masking leaves no bit set when the drag's source does not permit copying, so such a drag is
    // not accepted.
    return info.draggingSourceOperationMask & DragOperationCopy;
}

bool NXDragDetectView::prepareForDragOperation(const DraggingInfo& info) {
    if (windowShowsSheet()) return false;
    // A file that is no video (a song, a text, a folder) is not dropped here without a word: the
    // loader reads it and names it among the files it passed over.
    fileListArray_ = info.filenames;
    if (!fileListArray_.empty()) dragFileKind_ = NXDragContentMediaFiles;
    return !fileListArray_.empty();
}

// Kinds fall into two halves: media files and photo folders, and everything else. With kind 1,
// filesOrPhotos is true, so a photo or file list accepts and a DVD list refuses.
bool NXDragDetectView::listTakesKind(std::int32_t tableMediaType, std::int32_t kind) {
    const bool filesOrPhotos = kind == NXDragContentMediaFiles || kind == NXDragContentPhotoFolders;
    switch (tableMediaType) {
        case NXMediaTablePhotos:
        case NXMediaTableFiles:
            return filesOrPhotos;
        case NXMediaTableDVDs:
            return !filesOrPhotos;
        default:
            return true;
    }
}

bool NXDragDetectView::performDragOperation(const DraggingInfo&) {
    const auto list = hoster();
    if (windowShowsSheet() || !list) return false;
    if (!listTakesKind(list->tableMediaType(), dragFileKind_) || fileListArray_.empty()) return false;
    list->draggingFileIntoTable(NXDragContent{fileListArray_, dragFileKind_});
    return true;
}
