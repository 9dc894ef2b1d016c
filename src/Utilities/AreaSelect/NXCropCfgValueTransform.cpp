/*
 * Collects the translated NXCropCfgName of each preset in a new array, so an empty list gives an
 * empty array, not the null other input gets.
 */
#include "Utilities/AreaSelect/NXCropCfgValueTransform.h"

#include "platform/kit/LocalizedStrings.h"

platform::Value NXCropCfgValueTransform::transformedValue(const platform::Value& value) const {
    if (!value.isArray()) return {};
    platform::Value names = platform::Value::array();
    for (const platform::Value& preset : value.arrayValue())
        names.append(platform::localizedString(preset["NXCropCfgName"].toString()));
    return names;
}
