/*
 * Checks how stored profile values become the texts of the panel's controls and back, and how the
 * number box corrects what is typed. The transformers add units, translate special entries and
 * write the decimal mark of the interface language; those for single strings also undo this, while
 * those for lists do not. The tests switch the preferred languages, which are shared by the whole
 * process, so each must put them back. The number box is tested first by calling its end of
 * editing directly, then with real key presses in a window.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "KitTestSupport.h"
#include "PanelsTestSupport.h"
#include "panels/NXNumberComboBox.h"
#include "panels/ProfileValueTransformers.h"

using namespace platform;

namespace {

// Wraps the elements as one array value, the form that the list transformers take and return.
Value list(std::vector<Value> elements) {
    return Value(Array(std::move(elements)));
}

// Looks each transformer up by its registered name, so a wrong name fails here as well as a wrong
// text.
TEST(ProfileValueTransformers, ForwardShowsUnitsAndTranslatesKeepOrigin) {
    panelstest::TestLanguage language;
    struct Case {
        const char* name;
        Value stored;
        Value shown;
    };
    const Case cases[] = {
        {"FPSValueTransformer", list({Value(25), "29.97", "keep origin"}),
         list({"25 fps", "29.97 fps", "wie Quelle"})},
        {"FPSStringValueTransformer", Value(25), Value("25 fps")},
        {"FPSStringValueTransformer", Value("keep origin"), Value("wie Quelle")},
        // Bitrate lists: "keep origin" in any case, and every Smart Match text, show as their
        // translation (the English text where there is none) and get no unit.
        {"KBPSValueTransformer",
         list({Value(1500), "keep origin", "Keep Origin", "Smart Match", "Smart Match (VBR)"}),
         list({"1500 Kbps", "wie Quelle", "Keep Origin", "Automatisch", "Smart Match (VBR)"})},
        {"KBPSStringValueTransformer", Value("1500"), Value("1500 Kbps")},
        {"KBPSStringValueTransformer", Value("Smart Match"), Value("Automatisch")},
        {"KBPSStringValueTransformer", Value("Smart Match (VBR)"), Value("Smart Match (VBR)")},
        {"KeepOriginTransformer", list({"keep origin", "Keep origin", "720x480"}),
         list({"wie Quelle", "Keep origin", "720x480"})},
        {"KeepOriginTransformer", Value("keep origin"), Value("keep origin")},  // not an array
        {"KeepOriginStringValueTransformer", Value("keep origin"), Value("wie Quelle")},
        {"KeepOriginStringValueTransformer", Value("AAC"), Value("AAC")},
        // Values of kinds the transformers do not show pass through.
        {"FPSValueTransformer", Value(), Value()},
        {"KBPSStringValueTransformer", Value(), Value()},
    };
    // Registration must come before the lookups below, which find nothing under a name that was
    // not registered.
    registerProfileValueTransformers();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.stored.description());
        auto transformer = ValueTransformer::valueTransformerForName(c.name);
        // A missing transformer ends the test here, because the next line would call through a
        // null pointer.
        ASSERT_NE(transformer, nullptr);
        EXPECT_EQ(transformer->transformedValue(c.stored), c.shown);
    }
}

// Takes each value to its shown text and back. "keep origin", for example, shows as "wie Quelle"
// and must be stored as "keep origin" again, or the profile would hold a translated word.
TEST(ProfileValueTransformers, ReverseGivesBackTheStoredValue) {
    panelstest::TestLanguage language;
    FPSStringValueTransformer fps;
    KBPSStringValueTransformer kbps;
    KeepOriginStringValueTransformer keep;
    // The stored values are strings here, because the reverse direction gives strings: a number 25
    // would come back as "25" and not compare equal.
    for (const char* stored : {"25", "keep origin", "23.976"}) {
        EXPECT_EQ(fps.reverseTransformedValue(fps.transformedValue(Value(stored))), Value(stored)) << stored;
        EXPECT_EQ(keep.reverseTransformedValue(keep.transformedValue(Value(stored))), Value(stored))
            << stored;
    }
    // "Smart Match 2" has no entry in the test translation, so it shows unchanged and without a
    // unit, and must come back whole.
    for (const char* stored : {"1500", "Smart Match", "Smart Match 2"}) {
        EXPECT_EQ(kbps.reverseTransformedValue(kbps.transformedValue(Value(stored))), Value(stored))
            << stored;
    }
    // Texts that the forward direction never shows keep every character instead of losing some
    // of the value (or more characters than there are).
    EXPECT_EQ(fps.reverseTransformedValue(Value("fps")), Value("fps"));
    // With no unit at the end there is nothing to take off; cutting four characters regardless
    // would ask for more than the two there are.
    EXPECT_EQ(fps.reverseTransformedValue(Value("25")), Value("25"));
    // The full ending is a space and "Kbps", five characters, so the bare word of four is not a
    // unit after a number and stays.
    EXPECT_EQ(kbps.reverseTransformedValue(Value("Kbps")), Value("Kbps"));
    EXPECT_EQ(kbps.reverseTransformedValue(Value("")), Value(""));
}

// Frame rates read as the interface language writes numbers, on any system, and the chosen rate is
// stored as the profile lists it, so that the pop-up finds it among the offered rates.
TEST(ProfileValueTransformers, FrameRatesShowTheInterfaceLanguagesMarkAndAreStoredWithThePoint) {
    struct Case {
        const char* language;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"en", "29.97", "29.97 fps"}, {"de", "29.97", "29,97 fps"}, {"fr", "23.976", "23,976 fps"},
        {"de", "25", "25 fps"},       {"de", "59.94", "59,94 fps"},
    };
    // Made once, before the language changes, so the transformers must look the language up on
    // each call and not keep the one they were made under.
    FPSValueTransformer rates;
    FPSStringValueTransformer rate;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.stored);
        LocalizedStrings::setPreferredLanguages({c.language});
        EXPECT_EQ(rates.transformedValue(list({c.stored})), list({c.shown}));
        EXPECT_EQ(rate.transformedValue(Value(c.stored)), Value(c.shown));
        // "29,97 fps" loses its unit and gets its point back, giving "29.97"; stored with the
        // comma, it would match none of the listed rates.
        EXPECT_EQ(rate.reverseTransformedValue(Value(c.shown)), Value(c.stored));
    }
    // Puts the preferred languages back for the tests that follow. The loop uses only EXPECT
    // checks, so a failed case still gets here.
    LocalizedStrings::setPreferredLanguages({});
}

// Whoever binds a control reads these two answers: a list transformer produces an array and goes
// one way, a string transformer produces a string and goes both ways.
TEST(ProfileValueTransformers, SayWhatTheyProduceAndWhetherTheyGoBack) {
    const std::vector<std::pair<std::shared_ptr<ProfileValueTransformer>, bool>> transformers = {
        {std::make_shared<FPSValueTransformer>(), false},
        {std::make_shared<FPSStringValueTransformer>(), true},
        {std::make_shared<KBPSValueTransformer>(), false},
        {std::make_shared<KBPSStringValueTransformer>(), true},
        {std::make_shared<KeepOriginTransformer>(), false},
        {std::make_shared<KeepOriginStringValueTransformer>(), true},
    };
    for (const auto& [transformer, reversible] : transformers) {
        EXPECT_EQ(transformer->allowsReverseTransformation(), reversible);
        EXPECT_EQ(transformer->transformedValueClass(),
                  reversible ? Value::Type::String : Value::Type::Array);
    }
}

// Despite its name, isNumeric returns the number itself, or nullopt when the text is not wholly an
// integer.
TEST(NXNumberComboBox, ReadsWholeIntegersOnly) {
    EXPECT_EQ(NXNumberComboBox::isNumeric("1500"), 1500);
    // Spaces around the number and a leading sign are accepted; spaces inside it are not.
    EXPECT_EQ(NXNumberComboBox::isNumeric("  -20 "), -20);
    // A number too large for an int stops at INT_MAX instead of wrapping round, so it still counts
    // as too high when it is compared with a limit.
    EXPECT_EQ(NXNumberComboBox::isNumeric("99999999999999999999"), INT_MAX);
    for (const char* text : {"", " ", "12ab", "abc", "1 2", "+", "1.5"}) {
        EXPECT_EQ(NXNumberComboBox::isNumeric(text), std::nullopt) << text;
    }
}

// The limits are 600 and 2000 to begin with, and both ends are allowed. A text in range stays as
// typed, with or without its "K"; a number outside becomes the nearer limit, and a text that is no
// number becomes the default, both written with "K". Only a capital K counts as the unit, so
// "1500k" turns into "1200K".
TEST(NXNumberComboBox, PutsTextOutsideTheLimitsBackIntoRange) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"1500K", "1500K"}, {"1500", "1500"},
        {"600", "600"},     {"2000K", "2000K"},
        {"100K", "600K"},   {"599", "600K"},
        {"99999", "2000K"}, {"abc", "1200K"},
        {"12ab", "1200K"},  {"", "1200K"},
        {"K", "1200K"},     {"1500k", "1200K"},
        {"-5", "600K"},     {"99999999999999", "2000K"},
    };
    auto combo = std::make_shared<NXNumberComboBox>(Rect(0, 0, 120, 26));
    combo->awakeFromNib();
    for (const Case& c : cases) {
        combo->setStringValue(c.typed);
        // Setting the text does not correct it; the check runs when editing ends, so it is called
        // here by hand.
        combo->textDidEndEditing();
        EXPECT_EQ(combo->stringValue(), c.kept) << c.typed;
    }
    // The panel's own limits for a profile.
    combo->setMinValue(64);
    combo->setMaxValue(320);
    combo->setDefaultValue(128);
    for (const auto& [typed, kept] :
         {std::pair{"32", "64K"}, {"400K", "320K"}, {"x", "128K"}, {"320", "320"}}) {
        combo->setStringValue(typed);
        combo->textDidEndEditing();
        EXPECT_EQ(combo->stringValue(), kept) << typed;
    }
}

TEST(NXNumberComboBox, ClampsWhatTheUserTypesBeforeTheActionSeesIt) {
    auto window = kittest::showWindow(Rect(40, 40, 300, 100));
    auto combo = std::make_shared<NXNumberComboBox>(Rect(10, 10, 200, 26));
    // The items are suggestions, not limits: "1750" below is not among them and is still kept.
    combo->addItems({"1000K", "1500K", "2000K"});
    window->contentView()->addSubview(combo);
    std::vector<std::string> seen;
    auto target = std::make_shared<int>(0);
    // Notes the text at the moment the action runs, so an entry shows whether the correction came
    // before it. The target is only an object to hang the action on; its value is not used.
    combo->setAction(target, [&](Control*) { seen.push_back(combo->stringValue()); });
    auto typeAndReturn = [&](const std::string& text) {
        window->makeFirstResponder(combo.get());
        // Selects what the box holds, so that the typed text replaces the result of the call
        // before instead of joining it.
        kittest::keyClick(*window, Qt::Key_A, Qt::ControlModifier);
        for (char c : text) QTest::keyClick(kittest::qtWindow(*window), c);
        kittest::keyClick(*window, Qt::Key_Return);
    };
    typeAndReturn("100K");
    typeAndReturn("1750");
    typeAndReturn("fast");
    // Three entries for three Returns: each runs the action once, and correcting the text does not
    // run it a second time.
    EXPECT_EQ(seen, (std::vector<std::string>{"600K", "1750", "1200K"}));
}

}  // namespace
