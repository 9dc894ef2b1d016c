// NXDVDInfoCapture: finds a picture for every new DVD node. For a mounted disc it identifies the
// disc with the disc identifier tool, asks the cover-art lookup library for the film's page,
// fetches the page, lets the library find the cover address in it and fetches the cover; every
// other source, and every failure, gets the placeholder picture.
//
// One shared instance runs the jobs one at a time, in the order the nodes were made, on its own
// queue thread; a job holds its node until it has run. The node's picture and cover flag are
// changed on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

class DNDVDNode;
class DNImage;

class NXDVDInfoCapture : public platform::Object {
public:
    // What a job needs from outside the model. A missing function counts as a failure of its step.
    struct Services {
        std::string identifierToolPath;  // the disc identifier tool
        std::string lookupLibraryPath;   // the cover-art lookup library
        // A blocking HTTP GET: the body, or nothing.
        std::function<std::optional<platform::Data>(const std::string& url)> fetch;
        // The picture in the data; null when the data is no picture.
        std::function<std::shared_ptr<DNImage>(const platform::Data& data)> imageWithData;
        // The 300 x 200 picture of a DVD without cover.
        std::function<std::shared_ptr<DNImage>()> placeholderImage;
    };

    // The shared instance, made on first use.
    static NXDVDInfoCapture& DVDInfoCapture();

    // A queue of width 1; the tool and library from the bundle's fws folder, fetches through the
    // platform's one-call URL fetch, pictures decoded by the image functions.
    NXDVDInfoCapture();

    Services services() const;
    // Jobs that start afterwards use the new services.
    void setServices(Services services);

    // Queues the job for the node.
    void captureDVDCoverForNode(const std::shared_ptr<DNDVDNode>& node);
    // The job itself; blocks the calling thread for the tool and the fetches.
    void doCaptureDVDCoverForNode(const std::shared_ptr<DNDVDNode>& node);

private:
    mutable std::mutex lock_;
    Services services_;                      // guarded by lock_
    platform::OperationQueue taskQueue_{1};  // locks itself
};
