/*
 * Builds slideshow nodes for the conversion tests, either unrendered or with the fixture movie
 * attached. The unrendered path makes a node from a folder, runs the main loop until the thumbnail
 * arrives, and then sets the profile and output name. The rendered path starts from that node and
 * converts it to a file node. Either path throws when its fixture cannot be prepared.
 */
#include "RenderedSlideshow.h"

#include <stdexcept>

#include "EngineTestSupport.h"
#include "platform/foundation/RunLoop.h"

namespace slideshow_test {

std::shared_ptr<DNGraphicsNode> fixtureSlideshow(const std::shared_ptr<DNProfile>& profile,
                                                 const std::string& outputName) {
    return slideshowOfFolder(dazuruziv::testing::media("slideshow"), profile, outputName);
}

std::shared_ptr<DNGraphicsNode> slideshowOfFolder(const std::string& folder,
                                                  const std::shared_ptr<DNProfile>& profile,
                                                  const std::string& outputName) {
    auto show = DNGraphicsNode::graphicsNodeWithDir(folder);
    // The thumbnail comes through the main loop; wait for it so that nothing is left queued.
    if (!platform::RunLoop::main().runUntil([&] { return show->thumbnail() != nullptr; }, 20))
        throw std::runtime_error("the fixture slideshow got no thumbnail");
    show->setProfile(profile);
    show->nodeInfo()->setOutputName(outputName);
    return show;
}

std::shared_ptr<DNGraphicsNode> renderedSlideshow(const std::shared_ptr<DNProfile>& profile,
                                                  const std::string& outputName) {
    auto show = fixtureSlideshow(profile, outputName);
    // The profile and output name are already set here, because the file node made from the movie
    // takes over the slideshow's profile.
    show->convertGraphicsNodeToFileNode(slideshowMovie());
    if (!show->fileNode()) throw std::runtime_error("the loader refused the fixture slideshow movie");
    return show;
}

std::string slideshowMovie() {
    return dazuruziv::testing::media("slideshow.mov");
}

}  // namespace slideshow_test
