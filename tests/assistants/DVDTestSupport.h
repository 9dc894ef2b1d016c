// Shared helpers of the DVD tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"

class DNImage;

namespace dvd_testing {

// The tiny DVD that the fixture script makes (on the first call): the folder that holds
// VIDEO_TS, and the ISO image of the same disc.
std::string fixtureFolder();
std::string fixtureImage();

// A title with one video stream of the size, audio streams given as (language, codec, channels,
// identifier), and subpicture streams named by their language.
struct Audio {
    std::string language;
    std::string codec;
    int channels = 2;
    int identifier = 0x80;
};
std::shared_ptr<DNDVDTitle> makeTitle(int index, int length, DNSize picture = {720, 576},
                                      const std::vector<Audio>& audio = {},
                                      const std::vector<std::string>& subpictures = {});

// A node holding the titles (each with the node as parent), without a cover-art job.
std::shared_ptr<DNDVDNode> makeNode(const std::vector<std::shared_ptr<DNDVDTitle>>& titles);

// An empty picture object, told apart from others by its address.
std::shared_ptr<DNImage> markerImage();

// Runs the main loop until the condition holds or the seconds have passed.
bool waitFor(const std::function<bool()>& condition, double seconds = 10);

}  // namespace dvd_testing
