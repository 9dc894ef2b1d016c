// DNTSubtitle: one subtitle stream embedded in a media file. A plain value record, owned by its
// file node.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Object.h"

class DNTSubtitle : public platform::Object {
public:
    DNTSubtitle() = default;

    std::int32_t sid() const { return sid_; }
    void setSid(std::int32_t value) { sid_ = value; }
    // For example "S_TEXT/UTF8"; empty when unknown.
    const std::string& codecID() const { return codecID_; }
    void setCodecID(std::string value) { codecID_ = std::move(value); }
    // Virtual: a subtitle file answers the language it is given (see DNTExtSubtitle).
    virtual const std::string& language() const { return language_; }
    void setLanguage(std::string value) { language_ = std::move(value); }
    const std::string& format() const { return format_; }
    void setFormat(std::string value) { format_ = std::move(value); }

    // A text subtitle, which the engine can extract and burn in.
    bool isTextformat() const { return codecID_.rfind("S_TEXT", 0) == 0; }

private:
    std::int32_t sid_ = -1;
    std::string codecID_;
    std::string language_;
    std::string format_;
};
