// The video editor's arithmetic between the preview and the source: the preview picture's scale
// (source pixels per preview point), the aspect fit of a picture in a view, and source pixels
// rounded to an even number. Pure functions; any thread.
#pragma once

#include "platform/graphics/Geometry.h"

struct DNVideoEditorScale {
    float scale = 1;      // source pixels per preview point
    platform::Size size;  // the preview picture in points
};

// Before the player has reported: pictures wider than 4:3 fit 400 points wide, others 300 high;
// pictures smaller than that keep scale 1. A zero size keeps scale 1 and gives a zero picture.
DNVideoEditorScale DNVideoEditorProvisionalScale(platform::Size source);
// Once the player reported the source size: the same rules without the lower bound, so a small
// picture is enlarged. A zero size gives nothing (the provisional scale stays).
bool DNVideoEditorFinalScale(platform::Size source, DNVideoEditorScale* result);

// The picture of `size` centred in `bounds`, as large as fits; a zero member counts as fitting.
platform::Rect DNVideoEditorAspectFit(platform::Size size, platform::Size bounds);

// The picture a stored frame of `stored` pixels shows at the display aspect `aspect` (a width and
// a height, as 16 x 9): as high as stored, as wide as the aspect makes it. A frame or an aspect
// with a zero or negative side is shown as stored.
platform::Size DNVideoEditorShownSize(platform::Size stored, platform::Size aspect);

// What removing the bars keeps of a source picture of `pixels`, as parts (0 to 1) of it with y
// growing upward: `found` is the picture free of bars in the preview's `frame` of pixels, y
// upward. Without bars the picture stays whole. Otherwise a preview pixel at the edge of a bar
// holds bar and picture mixed, and where in it the bar ends cannot be told: each edge next to a
// bar moves inward past that pixel, and every side becomes a multiple of 4 source pixels inside
// what is left, so that the crop keeps no row or column of a bar.
platform::Rect DNVideoEditorBarFreePart(const platform::Rect& found, platform::Size frame,
                                        platform::Size pixels);

// Preview points to source pixels rounded to the nearest even number, halves away from zero.
float DNVideoEditorEvenPixels(double points, double scale);

// A member of a selection rectangle that the sheet's number fields set.
enum DNVideoEditorRectMember { DNVideoEditorRectLeft, DNVideoEditorRectTop, DNVideoEditorRectWidth, DNVideoEditorRectHeight };

// The area, y growing upward in a frame `frameHeight` points high, with one member set to `points`:
// the top counts down from the frame's upper edge, and a new height keeps the upper edge in place.
platform::Rect DNVideoEditorRectWithMember(platform::Rect area, DNVideoEditorRectMember member, double points,
                                           double frameHeight);
// The most height the area may take, in points: down from its upper edge to the frame's bottom
// (a little more than the frame while that edge is at the frame's top).
double DNVideoEditorMaxHeightPoints(const platform::Rect& area, double frameHeight);
