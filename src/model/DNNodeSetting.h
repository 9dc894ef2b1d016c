// DNNodeSetting: a file node's edits and chosen tracks (DNStreamEditSetting). Its resets switch
// the edit off and give the watermark 30 % transparency in the system font at 120 points, red.
// Same threading as its node.
#pragma once

#include <memory>

#include "model/DNStreamEditSetting.h"

class DNNodeSetting : public DNStreamEditSetting {
public:
    // The base values, the first video and audio track and no subtitle, then every reset.
    DNNodeSetting();

    // The track choice and every edit except the forced-subtitles flag, which no file builder reads.
    std::shared_ptr<DNBaseEditSetting> copy() const override;
    std::shared_ptr<DNNodeSetting> copyNodeSetting() const;

protected:
    std::shared_ptr<DNBaseEditSetting> makeFresh() const override;
};
