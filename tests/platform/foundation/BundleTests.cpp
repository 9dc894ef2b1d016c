/*
 * Checks how a Bundle maps a folder on disk to paths, Info.plist values and localised resources.
 * Most tests build a sample tree with makeBundle, open a Bundle on it and compare the returned
 * paths with expected strings, so what the resource files contain plays no part. The lookup tests
 * also set LANGUAGE through a ScopedEnvironment, since the preferred languages decide which .lproj
 * folder answers. The last test looks at the process-wide main bundle instead and depends on the
 * environment the runner provides.
 */
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScopedEnvironment.h"
#include "support/TestEnvironment.h"

using platform::Bundle;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::writeFile;

namespace {

// The text starts right after the opening parenthesis because an XML declaration must be the very
// first thing in a document.
const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleName</key>
	<string>Sample</string>
	<key>CFBundleExecutable</key>
	<string>sample</string>
	<key>Build</key>
	<integer>42</integer>
</dict>
</plist>
)";

// A small bundle with plain, localised and base resources.
std::string makeBundle(const char* infoPlist = kInfoPlist) {
    // writeFile has to create the missing parent folders, as nothing here makes Contents,
    // Resources or the .lproj folders first.
    std::string bundle = vantrel::testing::makeTempFolder("bundle") + "/Sample";
    std::string resources = bundle + "/Contents/Resources";
    // An explicit nullptr does not select the default argument, so it yields a bundle with no
    // Info.plist at all.
    if (infoPlist) writeFile(bundle + "/Contents/Info.plist", infoPlist);
    writeFile(resources + "/icon.png", "plain");
    writeFile(resources + "/Profiles/h264.plist", "plain");
    writeFile(resources + "/de.lproj/Localizable.strings", "de");
    writeFile(resources + "/de.lproj/flag.png", "de");
    writeFile(resources + "/de.lproj/Profiles/h264.plist", "de");
    writeFile(resources + "/de.lproj/Profiles/dvd.plist", "de");
    writeFile(resources + "/fr.lproj/Localizable.strings", "fr");
    writeFile(resources + "/en.lproj/Localizable.strings", "en");
    writeFile(resources + "/en.lproj/flag.png", "en");
    writeFile(resources + "/en.lproj/Window.layout", "en");
    writeFile(resources + "/Base.lproj/Window.layout", "base");
    writeFile(resources + "/Base.lproj/Panel.layout", "base");
    return bundle;
}

}  // namespace

TEST(Bundle, LaysOutItsFolders) {
    Bundle bundle("/opt/Sample");
    EXPECT_EQ(bundle.contentsPath(), "/opt/Sample/Contents");
    EXPECT_EQ(bundle.resourcePath(), "/opt/Sample/Contents/Resources");
    EXPECT_EQ(bundle.frameworksPath(), "/opt/Sample/Contents/fws");
    // With no CFBundleExecutable to read, the name falls back to "vantrel"; the next test gets
    // "sample" from its Info.plist.
    EXPECT_EQ(bundle.executablePath(), "/opt/Sample/Contents/bin/vantrel");
}

TEST(Bundle, ReadsItsInfoDictionary) {
    std::string path = makeBundle();
    Bundle bundle(path);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName").toString(), "Sample");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("Build").toInteger(), 42);
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("Missing").isNull());
    EXPECT_EQ(bundle.executablePath(), path + "/Contents/bin/sample");
}

TEST(Bundle, MissingOrDamagedInfoGivesAnEmptyDictionary) {
    // The three inputs are no file, XML cut off before its closing tags, and a well-formed plist
    // whose root is an array rather than a dictionary.
    const char* damaged[] = {nullptr, "<plist><dict><key>CFBundleName</key>", "<plist><array/></plist>"};
    for (const char* info : damaged) {
        SCOPED_TRACE(info ? info : "no Info.plist");
        Bundle bundle(makeBundle(info));
        EXPECT_TRUE(bundle.infoDictionary().isDictionary());
        EXPECT_EQ(bundle.infoDictionary().size(), 0u);
        EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleName").isNull());
    }
}

TEST(Bundle, FindsResourcesInTheOrderOfPreference) {
    struct Case {
        const char* languages;
        const char* name;
        const char* type;
        const char* directory;
        const char* expected;  // relative to Resources, empty when missing
    };
    // A plain file wins over a localised one, so h264 resolves to Profiles/h264.plist although
    // de.lproj has its own. Languages are tried in LANGUAGE order, and for "it", which has no
    // folder, Base.lproj comes before en.lproj: Window is found in Base, Localizable in en. dvd
    // exists just in de.lproj, so "it" gets an empty path.
    const Case cases[] = {
        {"de", "Localizable", "strings", "", "de.lproj/Localizable.strings"},
        {"fr:de", "Localizable", "strings", "", "fr.lproj/Localizable.strings"},
        {"it", "Localizable", "strings", "", "en.lproj/Localizable.strings"},
        {"de", "icon", "png", "", "icon.png"},
        {"de", "icon.png", "", "", "icon.png"},
        {"de", "icon", ".png", "", "icon.png"},
        {"de", "flag", "png", "", "de.lproj/flag.png"},
        {"it", "Window", "layout", "", "Base.lproj/Window.layout"},
        {"de", "Panel", "layout", "", "Base.lproj/Panel.layout"},
        {"de", "h264", "plist", "Profiles", "Profiles/h264.plist"},
        {"de", "dvd", "plist", "Profiles", "de.lproj/Profiles/dvd.plist"},
        {"it", "dvd", "plist", "Profiles", ""},
        {"de", "missing", "png", "", ""},
        {"de", "", "png", "", ""},
    };
    std::string path = makeBundle();
    Bundle bundle(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.languages) + " " + c.name + "." + c.type + " in '" + c.directory + "'");
        // Scoped to one case, while the same Bundle serves them all, so a lookup must follow the
        // current LANGUAGE and not one remembered from an earlier call.
        ScopedEnvironment env;
        env.set("LANGUAGE", c.languages);
        std::string expected = *c.expected ? bundle.resourcePath() + "/" + c.expected : "";
        EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), expected);
    }
}

TEST(Bundle, ListsResourcesOfATypeOncePerName) {
    std::string path = makeBundle();
    Bundle bundle(path);
    std::string resources = bundle.resourcePath();
    ScopedEnvironment env;
    env.set("LANGUAGE", "de");

    EXPECT_EQ(bundle.pathsForResourcesOfType("png", ""),
              (std::vector<std::string>{resources + "/icon.png", resources + "/de.lproj/flag.png"}));
    // The German h264.plist is left out because the plain one already supplied that name;
    // dvd.plist has no plain copy and is added after it.
    EXPECT_EQ(bundle.pathsForResourcesOfType("plist", "Profiles"),
              (std::vector<std::string>{resources + "/Profiles/h264.plist",
                                        resources + "/de.lproj/Profiles/dvd.plist"}));
    // Vectors compare in order, so Panel must precede Window even though makeBundle writes Window
    // first.
    EXPECT_EQ(bundle.pathsForResourcesOfType("layout", ""),
              (std::vector<std::string>{resources + "/Base.lproj/Panel.layout",
                                        resources + "/Base.lproj/Window.layout"}));
    EXPECT_TRUE(bundle.pathsForResourcesOfType("gif", "").empty());
    EXPECT_TRUE(bundle.pathsForResourcesOfType("png", "NoSuchFolder").empty());
}

TEST(Bundle, MainBundleHonoursTheOverride) {
    // The test runner points VANTREL_BUNDLE at the built bundle; without it the program's own
    // location decides, which for a test program is its build folder.
    const char* overridden = std::getenv("VANTREL_BUNDLE");
    // An empty value counts as unset, and the skip returns from the test before the pointer is
    // used below.
    if (!overridden || !*overridden) GTEST_SKIP() << "VANTREL_BUNDLE is not set";
    EXPECT_EQ(Bundle::main().bundlePath(), overridden);
    // Equal addresses show that repeated calls hand out one shared object.
    EXPECT_EQ(&Bundle::main(), &Bundle::main());
}
