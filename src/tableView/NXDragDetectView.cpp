#include "tableView/NXDragDetectView.h"

#include "Utilities/Utilities.h"
#include "platform/foundation/FileManager.h"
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
    return info.draggingSourceOperationMask & DragOperationCopy;
}

bool NXDragDetectView::prepareForDragOperation(const DraggingInfo& info) {
    if (windowShowsSheet()) return false;
    fileListArray_.clear();
    for (const auto& path : info.filenames) {
        // A folder is never a video, whatever its name ends with.
        if (!DNIsSupportedVideoFile(path) || FileManager::isDirectory(path)) continue;
        fileListArray_.push_back(path);
        dragFileKind_ = NXDragContentMediaFiles;
    }
    return !fileListArray_.empty();
}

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
