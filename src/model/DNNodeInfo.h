// DNNodeInfo: the base name of a node's output file and the tags written into the output (title,
// artist, comments, genre). Nodes fill it when they are made; the list cell and the tag sheet
// change it; the argument builders read it. Empty texts stand for absent values. Same threading
// as the node that holds it.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class DNNodeInfo : public platform::Object {
public:
    DNNodeInfo() = default;

    // An independent copy of all five values.
    std::shared_ptr<DNNodeInfo> copy() const { return std::make_shared<DNNodeInfo>(*this); }

    // Base name for the output file; the builders add the folder and the profile's suffix.
    const std::string& outputName() const { return outputName_; }
    void setOutputName(std::string value) { outputName_ = std::move(value); }
    // The title tag, also the name shown for the node.
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string value) { displayName_ = std::move(value); }
    const std::string& artist() const { return artist_; }
    void setArtist(std::string value) { artist_ = std::move(value); }
    const std::string& comments() const { return comments_; }
    void setComments(std::string value) { comments_ = std::move(value); }
    const std::string& genre() const { return genre_; }
    void setGenre(std::string value) { genre_ = std::move(value); }

private:
    std::string outputName_;
    std::string displayName_;
    std::string artist_;
    std::string comments_;
    std::string genre_;
};
