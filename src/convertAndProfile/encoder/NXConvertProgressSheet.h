// What the batch driver tells the progress sheet while a batch runs: how many items there are,
// which one converts now, whether it failed and why, what it wrote, and the engine's events. The
// sheet is interface, so the driver calls every one of these on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convertAndProfile/encoder/DNConvertFailure.h"

class NXBasicMediaNode;

// An item of the batch that was not converted.
struct NXConvertFailedItem {
    std::string name;  // the source's name as the media list shows it
    DNConvertFailure failure;
    bool operator==(const NXConvertFailedItem&) const = default;
};

class NXConvertProgressSheet {
public:
    virtual ~NXConvertProgressSheet() = default;

    virtual void setTotalConvertCount(std::int32_t count) = 0;
    // The item that converts from now on.
    virtual void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) = 0;
    // Whether the item just finished failed.
    virtual void setStartConvertFailed(bool failed) = 0;
    // An item that failed, and why; an item the user stopped is none.
    virtual void addFailedItem(const NXConvertFailedItem&) {}
    // The output of an item that was converted.
    virtual void addConvertedOutput(const std::string&) {}
    // Whether the conversion view is the one shown, and the switch to it.
    virtual bool isShowConvertView() const = 0;
    virtual void showConvertViewView() = 0;
    // The switch to the photos view, where a slideshow's rendering shows.
    virtual void showPhotos2VideoView() {}
    // A slideshow's rendering is about to begin: what the photos view showed of an earlier one goes.
    virtual void slideshowRenderingBegins() {}
    // An engine event; DNConvertEventStarted when the item's engine run, or a slideshow's
    // rendering, has begun.
    virtual void zadodededStateDidChanged(std::int32_t code) = 0;
};
