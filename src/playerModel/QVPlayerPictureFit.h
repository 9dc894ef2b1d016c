// Where a preview driver shows a picture of `width` x `height` in a view of `bounds`: as large as
// fits, keeping its proportions, centred (top-left origin). A picture of unknown size fills the
// view. Pure; any thread.
#pragma once

#include "platform/graphics/Geometry.h"

platform::Rect QVPlayerFittedPicture(double width, double height, const platform::Rect& bounds);
