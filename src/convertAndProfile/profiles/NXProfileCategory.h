// One category file of the catalogue, read into its items in file order. A file that cannot be
// read gives a category without items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/NXProfileCategoryItem.h"

class NXProfileCategory {
public:
    NXProfileCategory() = default;

    static std::shared_ptr<NXProfileCategory> categoryWithFilePath(const std::string& path);
    // Drops the current items and reads the file's array of category dictionaries.
    void parseCategoryWithPath(const std::string& path);

    const std::vector<std::shared_ptr<NXProfileCategoryItem>>& categoryItems() const {
        return categoryItems_;
    }

private:
    std::vector<std::shared_ptr<NXProfileCategoryItem>> categoryItems_;
};
