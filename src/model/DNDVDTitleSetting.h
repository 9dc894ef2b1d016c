// DNDVDTitleSetting: a DVD title's edits and chosen streams (DNStreamEditSetting). Unlike a file's
// setting, its resets leave every enable switch and the watermark's font and colour alone, the
// watermark starts half transparent, and forced subtitles travel with a copy because the disc
// engines read them. Same threading as its title.
#pragma once

#include <memory>

#include "model/DNStreamEditSetting.h"

class DNDVDTitleSetting : public DNStreamEditSetting {
public:
    // The first video and audio stream, no subtitle, then every reset.
    DNDVDTitleSetting();

    // Every edit, the forced-subtitles flag and the three stream choices.
    std::shared_ptr<DNBaseEditSetting> copy() const override;
    std::shared_ptr<DNDVDTitleSetting> copyTitleSetting() const;

protected:
    std::shared_ptr<DNBaseEditSetting> makeFresh() const override;
};
