// NXYoutubeView: the downloader's list of jobs, a scroll view that stacks one row (DNYoutubeCell)
// per job, 85 points high, in the order the jobs were added. It hands the rows' clicks to its
// delegate, the downloader window. Rows move to their places in half a second (a new one slides
// in from above) and fade out as they leave. Main thread only.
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
    // Moves every row to its place (animated where it changes), unselects them and brings the end
    // of the list into view.
    void reloadData();
    // Take the job's row out at once; the rows below move up at the next reloadData.
    void removeVideoAtIndex(long index);
    void removeVideo(const DNYoutubeNodePtr& job);
    // Fades the jobs' rows out together, waiting for it, then takes them out.
    void removeVideos(const std::vector<DNYoutubeNodePtr>& jobs);
    void removeFinishedVideo();
    void removeAllVideo();
    void scroll2Index(long index);
    // The first selected job in list order; null when none is.
    DNYoutubeNodePtr selelectedNode() const;
    // The row of a job; null when the job is not in the list.
    std::shared_ptr<DNYoutubeCell> cellOf(const DNYoutubeNodePtr& job) const;

    static constexpr double kLayoutDuration = 0.5;
    static constexpr double kRemoveFadeDuration = 0.25;
    static constexpr double kRemoveRowFadeDuration = 0.3;
    static constexpr double kFadeFrameRate = 30;

    // --- called by the rows
    void youtubeCellSelected(DNYoutubeCell* cell);
    void youtubeCellPlay(DNYoutubeCell* cell);
    void youtubeCellSkipped(DNYoutubeCell* cell);
    void youtubeCellRemove(DNYoutubeCell* cell);
    bool canPlay() const;

    void setFrameSize(platform::Size size) override;

private:
    double rowWidth() const;
    void placeRows(bool animate);
    // Fades the jobs' rows out together, waiting for it to end.
    void fadeOut(const std::vector<DNYoutubeNodePtr>& jobs, double duration);
    void unselectAll(const DNYoutubeCell* except);

    std::vector<DNYoutubeNodePtr> datasource_;
    std::vector<std::shared_ptr<DNYoutubeCell>> cells_;
    std::weak_ptr<NXYoutubeViewDelegate> delegate_;
};
