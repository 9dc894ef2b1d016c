// platform::Formatter: turns a control's value into text and typed text back into a value, and
// may refuse text while it is being typed.
#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class Formatter {
public:
    virtual ~Formatter() = default;
    virtual std::string stringForObjectValue(const Value& value) const = 0;
    // False, with a reason in `error` when given, when the text means no value.
    virtual bool getObjectValue(Value& value, const std::string& string, std::string* error) const = 0;
    // Whether the text typed so far may stand; the default accepts everything.
    virtual bool isPartialStringValid(const std::string& partial, std::string* error) const {
        (void)partial;
        (void)error;
        return true;
    }
};

}  // namespace platform
