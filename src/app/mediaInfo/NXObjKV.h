// NXObjKV: one node of the media-information tree: a key, a value (empty for a heading) and the
// nodes under it. A plain value object of the information window; main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

class NXObjKV : public platform::Object {
public:
    using Children = std::vector<std::shared_ptr<NXObjKV>>;

    static std::shared_ptr<NXObjKV> kv() { return std::make_shared<NXObjKV>(); }
    static std::shared_ptr<NXObjKV> kvWithKey_Value(std::string key, std::string value) {
        auto node = kv();
        node->setKey(std::move(key));
        node->setValue(std::move(value));
        return node;
    }

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& value() const { return value_; }
    void setValue(std::string value) { value_ = std::move(value); }
    const Children& children() const { return children_; }
    void setChildren(Children children) { children_ = std::move(children); }

private:
    std::string key_;
    std::string value_;
    Children children_;
};
