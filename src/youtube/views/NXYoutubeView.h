// NXYoutubeView: the downloader's list of jobs, a scroll view that stacks one row (DNYoutubeCell)
// per job, 85 points high, in the order the jobs were added. It hands the rows' clicks to its
// delegate, the downloader window. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/kit/ScrollView.h"
#include "youtube/DNYoutubeNode.h"

class DNYoutubeCell;

class NXYoutubeViewDelegate {
public:
    virtual ~NXYoutubeViewDelegate() = default;
    virtual void removeYoutubeNode(const DNYoutubeNodePtr&) {}
    virtual void selectYoutubeNode(const DNYoutubeNodePtr&) {}
    virtual void playYoutubeNode(const DNYoutubeNodePtr&) {}
    virtual void skippedYoutubeNode(const DNYoutubeNodePtr&) {}
    // Whether the rows offer to play their job (there is a preview to play it in).
    virtual bool canPlayYoutubeNode() const { return false; }
};

class NXYoutubeView : public platform::ScrollView {
public:
    explicit NXYoutubeView(const platform::Rect& frame);

    const std::vector<DNYoutubeNodePtr>& dataSource() const { return datasource_; }
    void setDelegate(std::weak_ptr<NXYoutubeViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // A row for a new job at the end; the caller lays the list out with reloadData.
    void addYoutubeVideoWith(const DNYoutubeNodePtr& job, const platform::Image& cover);
    void addYoutubeVideo(const DNYoutubeNodePtr& job) { addYoutubeVideoWith(job, {}); }
    // Lays out every row, unselects them and brings the end of the list into view.
    void reloadData();
    void removeVideoAtIndex(long index);
    void removeVideo(const DNYoutubeNodePtr& job);
    void removeVideos(const std::vector<DNYoutubeNodePtr>& jobs);
    void removeFinishedVideo();
    void removeAllVideo();
    void scroll2Index(long index);
    // The first selected job in list order; null when none is.
    DNYoutubeNodePtr selelectedNode() const;
    // The row of a job; null when the job is not in the list.
    std::shared_ptr<DNYoutubeCell> cellOf(const DNYoutubeNodePtr& job) const;

    // --- called by the rows
    void youtubeCellSelected(DNYoutubeCell* cell);
    void youtubeCellPlay(DNYoutubeCell* cell);
    void youtubeCellSkipped(DNYoutubeCell* cell);
    void youtubeCellRemove(DNYoutubeCell* cell);
    bool canPlay() const;

    void setFrameSize(platform::Size size) override;

private:
    double rowWidth() const;
    void unselectAll(const DNYoutubeCell* except);

    std::vector<DNYoutubeNodePtr> datasource_;
    std::vector<std::shared_ptr<DNYoutubeCell>> cells_;
    std::weak_ptr<NXYoutubeViewDelegate> delegate_;
};
