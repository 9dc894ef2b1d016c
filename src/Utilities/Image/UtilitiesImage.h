// The image functions of the utilities: the placeholder picture for a source without one, a
// picture drawn centred on another, thumbnails of picture files, and a gloss over a picture.
// None keeps state; each draws into a bitmap of its own, so all run on any thread. Drawing text
// (a placeholder with a caption) needs the graphical application.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Utilities/Image/DNImage.h"
#include "platform/graphics/GraphicsContext.h"

// A bitmap copy of the picture at its size (a vector picture is rendered); an invalid image for
// an invalid one.
platform::Image DNCreateCGImageFromImage(const platform::Image& image);

// A black picture of the size with the caption (bold, 60 points, red) centred on it, or without a
// caption the bundle's logo "Ostrelle" (of any picture type) centred at its own size (black alone
// when the logo is missing). Null for a size without area.
std::shared_ptr<DNImage> DNCreatePlaceholderImage(float width, float height,
                                                  const std::optional<std::string>& caption = std::nullopt);

// A copy of the background with the overlay drawn centred on it at the overlay's own size. Null
// when the background is invalid.
std::shared_ptr<DNImage> DNCompositeImageCentered(const platform::Image& background,
                                                  const platform::Image& overlay);

// A thumbnail of a picture file, given as a path or a "file://" address: the picture scaled to fit
// within width x height, keeping its proportions (a picture that fits already keeps its size).
// Null when the file is no picture this program reads, for another kind of address, or for a box
// without area.
std::shared_ptr<DNImage> ThumbnailOfImage(const std::string& file, float width, float height);

// A copy of the picture with a white gloss over its upper part. Null for an invalid picture.
std::shared_ptr<DNImage> DNGlossyImage(const platform::Image& image);
// Draws a curved white gloss over the upper part of a width x height area of the context.
void DNDrawGloss(platform::GraphicsContext& context, float width, float height);
