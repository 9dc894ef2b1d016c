// What a media node needs of the list cell that shows it. The cell itself belongs to the media
// list; a node holds its cell and asks it where it ends, and a file group tells the cells of its
// members that they are rows inside a group. Called on the main thread.
#pragma once

#include <cstdint>

class DNNodeCellProtocol {
public:
    virtual ~DNNodeCellProtocol() = default;

    // The bottom edge of the cell in list coordinates (frame origin y plus frame height).
    virtual float frameMaxY() const = 0;
    // 0 a top-level row, 1 a row inside a file group.
    virtual void setType(std::int32_t type) { (void)type; }
};
