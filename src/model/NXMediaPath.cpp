/*
 * Makes a list position from its two indexes and prints it for logs, without checking either
 * index.
 */
#include "model/NXMediaPath.h"

#include <fmt/format.h>

std::shared_ptr<NXMediaPath> NXMediaPath::nodePathWithMainIndex_childIndex(std::int32_t mainIndex,
                                                                           std::int32_t childIndex) {
    auto path = std::make_shared<NXMediaPath>();
    path->setMainIndex(mainIndex);
    path->setChildIndex(childIndex);
    return path;
}

std::string NXMediaPath::description() const {
    // Row 2, child 0 ends in "main:2,child:0."; the cast to const void* lets fmt print the
    // object's address.
    return fmt::format("<NXMediaPath: {}>, main:{},child:{}.", static_cast<const void*>(this), mainIndex_,
                       childIndex_);
}
