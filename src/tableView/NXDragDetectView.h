// NXDragDetectView: the drop area laid over the media list, with the list's frame. It takes local
// files dragged from the desktop and hands them all to its host list, which passes them to its
// delegate: the file loader then names each one it passes over, and why, as it does for files
// handed to the program in any other way. It never takes clicks: hit testing goes through it to
// the rows below. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/View.h"

class NXMediaTableView;

// What a drop brings, as the list's delegate receives it.
enum NXDragContentType : std::int32_t {
    NXDragContentNone = 0,
    NXDragContentMediaFiles = 1,
    NXDragContentDVDFolders = 2,
    NXDragContentDiscImages = 3,
    NXDragContentPhotoFolders = 4,
};

// What the drop area hands its host list: the accepted paths, in the dragged order, and their kind.
struct NXDragContent {
    std::vector<std::string> files;
    std::int32_t type = NXDragContentNone;
};

class NXDragDetectView : public platform::View {
public:
    static constexpr int Tag = 10086;

    explicit NXDragDetectView(const platform::Rect& frame);

    std::shared_ptr<NXMediaTableView> hoster() const { return hoster_.lock(); }
    void setHoster(const std::shared_ptr<NXMediaTableView>& list) { hoster_ = list; }
    // The paths accepted from the current drag.
    const std::vector<std::string>& fileListArray() const { return fileListArray_; }
    void setFileListArray(std::vector<std::string> paths) { fileListArray_ = std::move(paths); }
    std::int32_t dragFileKind() const { return dragFileKind_; }

    int tag() const override { return Tag; }
    void setTag(int) override {}
    // Clicks, wheel turns and the pointer belong to the rows underneath.
    platform::View* hitTest(platform::Point point) override;

    // Copy while files are dragged over a window without a sheet, whatever they are.
    std::uint32_t draggingEntered(const platform::DraggingInfo& info) override;
    // Keeps every path of the drag, in order, as media files; true when there is one.
    bool prepareForDragOperation(const platform::DraggingInfo& info) override;
    // Hands the kept files to the host when its list can take them.
    bool performDragOperation(const platform::DraggingInfo& info) override;

private:
    bool windowShowsSheet() const;
    // Whether a list holding that media (NXMediaTableMediaType) takes content of the kind.
    static bool listTakesKind(std::int32_t tableMediaType, std::int32_t kind);

    std::weak_ptr<NXMediaTableView> hoster_;
    std::vector<std::string> fileListArray_;
    std::int32_t dragFileKind_ = NXDragContentNone;
};
