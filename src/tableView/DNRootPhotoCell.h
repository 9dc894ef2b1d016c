// DNRootPhotoCell: the row of a photo slideshow (media type 1). It is a file row whose thumbnail
// box shows the slideshow's picture without a play button and whose source column names the
// photo folders, the number of photos and their total size instead of a file and its tracks. Its
// time range is the slideshow's length. Everything else (output name, profile icon, buttons,
// toolbar, menu, hover, requests) is the file row's; "Show in File Manager" shows the last photo
// folder. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tableView/DNRootCell.h"

class DNGraphicsNode;

class DNRootPhotoCell : public DNRootCell {
public:
    using DNRootCell::DNRootCell;

    std::shared_ptr<DNGraphicsNode> graphicsNode() const;
    // Nothing happens without a node.
    void updateCellContent() override;
    void showRootCellDataInFinder() override;

    const std::shared_ptr<platform::TextField>& folderNameField() const { return folderNameField_; }
    const std::shared_ptr<platform::TextField>& photoCount() const { return photoCount_; }
    const std::shared_ptr<platform::TextField>& folderSize() const { return folderSize_; }

    // "12 photos"; "1 photo".
    static std::string photoCountText(std::int64_t count);
    // Up to 1 MiB in Kb, above it in Mb, with one decimal: "1024.0 Kb", "1.0 Mb".
    static std::string photoSizeText(std::int64_t bytes);

protected:
    void createPreviewColumn() override;
    void createOrgInfoColumn() override;
    // A slideshow has no play state to follow.
    std::vector<std::string> observedNodeKeys() const override { return {"thumbnail"}; }
    std::shared_ptr<DNImage> nodeThumbnail() const override;

private:
    std::shared_ptr<platform::TextField> folderNameField_;
    std::shared_ptr<platform::TextField> photoCount_;
    std::shared_ptr<platform::TextField> folderSize_;
};
