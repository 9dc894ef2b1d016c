// Running out of memory in the middle of an operation, made to happen on purpose: this test
// program replaces the global allocation functions so that a test can refuse allocations above a
// size on its own thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "NXRegexKit.h"

namespace {

// Being thread-local, the limit leaves allocations of other threads alone.
thread_local std::size_t refuseAllocationsAbove = 0;  // 0: refuse nothing

void* allocate(std::size_t size) {
    if (refuseAllocationsAbove != 0 && size > refuseAllocationsAbove) throw std::bad_alloc();
    // malloc may return null for a size of 0, which would look like a failure, so at least one
    // byte is requested.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

// The nothrow forms must report failure as null; an exception leaving a noexcept function would
// end the program.
void* allocateOrNull(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Replacement operators must be defined at global scope, outside the unnamed namespace. The new
// forms here take their blocks from malloc, so the delete forms below must release them with free.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace {

using K = NXRegexKitAdditions;

// Limits allocations for the lifetime of the object, also when the scope is left by an exception.
// The destructor sets the limit to 0 instead of an earlier value, so use one at a time per thread.
class RefuseLargeAllocations {
public:
    explicit RefuseLargeAllocations(std::size_t bytes) { refuseAllocationsAbove = bytes; }
    ~RefuseLargeAllocations() { refuseAllocationsAbove = 0; }
};

TEST(NXRegexKitMemory, RunningOutWhileCollectingMatchesIsAnErrorNotNoMatch) {
    K::clearStringCache();
    const std::string text(6000, 'a');
    // Compiled and converted beforehand, so that only the growing list of matches needs more.
    ASSERT_EQ(K::componentsMatchedByRegex(text, "a")->size(), 6000u);

    platform::Error error;
    std::optional<std::vector<std::string>> matches;
    {
        // With string objects of 32 bytes, 6000 matches need 192000 bytes in one block, far above
        // the 40960 allowed. A copy of the 6000-byte text for the error record still fits.
        RefuseLargeAllocations limit(40 * 1024);
        matches = K::componentsMatchedByRegex(text, "a", 0, NXRange{0, NXUIntegerMax}, 0, &error);
    }
    // No value at all is expected: an empty or shortened list would pass for a complete result.
    EXPECT_FALSE(matches.has_value());
    EXPECT_EQ(error.domain, NXREICURegexErrorDomain);
    EXPECT_EQ(error.code, U_MEMORY_ALLOCATION_ERROR);
    EXPECT_EQ(error.userInfo.at("NXREICURegexErrorName").string(), "U_MEMORY_ALLOCATION_ERROR");
    EXPECT_EQ(error.userInfo.at("NXREICURegexSubjectString").string(), text);
    EXPECT_FALSE(error.localizedDescription().empty());

    // The failure must leave the caches usable, so the same call succeeds once the limit is gone.
    ASSERT_TRUE(K::componentsMatchedByRegex(text, "a").has_value());
    EXPECT_EQ(K::componentsMatchedByRegex(text, "a")->size(), 6000u);
}

TEST(NXRegexKitMemory, NoStoreForTheTextRaises) {
    K::clearStringCache();
    const std::string text(100000, 'b');
    std::string reason;
    std::string name;
    {
        // The text exists before the limit applies. Its UTF-16 form needs 200000 bytes, above the
        // 51200 allowed, and the cleared cache holds no earlier conversion to fall back on.
        RefuseLargeAllocations limit(50 * 1024);
        try {
            K::isMatchedByRegex(text, "b");
        } catch (const platform::Exception& exception) {
            name = exception.name();
            reason = exception.reason();
        }
    }
    EXPECT_EQ(name, platform::InternalInconsistencyException);
    EXPECT_EQ(reason, "*** -[std::string isMatchedByRegex:]: Failed to set up UTF16 buffer.");
    // The failed attempt must not leave an unfilled buffer behind that a later search takes for
    // this text.
    EXPECT_TRUE(K::isMatchedByRegex(text, "b"));
}

}  // namespace
