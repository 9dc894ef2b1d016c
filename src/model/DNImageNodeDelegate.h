// DNImageNodeDelegate: what holds a list of photo entries: a photo folder entry and the slideshow
// node both do.
#pragma once

#include <memory>
#include <vector>

class DNImageNode;

class DNImageNodeDelegate {
public:
    using ImageNodes = std::vector<std::shared_ptr<DNImageNode>>;

    virtual ~DNImageNodeDelegate() = default;
    virtual const ImageNodes& imageNodes() const = 0;
    virtual void setImageNodes(ImageNodes nodes) = 0;
};
