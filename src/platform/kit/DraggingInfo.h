// platform::DraggingInfo: what a drop target learns about a drag passing over it: the files being
// dragged, where the mouse is, and what the source allows. Views receive file drags after
// View::registerForDraggedTypes({FilenamesPboardType}). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"

namespace platform {

// The one drag type the kit carries: local files, as text/uri-list with file:// addresses.
inline constexpr const char* FilenamesPboardType = "text/uri-list";

enum DragOperation : std::uint32_t {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = 0xffffffffu,
};

struct DraggingInfo {
    std::vector<std::string> filenames;  // absolute paths, percent-decoded
    Point draggingLocation;              // in the window's base coordinates
    std::uint32_t draggingSourceOperationMask = DragOperationCopy;
    Window* draggingDestinationWindow = nullptr;
};

// The local paths named by a text/uri-list: one address per line, lines starting with '#' are
// comments. Only file addresses on this machine (no host, or "localhost") are taken; their
// percent escapes are decoded. Anything else (other schemes, broken escapes, relative paths,
// paths holding a NUL) is left out.
std::vector<std::string> filenamesFromURIList(const std::string& uriList);

}  // namespace platform
