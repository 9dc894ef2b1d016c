// NXDigitalNumberFormater: lets the user type at most four digits into a field and reads the text
// as a whole number (its leading digits; 0 when there are none). The profile settings panel puts
// one on its custom width and height fields. Safe on any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/kit/Formatter.h"

class NXDigitalNumberFormater : public platform::Formatter {
public:
    static std::shared_ptr<NXDigitalNumberFormater> formater() {
        return std::make_shared<NXDigitalNumberFormater>();
    }

    // The value's whole number, as "%d" writes it.
    std::string stringForObjectValue(const platform::Value& value) const override;
    // The same text, with no attributes of its own.
    platform::AttributedString attributedStringForObjectValue(const platform::Value& value) const;
    // Every text gives a number; only a missing text gives none, with a reason.
    bool getObjectValue(platform::Value& value, const std::string& string, std::string* error) const override;
    bool getObjectValue(platform::Value& value, const std::optional<std::string>& string,
                        std::string* error) const;
    // Up to four characters, each a digit 0 to 9; the empty text too.
    bool isPartialStringValid(const std::string& partial, std::string* error) const override;
};
