// Where a picture subtitle's page, which covers the whole source picture, goes in an output frame,
// as a player lays it over the picture: at the page's own shape, upright whatever turn the picture
// was given, fitted whole into the picture the crop and scale leave, centred across it and
// standing on its foot. Whole, because a crop mostly takes away bars and edges where a subtitle is
// often drawn, and the words are the reason to burn it in. Pure arithmetic, any thread.
#pragma once

// A rectangle of a frame, in its pixels.
struct FrameArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// `pageShape` is the page's width over its height as shown (the picture's own shape when it is not
// above 0), `picture` where the picture lies in the frame (without the bars of a pad) and
// `pixelAspect` the width over the height of the frame's pixels. The place's x and y are even, as
// the engine places a picture on frames whose colour is stored at half size.
FrameArea placeSubtitlePage(double pageShape, const FrameArea& picture, double pixelAspect);
