/*
 * Writes object trees into keyed archives, reads them back, and feeds the reader damaged, foreign
 * and overly deep input. An object stores its fields through encodeWithCoder under a class name,
 * and the reader uses that name to find a factory, which must have been registered beforehand, and
 * hands it the stored fields. Trouble at the root yields no object, while trouble in a nested
 * object costs just that field or array element. One depth limit guards writing and reading alike.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"

using platform::Array;
using platform::Coding;
using platform::Data;
using platform::Dictionary;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PropertyList;
using platform::Value;

namespace {

struct Track : Coding {
    std::string title;
    std::int32_t number = 0;
    double duration = 0;
    Data cover;

    // This name goes into the archive and must equal the one given to registerClass, or the stored
    // object cannot be read back.
    std::string archiveClassName() const override { return "ArchiveTestTrack"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeString(title, "title");
        coder.encodeInt32(number, "number");
        coder.encodeDouble(duration, "duration");
        // An empty cover is left out altogether. Decoding the absent key gives empty data again,
        // so the round trip loses nothing.
        if (!cover.empty()) coder.encodeData(cover, "cover");
    }
    // The factory must ask for the same keys that encodeWithCoder wrote. A key spelled differently
    // would not fail but quietly give a zero or empty field.
    static std::shared_ptr<Coding> decode(KeyedUnarchiver& coder) {
        auto t = std::make_shared<Track>();
        t->title = coder.decodeStringForKey("title");
        t->number = coder.decodeInt32ForKey("number");
        t->duration = coder.decodeDoubleForKey("duration");
        t->cover = coder.decodeDataForKey("cover");
        return t;
    }
};

struct Album : Coding {
    std::string name;
    std::int64_t id = 0;
    bool live = false;
    float rating = 0;
    Value tags;
    std::shared_ptr<Track> featured;
    // An album can hold another album, which lets the tests build deep chains and even cycles.
    std::shared_ptr<Album> sequel;
    std::vector<std::shared_ptr<Track>> tracks;

    std::string archiveClassName() const override { return "ArchiveTestAlbum"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeString(name, "name");
        coder.encodeInt64(id, "id");
        coder.encodeBool(live, "live");
        coder.encodeFloat(rating, "rating");
        coder.encodeValue(tags, "tags");
        coder.encodeObject(featured, "featured");
        coder.encodeObject(sequel, "sequel");
        // A vector of Track pointers does not convert to one of const Coding pointers, so a
        // temporary vector is built from the range. It shares ownership of the tracks.
        coder.encodeObjectArray(std::vector<std::shared_ptr<const Coding>>(tracks.begin(), tracks.end()),
                                "tracks");
    }
    static std::shared_ptr<Coding> decode(KeyedUnarchiver& coder) {
        auto a = std::make_shared<Album>();
        a->name = coder.decodeStringForKey("name");
        a->id = coder.decodeInt64ForKey("id");
        a->live = coder.decodeBoolForKey("live");
        a->rating = coder.decodeFloatForKey("rating");
        a->tags = coder.decodeValueForKey("tags");
        a->featured = coder.decodeObjectOfClass<Track>("featured");
        a->sequel = coder.decodeObjectOfClass<Album>("sequel");
        // Elements that are null or of another class are dropped, so tracks never holds a null
        // pointer but may be shorter than the stored array.
        for (auto& object : coder.decodeObjectArrayForKey("tracks"))
            if (auto t = std::dynamic_pointer_cast<Track>(object)) a->tracks.push_back(t);
        return a;
    }
};

// This class is written like the others but never registered, so its archives are well formed and
// still cannot be decoded.
struct Unregistered : Coding {
    std::string archiveClassName() const override { return "ArchiveTestNobodyKnowsMe"; }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeInt32(1, "x"); }
};

class KeyedArchiverTests : public ::testing::Test {
protected:
    // Registration runs once, before the first test of this suite, and has to come before any
    // decoding because factories are looked up by name.
    static void SetUpTestSuite() {
        KeyedUnarchiver::registerClass("ArchiveTestTrack", &Track::decode);
        KeyedUnarchiver::registerClass("ArchiveTestAlbum", &Album::decode);
        KeyedUnarchiver::registerClass("ArchiveTestThrows",
                                       [](KeyedUnarchiver& coder) -> std::shared_ptr<Coding> {
                                           // The message is read from the stored fields, so this
                                           // factory throws after it has begun decoding, as one
                                           // with a bad index in its data might.
                                           throw std::out_of_range(coder.decodeStringForKey("why"));
                                       });
    }

    static std::shared_ptr<Album> sampleAlbum() {
        auto album = std::make_shared<Album>();
        album->name = "Über — 音楽 🎵";
        // Next to the lowest 64-bit integer, this would be changed by a detour through double,
        // which cannot hold it exactly.
        album->id = std::numeric_limits<std::int64_t>::min() + 1;
        album->live = true;
        // 4.25 and the multiples of 60.5 below are exact in binary, so they can be compared for
        // equality after a round trip.
        album->rating = 4.25f;
        album->tags =
            Value(Dictionary{{"genres", Value(Array{Value("jazz"), Value("live")})}, {"year", Value(1999)}});
        for (int i = 1; i <= 3; ++i) {
            auto t = std::make_shared<Track>();
            t->title = "Track «" + std::to_string(i) + "»";
            t->number = i;
            t->duration = 60.5 * i;
            album->tracks.push_back(t);
        }
        // featured and tracks[1] are the same object, so the cover set through featured also
        // belongs to the second track.
        album->featured = album->tracks[1];
        // The first byte is not valid text and the last is zero, so the data survives only if
        // handled as counted bytes.
        album->featured->cover = Data{0x89, 'P', 'N', 'G', 0};
        album->sequel = std::make_shared<Album>();
        album->sequel->name = "Part two";
        return album;
    }
};

// Compares values, not identity: whether featured and the second track are still one object after
// decoding is not checked.
void expectSameAlbum(const Album& a, const Album& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.live, b.live);
    EXPECT_EQ(a.rating, b.rating);
    EXPECT_EQ(a.tags, b.tags);
    // The loop indexes both vectors by the size of the first, so a difference in length has to
    // stop the comparison here.
    ASSERT_EQ(a.tracks.size(), b.tracks.size());
    for (std::size_t i = 0; i < a.tracks.size(); ++i) {
        EXPECT_EQ(a.tracks[i]->title, b.tracks[i]->title);
        EXPECT_EQ(a.tracks[i]->number, b.tracks[i]->number);
        EXPECT_EQ(a.tracks[i]->duration, b.tracks[i]->duration);
        EXPECT_EQ(a.tracks[i]->cover, b.tracks[i]->cover);
    }
    // Both pointers must be null or both set before they are followed. The same check on sequel
    // also ends the recursion, at the album that has none.
    ASSERT_EQ(!a.featured, !b.featured);
    if (a.featured) {
        EXPECT_EQ(a.featured->title, b.featured->title);
    }
    ASSERT_EQ(!a.sequel, !b.sequel);
    if (a.sequel) expectSameAlbum(*a.sequel, *b.sequel);
}

}  // namespace

TEST_F(KeyedArchiverTests, NestedObjectsRoundTripInBothFormats) {
    auto album = sampleAlbum();
    for (auto format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
        auto data = KeyedArchiver::archivedDataWithRootObject(*album, format);
        ASSERT_TRUE(data);
        auto back = KeyedUnarchiver::unarchiveObjectOfClass<Album>(*data);
        ASSERT_TRUE(back);
        expectSameAlbum(*album, *back);
        ASSERT_TRUE(back->featured);
        EXPECT_EQ(back->featured->cover, (Data{0x89, 'P', 'N', 'G', 0}));
        EXPECT_FALSE(back->sequel->sequel) << "a null object stays null";
    }
}

TEST_F(KeyedArchiverTests, StoredLayoutKeepsTheClassName) {
    Track track;
    track.title = "t";
    track.number = 7;
    auto archive = KeyedArchiver::archiveValueWithRootObject(track);
    ASSERT_TRUE(archive);
    EXPECT_EQ((*archive)["$version"].toInteger(), 1);
    EXPECT_EQ((*archive)["$root"]["$class"].string(), "ArchiveTestTrack");
    // cover is missing because the track has none, while a zero duration is still written.
    EXPECT_EQ((*archive)["$root"]["fields"],
              Value(Dictionary{{"title", Value("t")}, {"number", Value(7)}, {"duration", Value(0.0)}}));
    auto data = KeyedArchiver::archivedDataWithRootObject(track);
    ASSERT_TRUE(data);
    // No format was passed, so this also fixes binary as the default.
    EXPECT_EQ(std::string(data->begin(), data->begin() + 6), "bplist");
}

TEST_F(KeyedArchiverTests, AbsentKeysAndLenientNumbers) {
    // Absent keys never fail: they give false, zero, empty or null, so a class can read archives
    // written before it gained a field.
    KeyedUnarchiver empty(Value::dictionary());
    EXPECT_FALSE(empty.containsValueForKey("x"));
    EXPECT_FALSE(empty.decodeBoolForKey("x"));
    EXPECT_EQ(empty.decodeInt32ForKey("x"), 0);
    EXPECT_EQ(empty.decodeInt64ForKey("x"), 0);
    EXPECT_EQ(empty.decodeFloatForKey("x"), 0.0f);
    EXPECT_EQ(empty.decodeStringForKey("x"), "");
    EXPECT_TRUE(empty.decodeDataForKey("x").empty());
    EXPECT_TRUE(empty.decodeValueForKey("x").isNull());
    EXPECT_FALSE(empty.decodeObjectForKey("x"));
    EXPECT_TRUE(empty.decodeObjectArrayForKey("x").empty());

    // The coder is used without a root object here; its collected fields are handed straight to a
    // reader.
    KeyedArchiver coder;
    coder.encodeInt32(3, "int");
    coder.encodeBool(true, "bool");
    coder.encodeDouble(7.9, "real");
    coder.encodeInt64(std::int64_t{1} << 40, "huge");
    coder.encodeDouble(-1e20, "hugeReal");
    coder.encodeString("12", "text");
    coder.encodeObject(nullptr, "none");
    KeyedUnarchiver reader(Value(coder.fields()));
    EXPECT_TRUE(reader.decodeBoolForKey("int"));
    EXPECT_DOUBLE_EQ(reader.decodeDoubleForKey("int"), 3.0);
    EXPECT_EQ(reader.decodeInt32ForKey("bool"), 1);
    EXPECT_EQ(reader.decodeInt32ForKey("real"), 7);
    // Values out of range stop at the nearest limit instead of wrapping: 2 to the power 40 becomes
    // the largest 32-bit integer, and -1e20 the lowest 64-bit one. The fraction of 7.9 is cut off,
    // not rounded.
    EXPECT_EQ(reader.decodeInt32ForKey("huge"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(reader.decodeInt64ForKey("hugeReal"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(reader.decodeIntegerForKey("text"), 12);
    EXPECT_EQ(reader.decodeStringForKey("int"), "3");
    // Encoding a null object leaves no entry, so a reader cannot tell it from a key that was never
    // written.
    EXPECT_FALSE(reader.containsValueForKey("none"));
}

TEST_F(KeyedArchiverTests, UnknownClassesAndWrongClassesGiveNothing) {
    // Writing needs no registration, so the archive is made and the failure shows up on reading.
    auto unknown = KeyedArchiver::archivedDataWithRootObject(Unregistered());
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(*unknown));

    auto data = *KeyedArchiver::archivedDataWithRootObject(*sampleAlbum());
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectOfClass<Track>(data));
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectOfClass<Album>(data));

    // A nested object of an unknown or unexpected class costs that field only.
    auto archive = *KeyedArchiver::archiveValueWithRootObject(*sampleAlbum());
    Value root = archive["$root"];
    Value fields = root["fields"];
    // One field gets an unknown class and the next a known but unexpected one. Each edited level
    // is then put back into its parent, from tracks up to $root.
    fields.set("featured", *KeyedArchiver::encodedObject(Unregistered()));
    fields.set("sequel", *KeyedArchiver::encodedObject(Track()));
    Value tracks = fields["tracks"];
    tracks.append(Value("not an object"));
    tracks.append(*KeyedArchiver::encodedObject(Unregistered()));
    fields.set("tracks", tracks);
    root.set("fields", fields);
    archive.set("$root", root);
    auto album = std::dynamic_pointer_cast<Album>(KeyedUnarchiver::unarchiveObjectWithValue(archive));
    ASSERT_TRUE(album);
    EXPECT_FALSE(album->featured);
    EXPECT_FALSE(album->sequel);
    // The three original tracks remain; the string and the unknown object appended after them are
    // dropped.
    EXPECT_EQ(album->tracks.size(), 3u);
    EXPECT_EQ(album->name, sampleAlbum()->name);
}

TEST_F(KeyedArchiverTests, DamagedArchivesGiveNothing) {
    auto data = *KeyedArchiver::archivedDataWithRootObject(*sampleAlbum());
    // Cuts the archive at lengths 0, 3, 6 and so on, always short of the full size, so no prefix
    // tried here may pass for a whole archive.
    for (std::size_t n = 0; n < data.size(); n += 3)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(Data(data.begin(), data.begin() + n)));
    // The fixed seed repeats the same damage in every run, so a crash can be reproduced.
    std::mt19937 random(77);
    for (int i = 0; i < 300; ++i) {
        Data scribbled = data;
        for (int k = 0; k < 4; ++k)
            scribbled[random() % scribbled.size()] = static_cast<std::uint8_t>(random());
        KeyedUnarchiver::unarchiveObjectWithData(scribbled);  // anything but a crash will do
    }

    Value good = *KeyedArchiver::archiveValueWithRootObject(Track());
    auto broken = [&](auto change) {
        Value v = good;
        change(v);
        return KeyedUnarchiver::unarchiveObjectWithValue(v);
    };
    // With no change the archive must decode; otherwise the failures below would prove nothing
    // about the part each one breaks.
    EXPECT_TRUE(broken([](Value&) {}));
    EXPECT_FALSE(broken([](Value& v) { v.remove("$root"); }));
    EXPECT_FALSE(broken([](Value& v) { v.set("$version", 2); }));
    // The version must be a number. Text that reads as 1 is refused here, although field decoding
    // accepts "12" as 12.
    EXPECT_FALSE(broken([](Value& v) { v.set("$version", "1"); }));
    EXPECT_FALSE(broken([](Value& v) { v.set("$root", Value(Array{})); }));
    EXPECT_FALSE(broken([](Value& v) {
        Value root = v["$root"];
        root.set("$class", 5);
        v.set("$root", root);
    }));
    EXPECT_FALSE(broken([](Value& v) {
        Value root = v["$root"];
        root.set("fields", "text");
        v.set("$root", root);
    }));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithValue(Value(Array{Value(1)})));

    // A factory that throws on its fields costs that object only.
    Value throwing(Dictionary{{"$class", Value("ArchiveTestThrows")},
                              {"fields", Value(Dictionary{{"why", Value("bad index")}})}});
    // The exception must not leave the decoder; the caller just gets a null object.
    EXPECT_FALSE(KeyedUnarchiver::objectFromEncodedValue(throwing));
}

TEST_F(KeyedArchiverTests, DepthIsLimitedBothWays) {
    // Decoding: albums nested far deeper than anything written get cut off, without a crash.
    Value encoded = *KeyedArchiver::encodedObject(Album());
    for (int i = 0; i < 2000; ++i) {
        // Each pass wraps the last value in one more album that stores nothing but its sequel; the
        // fields left out decode to their defaults.
        encoded = Value(Dictionary{{"$class", Value("ArchiveTestAlbum")},
                                   {"fields", Value(Dictionary{{"sequel", encoded}})}});
    }
    auto top = std::dynamic_pointer_cast<Album>(KeyedUnarchiver::objectFromEncodedValue(encoded));
    ASSERT_TRUE(top);
    // The top album counts as one and each sequel adds one. The excess is dropped by a null sequel
    // at the limit, so the albums above it are kept and top is not null.
    int depth = 1;
    for (auto a = top->sequel; a; a = a->sequel) ++depth;
    EXPECT_EQ(depth, KeyedArchiver::kMaxObjectDepth);

    // Encoding: a cycle fails instead of running forever.
    auto a = std::make_shared<Album>();
    auto b = std::make_shared<Album>();
    a->sequel = b;
    b->sequel = a;
    // Following sequel from a to b and back would never end, so the writer gives up with an empty
    // result instead of a partial archive.
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(*a));
    // The two albums own each other through shared pointers and would never be freed unless one
    // link is cut.
    b->sequel.reset();

    // The deepest chain that can be written can also be read back whole.
    auto chainTop = std::make_shared<Album>();
    auto link = chainTop;
    // Starts at 1 because chainTop is already the first album, so the chain has exactly
    // kMaxObjectDepth of them.
    for (int i = 1; i < KeyedArchiver::kMaxObjectDepth; ++i) {
        link->sequel = std::make_shared<Album>();
        link = link->sequel;
    }
    auto data = KeyedArchiver::archivedDataWithRootObject(*chainTop);
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchiveObjectOfClass<Album>(*data);
    ASSERT_TRUE(back);
    depth = 1;
    for (auto x = back->sequel; x; x = x->sequel) ++depth;
    // Writer and reader must count depth alike. If the reader stopped one level sooner, the last
    // album would vanish without an error and this count would be one short.
    EXPECT_EQ(depth, KeyedArchiver::kMaxObjectDepth);
}
