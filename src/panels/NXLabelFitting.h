// Fitting a label's text to its width: long translations step down in size rather than lose
// their ends. Main thread only, as labels are.
#pragma once

#include "platform/kit/TextField.h"

// Whether the label's text fits its frame in `font`: on one line its width, wrapped (a label
// that wraps words) its height.
bool NXLabelTextFits(const platform::TextField& label, const platform::Font& font);
// Gives the label `preferred`, or the largest smaller size of it in whole points down to
// `minimumSize` at which its text fits; `minimumSize` when none does, and then the whole text
// as its tool tip.
void NXFitLabelFont(platform::TextField& label, const platform::Font& preferred, double minimumSize);
