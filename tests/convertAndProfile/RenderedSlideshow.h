// The converter fixture's slideshow for the conversion tests: a slideshow node made from the
// fixture's two photos, and the movie the renderer made of them (2 s of 160x120 at 25 fps, with
// music), attached the way the batch attaches a rendered movie.
#pragma once

#include <memory>
#include <string>

#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNGraphicsNode.h"

namespace slideshow_test {

constexpr double kMovieSeconds = 2;

// Not rendered yet: no file node. It takes a copy of the profile and the output name.
std::shared_ptr<DNGraphicsNode> fixtureSlideshow(const std::shared_ptr<DNProfile>& profile,
                                                 const std::string& outputName);
// The same of the photos of another folder.
std::shared_ptr<DNGraphicsNode> slideshowOfFolder(const std::string& folder,
                                                  const std::shared_ptr<DNProfile>& profile,
                                                  const std::string& outputName);
// Rendered: its file node is the fixture movie, with the slideshow's tags and profile.
std::shared_ptr<DNGraphicsNode> renderedSlideshow(const std::shared_ptr<DNProfile>& profile,
                                                  const std::string& outputName);
// The fixture movie.
std::string slideshowMovie();

}  // namespace slideshow_test
