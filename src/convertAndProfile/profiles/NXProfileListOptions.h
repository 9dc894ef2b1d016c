// The nine list options of a profile; they differ only in the key of their value list.
#pragma once

#include "convertAndProfile/profiles/NXProfileInfoBase.h"

class NXVideoFrameRate : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXVideoCodec : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXVideoResolution : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXVideoAspect : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXAudioQuality : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXAudioSampleRate : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXAudioCodec : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXAudioChannel : public NXOtherVideoInfoBase {
public:
    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};

class NXSubtitleOptions : public NXOtherVideoInfoBase {
public:
    // Not customizable, current value "NO", values "YES", "NO": what a profile gets when its file
    // has no subtitle option.
    static std::shared_ptr<NXSubtitleOptions> defaultOptions();

    std::string keyForValues() const override;
    std::shared_ptr<NXProfileInfoBase> copyWithZone() const override;
};
