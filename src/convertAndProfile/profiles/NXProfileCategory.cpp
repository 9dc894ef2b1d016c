/*
 * Turns one property list file into category items, one per array entry and in the file's order.
 */
#include "convertAndProfile/profiles/NXProfileCategory.h"

#include "platform/foundation/PropertyList.h"

std::shared_ptr<NXProfileCategory> NXProfileCategory::categoryWithFilePath(const std::string& path) {
    auto category = std::make_shared<NXProfileCategory>();
    category->parseCategoryWithPath(path);
    return category;
}

void NXProfileCategory::parseCategoryWithPath(const std::string& path) {
    categoryItems_.clear();
    std::optional<platform::Value> contents = platform::PropertyList::readFile(path);
    // The old items are already gone here, so a file that fails to read leaves an empty category,
    // not stale entries.
    if (!contents || !contents->isArray()) return;
    for (const platform::Value& entry : contents->arrayValue()) {
        categoryItems_.push_back(NXProfileCategoryItem::categoryWithDictionary(entry));
    }
}
