// The target format a row shows for its source's profile: the "Target format: " line and the
// profile icon. File, slideshow, group and disc rows show it alike. Main thread only.
#pragma once

#include <memory>

#include "platform/kit/TextField.h"
#include "tableView/DNCellProfileImageView.h"

class DNProfile;

// "Target format: " with the profile's title, or with "No Profile" when there is no profile or it
// has no title, and the same whole text as the line's tool tip: the row's column is narrower
// than most titles in most languages. The icon shows the profile's pictures, or the default ones.
void DNCellShowTargetFormat(platform::TextField& line, DNCellProfileImageView& icon,
                            const std::shared_ptr<DNProfile>& profile);
