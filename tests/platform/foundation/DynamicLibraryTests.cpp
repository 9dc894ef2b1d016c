/*
 * Opens shared libraries at run time, calls functions found in them by name, and checks who closes
 * them. An object owns its handle until it is closed, destroyed, moved from or assigned another
 * library. Failures come back as null or false, with the reason kept in errorString. Ownership is
 * judged from outside, by asking the loader whether a library is still mapped in the process.
 */
#include "platform/foundation/DynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <utility>

#include "support/TestEnvironment.h"

using platform::DynamicLibrary;

namespace {

// A system library that nothing in this test program links, so whether it is mapped shows
// whether our objects closed it.
constexpr const char* kUnlinkedLibrary = "libexif.so.12";
using ExifDataNew = void* (*)();
using ExifDataUnref = void (*)(void*);

// RTLD_NOLOAD makes dlopen answer for a library that is already mapped without loading it. A
// successful probe still adds a reference, so it must be given back, or the probe itself would
// keep the library mapped.
bool isMapped(const char* name) {
    void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// A failed ASSERT leaves this helper but not the test that called it. The record is released
// through the same library that created it, while that library is still open.
void createAndReleaseExifRecord(DynamicLibrary& library) {
    auto create = library.function<ExifDataNew>("exif_data_new");
    auto release = library.function<ExifDataUnref>("exif_data_unref");
    ASSERT_NE(create, nullptr) << library.errorString();
    ASSERT_NE(release, nullptr) << library.errorString();
    void* record = create();
    ASSERT_NE(record, nullptr);
    release(record);
}

}  // namespace

TEST(DynamicLibrary, OpensBySystemNameAndCallsWhatItLooksUp) {
    DynamicLibrary math("libm.so.6");
    ASSERT_TRUE(math.isOpen()) << math.errorString();
    auto cosine = math.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.errorString(), "");
}

TEST(DynamicLibrary, FailuresAnswerNullWithTheReason) {
    const std::string missing = vantrel::testing::makeTempFolder("libraries") + "/missing.so";
    DynamicLibrary absent(missing);
    EXPECT_FALSE(absent.isOpen());
    EXPECT_NE(absent.errorString().find(missing), std::string::npos) << absent.errorString();
    // A lookup on an object that never opened replaces the earlier reason with one naming the
    // symbol, and closing such an object counts as success.
    EXPECT_EQ(absent.symbol("cos"), nullptr);
    EXPECT_NE(absent.errorString().find("cos"), std::string::npos) << absent.errorString();
    EXPECT_TRUE(absent.close());

    DynamicLibrary math("libm.so.6");
    ASSERT_TRUE(math.isOpen()) << math.errorString();
    EXPECT_EQ(math.symbol("no_such_function_here"), nullptr);
    EXPECT_NE(math.errorString().find("no_such_function_here"), std::string::npos) << math.errorString();
    // A later success leaves the failure's text alone, and the library still answers.
    EXPECT_NE(math.symbol("sin"), nullptr);
    EXPECT_NE(math.errorString().find("no_such_function_here"), std::string::npos);

    DynamicLibrary nothing;
    EXPECT_FALSE(nothing.isOpen());
    EXPECT_EQ(nothing.symbol("cos"), nullptr);
    EXPECT_FALSE(nothing.errorString().empty());
}

TEST(DynamicLibrary, TheLastOwnerClosesTheLibraryAndAMovedFromObjectClosesNothing) {
    // If the library were mapped from the start, the later isMapped checks would say nothing about
    // our objects.
    ASSERT_FALSE(isMapped(kUnlinkedLibrary)) << "the test program already links " << kUnlinkedLibrary;
    {
        DynamicLibrary first(kUnlinkedLibrary);
        ASSERT_TRUE(first.isOpen()) << first.errorString();
        EXPECT_TRUE(isMapped(kUnlinkedLibrary));

        DynamicLibrary second;
        {
            DynamicLibrary moved(std::move(first));
            EXPECT_FALSE(first.isOpen());
            // The handle has now gone from first through moved to second. moved is destroyed at
            // the end of this block, and if it still closed the handle, the next isMapped check
            // would fail.
            second = std::move(moved);
        }
        EXPECT_TRUE(isMapped(kUnlinkedLibrary));
        createAndReleaseExifRecord(second);

        // Taking another library in closes the one held before.
        second = DynamicLibrary("libm.so.6");
        EXPECT_TRUE(second.isOpen());
        EXPECT_FALSE(isMapped(kUnlinkedLibrary));

        // Left open on purpose, so that the end of the block tests closing by the destructor.
        DynamicLibrary third(kUnlinkedLibrary);
        EXPECT_TRUE(isMapped(kUnlinkedLibrary));
    }
    EXPECT_FALSE(isMapped(kUnlinkedLibrary));

    DynamicLibrary closedEarly(kUnlinkedLibrary);
    ASSERT_TRUE(closedEarly.isOpen());
    EXPECT_TRUE(closedEarly.close());
    EXPECT_FALSE(closedEarly.isOpen());
    EXPECT_FALSE(isMapped(kUnlinkedLibrary));
    EXPECT_EQ(closedEarly.symbol("exif_data_new"), nullptr);
}
