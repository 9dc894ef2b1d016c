/*
 * Checks that property lists survive a round trip in XML and binary form, and that damaged or
 * hostile input yields nothing instead of a crash, endless recursion or a huge tree. sampleTree
 * supplies good data, while two builders assemble binary lists byte by byte, so that a test can
 * produce shapes the serializer would not write. Refusals are paired with small intact inputs of
 * the same shape, which shows that the damage and not the shape is the cause. The remaining tests
 * cover writing to disk and text that is not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestEnvironment.h"

using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::PropertyList;
using platform::Value;

namespace {

// The 31 years hold 8 leap days: 31 * 365 + 8 = 11323 days, times 86400 seconds.
constexpr double kReferenceDate = 978307200.0;  // 2001-01-01 in seconds since 1970

// The trees are compared for exact equality, so the real number is one that binary floating point
// holds exactly: 1234.5625 is 1234 and 9/16. The two integers are the ends of the 64-bit range,
// and the text mixes XML markup characters with ones outside ASCII.
Value sampleTree() {
    return Value(Dictionary{
        {"flag", Value(true)},
        {"off", Value(false)},
        {"small", Value(-5)},
        {"largest", Value(std::numeric_limits<std::int64_t>::max())},
        {"smallest", Value(std::numeric_limits<std::int64_t>::min())},
        {"real", Value(-1234.5625)},
        {"text", Value("Grüße <&> \"日本\" 🎬")},
        {"empty text", Value("")},
        {"bytes", Value(Data{0, 1, 2, 0xff, 0})},
        {"when", Value(Date{1700000000})},
        {"list", Value(Array{Value(1), Value(Array{}), Value(Dictionary{{"deep", Value("x")}})})},
        {"nothing", Value::dictionary()},
    });
}

// Writes the low `width` bytes of value, highest first: 0x0102 with width 4 becomes 00 00 01 02.
// The width may be at most 8, as a larger one would shift by 64 bits or more.
void appendBigEndian(Data& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A binary list whose objects are containers; `refs[i]` lists what object i refers to. An object
// with no references is written as `true`.
Data binaryList(const std::vector<std::vector<std::uint64_t>>& refs) {
    Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const auto& children : refs) {
        // Taken before the object's own bytes are added, so it points at the object's marker.
        offsets.push_back(out.size());
        if (children.empty()) {
            out.push_back(0x09);
            continue;
        }
        // The array marker with its count stored separately, here as an eight-byte integer. This
        // long form is used for short arrays too, so one layout serves both the two-element cases
        // and the long chains.
        out.push_back(0xAF);
        out.push_back(0x13);
        appendBigEndian(out, children.size(), 8);
        for (auto ref : children) appendBigEndian(out, ref, 4);
    }
    std::uint64_t tableOffset = out.size();
    for (auto offset : offsets) appendBigEndian(out, offset, 4);
    // The trailer: 6 zero bytes, the offset size, the reference size, then object count, top
    // object and table offset at 8 bytes each, 6 + 2 + 24 = 32. Both sizes must match the width 4
    // used above for references and offsets.
    out.insert(out.end(), 6, 0);
    out.push_back(4);
    out.push_back(4);
    appendBigEndian(out, refs.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

}  // namespace

TEST(PropertyListTests, RoundTripsEveryKindOfValueInBothFormats) {
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        SCOPED_TRACE(format == PropertyList::Format::XML ? "xml" : "binary");
        auto bytes = PropertyList::serialize(sampleTree(), format);
        ASSERT_TRUE(bytes);
        auto back = PropertyList::parse(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, sampleTree()) << back->description();
    }
}

TEST(PropertyListTests, BinaryKeepsFractionsOfDatesOnBothSidesOfTheReferenceDate) {
    // Negative offsets are the delicate ones: -100.25 splits into -100 and -0.25 or into -101 and
    // 0.75, and mixing the two would move the date by a whole second.
    for (double offset : {-100.25, -0.5, 0.0, 0.5, 12345.75}) {
        SCOPED_TRACE(offset);
        Value date(Date{kReferenceDate + offset});
        auto back =
            PropertyList::parse(*PropertyList::serialize(Value(Array{date}), PropertyList::Format::Binary));
        ASSERT_TRUE(back);
        // The index type is spelled out because the same operator also takes text keys, as in
        // ReadsHandWrittenXml.
        EXPECT_NEAR((*back)[std::size_t{0}].date().secondsSince1970, kReferenceDate + offset, 1e-6);
    }
}

TEST(PropertyListTests, DatesBeyondTheStoredRangeAreHeldAtItsEnds) {
    // Year 2200 and year 1800 do not fit the stored 32-bit seconds; they must not wrap around.
    Value list(Array{Value(Date{7258118400.0}), Value(Date{-5364662400.0})});
    auto back = PropertyList::parse(*PropertyList::serialize(list, PropertyList::Format::Binary));
    ASSERT_TRUE(back);
    // The ends lie 2^31 - 1 seconds after the reference date and 2^31 before it, about 68 years
    // each way. The year 2200 therefore comes back as 2069 and the year 1800 as 1932.
    EXPECT_NEAR((*back)[std::size_t{0}].date().secondsSince1970, kReferenceDate + 2147483647.0, 1.0);
    EXPECT_NEAR((*back)[std::size_t{1}].date().secondsSince1970, kReferenceDate - 2147483648.0, 1.0);
}

TEST(PropertyListTests, ReadsHandWrittenXml) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>CFBundleName</key><string>Vantrel &amp; co</string>
    <key>Count</key><integer>-12</integer>
    <key>Ratio</key><real>0.25</real>
    <key>On</key><true/>
    <key>Blob</key><data>AAEC</data>
    <key>When</key><date>2001-01-01T00:01:00Z</date>
    <key>Items</key><array><string>a</string><integer>2</integer></array>
</dict>
</plist>)";
    auto v = PropertyList::parse(std::string_view(xml));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["CFBundleName"].string(), "Vantrel & co");
    EXPECT_EQ((*v)["Count"].toInteger(), -12);
    EXPECT_DOUBLE_EQ((*v)["Ratio"].toReal(), 0.25);
    EXPECT_TRUE((*v)["On"].isBoolean() && (*v)["On"].toBool());
    EXPECT_EQ((*v)["Blob"].data(), (Data{0, 1, 2}));
    // One minute past midnight UTC on the reference date, hence 60.
    EXPECT_DOUBLE_EQ((*v)["When"].date().secondsSince1970, kReferenceDate + 60);
    EXPECT_EQ((*v)["Items"], Value(Array{Value("a"), Value(2)}));
}

TEST(PropertyListTests, DamagedInputGivesNothing) {
    auto xml = *PropertyList::serialize(sampleTree(), PropertyList::Format::XML);
    auto binary = *PropertyList::serialize(sampleTree(), PropertyList::Format::Binary);

    EXPECT_FALSE(PropertyList::parse(Data{}));
    EXPECT_FALSE(PropertyList::parse(std::string_view("not a property list at all")));
    EXPECT_FALSE(PropertyList::parse(std::string_view("<plist><dict><key>a</key>")));
    // Every cut of a binary list loses its trailer and must be refused.
    for (std::size_t n = 0; n < binary.size(); ++n)
        EXPECT_FALSE(PropertyList::parse(Data(binary.begin(), binary.begin() + n))) << "cut at " << n;
    // Cuts and scribbles of either form may sometimes still parse; they must never crash.
    for (std::size_t n = 0; n < xml.size(); n += 7) PropertyList::parse(Data(xml.begin(), xml.begin() + n));
    // A fixed seed repeats the same damage in each run, so a crash can be reproduced.
    std::mt19937 random(20240611);
    for (const Data* original : {&xml, &binary}) {
        for (int i = 0; i < 400; ++i) {
            // Starts from the intact bytes each time, so at most three bytes differ and much of
            // the structure stays readable for the parser to work through.
            Data scribbled = *original;
            for (int k = 0; k < 3; ++k)
                scribbled[random() % scribbled.size()] = static_cast<std::uint8_t>(random());
            PropertyList::parse(scribbled);
        }
    }
    // A NUL inside a key (the parser aborts the process on reading one) or inside a text. Accents
    // make both UTF-16, where 'Q' is the unit 00 51.
    Data withMarks =
        *PropertyList::serialize(Value(Dictionary{{"kéyQ", Value("téxtQ")}}), PropertyList::Format::Binary);
    int marks = 0;
    for (std::size_t i = 0; i + 1 < withMarks.size(); ++i) {
        // Looks for the unit 00 51. Clearing its second byte turns the letter into a NUL without
        // changing any length or offset.
        if (withMarks[i] != 0 || withMarks[i + 1] != 'Q') continue;
        ++marks;
        Data damaged = withMarks;
        damaged[i + 1] = 0;
        EXPECT_FALSE(PropertyList::parse(damaged)) << "mark " << marks;
    }
    // One mark in the key and one in the text. Without this check the loop would pass unnoticed if
    // the writer stored the strings in another way and no mark were found.
    EXPECT_EQ(marks, 2);
    for (int i = 0; i < 200; ++i) {
        // Between 40 and 239 bytes, so there is room for at least the 8-byte header and the
        // 32-byte trailer.
        Data noise(40 + random() % 200);
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
        // Makes the noise look like a binary list, so that the parser does not turn it away on its
        // first bytes.
        std::copy_n("bplist00", 8, noise.begin());
        PropertyList::parse(noise);
    }
}

TEST(PropertyListTests, HostileShapesAreRefused) {
    // An array that contains itself.
    EXPECT_FALSE(PropertyList::parse(binaryList({{0}})));
    // A chain of 100000 nested arrays would exhaust the stack of a recursive reader.
    std::vector<std::vector<std::uint64_t>> chain(100000);
    // The last object stays empty and is written as true, so the chain ends properly and its depth
    // is the only thing wrong with it.
    for (std::uint64_t i = 0; i + 1 < chain.size(); ++i) chain[i] = {i + 1};
    EXPECT_FALSE(PropertyList::parse(binaryList(chain)));
    // 60 arrays each naming the next one twice expand to 2^60 copies.
    std::vector<std::vector<std::uint64_t>> doubling(61);
    // Each array takes 18 bytes, so the whole input is little more than a kilobyte. A limit on the
    // input size alone would not catch it.
    for (std::uint64_t i = 0; i < 60; ++i) doubling[i] = {i + 1, i + 1};
    EXPECT_FALSE(PropertyList::parse(binaryList(doubling)));
    // A reference past the last object.
    EXPECT_FALSE(PropertyList::parse(binaryList({{1, 7}, {}})));

    // XML nested a million deep, and nesting hidden from a naive count by closing tags in comments.
    auto nestedXml = [](int depth, const std::string& open, const std::string& close) {
        std::string xml = "<plist version=\"1.0\">";
        for (int i = 0; i < depth; ++i) xml += open;
        for (int i = 0; i < depth; ++i) xml += close;
        return xml + "</plist>";
    };
    EXPECT_FALSE(PropertyList::parse(nestedXml(1000000, "<array>", "</array>")));
    EXPECT_FALSE(PropertyList::parse(nestedXml(1000000, "<array><!-- </array> -->", "</array>")));
    EXPECT_FALSE(PropertyList::parse(nestedXml(300, "<dict><key>k</key>", "</dict>")));

    // The same shapes, kept small, are fine.
    EXPECT_TRUE(PropertyList::parse(binaryList({{1, 1}, {2}, {}})));
    std::vector<std::vector<std::uint64_t>> shortChain(100);
    for (std::uint64_t i = 0; i + 1 < shortChain.size(); ++i) shortChain[i] = {i + 1};
    EXPECT_TRUE(PropertyList::parse(binaryList(shortChain)));
    // The 200 levels contain 400 array elements, but the nesting goes no deeper than 201. A check
    // that took the self-closing ones for opened levels would wrongly refuse this.
    EXPECT_TRUE(PropertyList::parse(nestedXml(200, "<array><!-- note --><array/>", "</array>")));
}

namespace {

// A binary list of objects given as their bytes, object 0 on top, with one-byte references and
// four-byte offsets; `trailer` may change any byte of the 32-byte trailer (offset size at 6, reference size
// at 7, object count at 8..15, top object at 16..23, table offset at 24..31).
Data rawBinaryList(const std::vector<Data>& objects, const std::vector<std::pair<int, std::uint8_t>>& trailer = {}) {
    Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const Data& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    const std::uint64_t tableOffset = out.size();
    for (auto offset : offsets) appendBigEndian(out, offset, 4);
    Data tail(6, 0);
    tail.push_back(4);
    // The object bytes in the cases below are written for references of this size: {0xD1, 1, 2}
    // names objects 1 and 2 in one byte each.
    tail.push_back(1);
    appendBigEndian(tail, objects.size(), 8);
    appendBigEndian(tail, 0, 8);
    appendBigEndian(tail, tableOffset, 8);
    // Applied last, so that a case overrides single bytes of an otherwise correct trailer: {{7,
    // 0}} sets the reference size to 0 and leaves the rest. The position must lie within 0..31, as
    // it is not checked.
    for (auto [at, byte] : trailer) tail[at] = byte;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

Data repeated(std::uint8_t byte, std::size_t n) {
    // The parentheses ask for n copies; braces would mean a list of two elements.
    return Data(n, byte);
}

Data concat(std::initializer_list<Data> parts) {
    Data out;
    for (const Data& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

// Each row carries a name that is printed when its bytes are accepted, since the bytes themselves
// would say little.
TEST(PropertyListTests, EveryKindOfDamageIsNoList) {
    const Data yes{0x09};
    const Data keyA{0x51, 'a'};
    struct Case {
        const char* what;
        Data bytes;
    };
    // An eight-byte integer marker followed by the count 2^63 - 1. Adding an offset to it goes
    // past what a signed 64-bit number holds, so the count has to be compared with the bytes left
    // before it is used in sums.
    const std::string bigCount = "\x13\x7f\xff\xff\xff\xff\xff\xff\xff";
    // 0xD1 starts a dictionary of one pair, with the key's reference and then the value's, and
    // 0xA1 an array of one element. In {{0xD1, 1, 2}, {0x10, 5}, yes} the key is thus object 1, an
    // integer, and the value is object 2.
    const Case binaryCases[] = {
        {"a key with a NUL", rawBinaryList({{0xD1, 1, 2}, {0x53, 'a', 0, 'b'}, yes})},
        {"a UTF-16 key with a NUL", rawBinaryList({{0xD1, 1, 2}, {0x62, 0, 'a', 0, 0}, yes})},
        {"a text with a NUL", rawBinaryList({{0xA1, 1}, {0x53, 'a', 0, 'b'}})},
        {"a lone surrogate", rawBinaryList({{0xA1, 1}, {0x61, 0xD8, 0x00}})},
        {"a key with a NUL inside a set", rawBinaryList({{0xC1, 1}, {0xD1, 2, 3}, {0x53, 'a', 0, 'b'}, yes})},
        {"an integer where a key belongs", rawBinaryList({{0xD1, 1, 2}, {0x10, 5}, yes})},
        {"data where a key belongs", rawBinaryList({{0xD1, 1, 2}, {0x41, 'k'}, yes})},
        {"an array where a key belongs", rawBinaryList({{0xD1, 1, 2}, {0xA0}, yes})},
        {"a null", rawBinaryList({{0xA1, 1}, {0x00}})},
        {"an unknown marker", rawBinaryList({{0xA1, 1}, {0x70}})},
        {"a reference past the last object", rawBinaryList({{0xA1, 9}, yes})},
        {"a dictionary value past the last object", rawBinaryList({{0xD1, 1, 2}, keyA})},
        {"an array that holds itself", rawBinaryList({{0xA1, 0}})},
        {"a dictionary that holds itself", rawBinaryList({{0xD1, 1, 0}, keyA})},
        {"a cycle of two", rawBinaryList({{0xA1, 1}, {0xD1, 2, 0}, keyA})},
        {"an offset into the trailer", [&] {
             Data list = rawBinaryList({{0xA1, 1}, yes});
             list[list.size() - 32 - 1] = 0xF0;  // the last offset, that of object 1
             return list;
         }()},
        {"an offset into the header", [&] {
             Data list = rawBinaryList({{0xA1, 1}, yes});
             // The objects start at 8 and 10, so this changes the low byte of the second offset
             // from 10 to 2, which lies inside the 8-byte header.
             list[list.size() - 32 - 1] = 0x02;
             return list;
         }()},
        {"an array count past the end", rawBinaryList({concat({{0xAF}, Data(bigCount.begin(), bigCount.end())})})},
        {"a text count past the end", rawBinaryList({concat({{0x5F}, Data(bigCount.begin(), bigCount.end())})})},
        {"a data count past the end", rawBinaryList({{0x4E, 'a'}})},
        {"a count that is no integer", rawBinaryList({{0x4F, 0x23, 'a'}})},
        {"an integer cut short", rawBinaryList({{0x13, 1, 2}})},
        {"an object count past the table", rawBinaryList({yes}, {{15, 0xff}, {8, 0x7f}})},
        {"a top object past the last", rawBinaryList({yes}, {{23, 1}})},
        {"a table offset past the end", rawBinaryList({yes}, {{31, 0xf0}})},
        {"a table offset in the header", rawBinaryList({yes}, {{31, 2}})},
        {"a reference size of 0", rawBinaryList({yes}, {{7, 0}})},
        {"an offset size of 9", rawBinaryList({yes}, {{6, 9}})},
        // 70000 references to one kilobyte: tens of megabytes once each reference is a copy.
        {"a huge expanded tree", rawBinaryList({concat({{0xAF, 0x12, 0, 1, 0x11, 0x70}, repeated(1, 70000)}),
                                                concat({{0x4F, 0x11, 0x04, 0x00}, repeated('x', 1024)})})},
    };
    for (const Case& c : binaryCases) EXPECT_FALSE(PropertyList::parse(c.bytes)) << "binary: " << c.what;

    // The body comes as a view with its length, and std::string copies it by that length, so a NUL
    // inside it survives.
    const auto xml = [](std::string_view body) {
        return std::string("<?xml version=\"1.0\"?><plist version=\"1.0\">") + std::string(body) + "</plist>";
    };
    // The rows with a NUL byte pass a length, because a view made from the bare literal would stop
    // at the first NUL.
    const std::pair<const char*, std::string> xmlCases[] = {
        {"a key with a NUL byte", xml(std::string_view("<dict><key>a\0b</key><true/></dict>", 35))},
        {"a text with a NUL byte", xml(std::string_view("<array><string>a\0b</string></array>", 35))},
        {"a NUL inside CDATA", xml(std::string_view("<dict><key><![CDATA[a\0b]]></key><true/></dict>", 46))},
        {"a NUL character reference", xml("<dict><key>a&#0;b</key><true/></dict>")},
        {"a text where a key belongs", xml("<dict><string>k</string><true/></dict>")},
        {"an integer where a key belongs", xml("<dict><integer>1</integer><true/></dict>")},
        {"a dictionary never closed", xml("<dict><key>k</key><true/>")},
        {"nesting past the limit", xml([] {
             std::string deep;
             // Each array is closed again below, so the depth of 300 is the only fault in this
             // text.
             for (int i = 0; i < 300; ++i) deep += "<array>";
             for (int i = 0; i < 300; ++i) deep += "</array>";
             return deep;
         }())},
    };
    for (const auto& [what, text] : xmlCases) EXPECT_FALSE(PropertyList::parse(std::string_view(text))) << "XML: " << what;

    // The same shapes whole are lists.
    EXPECT_EQ(PropertyList::parse(rawBinaryList({{0xD1, 1, 2}, keyA, yes})), Value(Dictionary{{"a", Value(true)}}));
    // A set comes back as an array, and both elements name object 1. Its two units D83C DFAC are a
    // surrogate pair: 0x10000 + (0x3C << 10) + 0x3AC = U+1F3AC, the clapper board.
    EXPECT_EQ(PropertyList::parse(rawBinaryList({{0xC2, 1, 1}, {0x62, 0xD8, 0x3C, 0xDF, 0xAC}})),
              Value(Array{Value("🎬"), Value("🎬")}));
    // The same 70000 references as in the refused case, but to 16 bytes instead of 1024. The
    // copies come to about 1.1 MB rather than 72 MB, so the expanded size decides and not the
    // number of references.
    EXPECT_TRUE(PropertyList::parse(rawBinaryList({concat({{0xAF, 0x12, 0, 1, 0x11, 0x70}, repeated(1, 70000)}),
                                                   concat({{0x4F, 0x10, 0x10}, repeated('x', 16)})})));
}

TEST(PropertyListTests, ValuesAPropertyListCannotHoldAreNotWritten) {
    EXPECT_FALSE(PropertyList::serialize(Value()));
    EXPECT_FALSE(PropertyList::serialize(Value(Array{Value(1), Value()})));
    EXPECT_FALSE(PropertyList::serialize(Value(Dictionary{{"k", Value()}}), PropertyList::Format::Binary));
    // The length 9 keeps the NUL and the text after it; without it the string would just be "cut",
    // which can be written.
    EXPECT_FALSE(PropertyList::serialize(Value(std::string("cut\0short", 9))));
    Value tooDeep("leaf");
    // Each round wraps the previous tree in one more array, 300 levels in the end, a depth that
    // the parser refuses too.
    for (int i = 0; i < 300; ++i) tooDeep = Value(Array{tooDeep});
    EXPECT_FALSE(PropertyList::serialize(tooDeep));
}

TEST(PropertyListTests, WritesFilesWhole) {
    std::string folder = vantrel::testing::makeTempFolder("plist");
    std::string path = folder + "/settings.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, sampleTree()));
    EXPECT_EQ(PropertyList::readFile(path), sampleTree());

    Value replacement(Dictionary{{"only", Value(1)}});
    ASSERT_TRUE(PropertyList::writeFile(path, replacement, PropertyList::Format::Binary));
    EXPECT_EQ(PropertyList::readFile(path), replacement);
    // After two writes the settings file is the only entry, so no helper file may stay behind in
    // the folder.
    EXPECT_EQ(*platform::FileManager::contentsOfDirectory(folder),
              std::vector<std::string>{"settings.plist"});

    // A failed write leaves the existing file alone.
    EXPECT_FALSE(PropertyList::writeFile(path, Value(Array{Value()})));
    EXPECT_EQ(PropertyList::readFile(path), replacement);
    // The parent folder does not exist, and writeFile reports failure instead of creating it.
    EXPECT_FALSE(PropertyList::writeFile(folder + "/missing/settings.plist", replacement));
    EXPECT_FALSE(PropertyList::readFile(folder + "/absent.plist"));
}

TEST(PropertyListTests, TextThatIsNotUtf8KeepsEveryByteInBothFormats) {
    // The last row guards the way back. It already contains U+10FF80 and U+10FFFF, which are used
    // to stand for raw bytes, and must return as these characters and not as the bytes 0x80 and
    // 0xFF.
    const std::string cases[] = {
        "/home/u/Vid\xe9os/\xc9t\xe9",               // a Latin-1 folder name
        "\xe9t\xe9",                                 // a bad first byte
        "cut \xc3",                                  // a sequence cut short at the end
        "\xed\xa0\x80 \xc0\xaf \xf8\x88",            // a surrogate, an overlong form, a five-byte form
        "Grüße \xff 🎬",                              // valid text around a bad byte
        "private \xf4\x8f\xbe\x80\xf4\x8f\xbf\xbf",  // the code points that stand for bytes
    };
    for (const std::string& text : cases) {
        // Places the text as a key, inside an array and as a plain value, so that each position
        // goes through the conversion.
        const Value tree(Dictionary{{text, Value(Array{Value(text)})}, {"plain", Value(text)}});
        for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
            // PrintToString escapes the bad bytes, which keeps the trace readable.
            SCOPED_TRACE(::testing::PrintToString(text) +
                         (format == PropertyList::Format::XML ? " xml" : " bin"));
            auto bytes = PropertyList::serialize(tree, format);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(PropertyList::parse(*bytes), tree);
        }
    }
}

TEST(PropertyListTests, StoredTextStaysValidAndReadsAsEarlierVersionsWroteIt) {
    // Valid UTF-8 is written unchanged; a bad byte becomes one valid code point (0xE9 is
    // U+10FFE9), so the XML form is valid UTF-8.
    auto xml = PropertyList::serialize(Value(Array{Value("Grüße 🎬"), Value("Vid\xe9os")}));
    ASSERT_TRUE(xml);
    const std::string written(xml->begin(), xml->end());
    EXPECT_NE(written.find("<string>Grüße 🎬</string>"), std::string::npos) << written;
    // The four bytes encode U+10FFE9, which is 0x10FF00 plus the raw byte 0xE9.
    EXPECT_NE(written.find("<string>Vid\xf4\x8f\xbf\xa9os</string>"), std::string::npos) << written;

    // Earlier versions wrote such bytes raw into the XML form; they still read as they were.
    auto old = PropertyList::parse(std::string_view(
        "<plist version=\"1.0\"><dict><key>f\xe9</key><string>Vid\xe9os</string></dict></plist>"));
    ASSERT_TRUE(old);
    // The expected tree holds the raw byte in the key as well as in the text, so lookups by such a
    // key find the same entry for old and new data.
    EXPECT_EQ(*old, Value(Dictionary{{"f\xe9", Value("Vid\xe9os")}}));
}
