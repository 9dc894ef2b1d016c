// Helpers of the slideshow editor tests: a slideshow of plain-coloured photos in folders, music
// made by ffmpeg, and the editor sheet loaded from its interface file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "model/DNGraphicsNode.h"
#include "platform/graphics/Color.h"

namespace slideshoweditortest {

// Photos of the colours in a new folder, named p0.jpg, p1.jpg, ... in that order.
std::string photoFolder(const std::string& prefix, const std::vector<platform::Color>& colours,
                        int width = 32, int height = 24);
// A sine tone of the length made by ffmpeg; the extension chooses the format.
std::string tone(const std::string& path, double seconds, int frequency = 440);
// A tone of the length, made once for the program (ffmpeg is the slow part).
const std::string& music(double seconds);
// A slideshow of the folders, in their order.
std::shared_ptr<DNGraphicsNode> slideshowOf(const std::vector<std::string>& folders);
// A new editor from the interface file.
std::shared_ptr<DNImageEditor> loadEditor();
// Paths of the photos of the editor's flat list.
std::vector<std::string> photoPaths(const DNImageEditor& editor);
// Converts the slideshow with the real batch on a worker thread, as the progress sheet does,
// reporting to `sheet`, and answers the batch once it has ended.
std::shared_ptr<NXBatchConverter> convertInBatch(const std::shared_ptr<DNGraphicsNode>& show,
                                                 std::shared_ptr<NXConvertProgressSheet> sheet);

}  // namespace slideshoweditortest
