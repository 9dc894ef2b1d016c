// The argument record: its buffers and limits, freeing (with its temporary files), the log line,
// and the frame-rate texts the builders give the engine.
#include <gtest/gtest.h>

#include <string>

#include "BuilderTestSupport.h"
#include "convertAndProfile/DNArgvRecord.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

// Follows one record from creation through repeated freeing. The fields are still read after
// DNFreeArgvRecord, which releases the buffers and files but leaves the record itself to its smart
// pointer.
TEST(ArgvRecord, FreshRecordHasEveryBufferEmptyAndFreeingTwiceIsHarmless) {
    DNArgvRecordPtr record = DNCreateArgvRecord();
    EXPECT_EQ(record->argc, 0);
    EXPECT_EQ(record->runLength, 0);
    for (char* buffer : record->argv) {
        ASSERT_NE(buffer, nullptr);
        // The explicit length compares the whole buffer; building the string from the pointer
        // alone would stop at the first zero byte.
        EXPECT_EQ(std::string(buffer, MaxCharLength), std::string(MaxCharLength, '\0'));
    }
    record->argv[MaxArguNumber - 1][MaxCharLength - 1] = 'x';  // the whole buffer is writable

    std::string file = vantrel::testing::writeFile(vantrel::testing::makeTempFolder() + "/kofl1", "list");
    record->temporaryFiles.push_back(file);
    EXPECT_EQ(DNFreeArgvRecord(record.get()), 0);
    // The pointers have to be reset, since the second call below sees the same record again.
    for (char* buffer : record->argv) EXPECT_EQ(buffer, nullptr);
    EXPECT_FALSE(platform::FileManager::fileExists(file)) << "the run's temporary files go with its record";
    EXPECT_EQ(DNFreeArgvRecord(record.get()), 0);
    EXPECT_FALSE(DNAppendArgvArgument(*record, "late")) << "a freed record takes nothing";
    EXPECT_EQ(DNFreeArgvRecord(nullptr), 0);
}

// The longest accepted text is MaxCharLength - 1, which leaves one byte for the terminating zero.
TEST(ArgvRecord, LimitsRefuseTooLongTextAndTheHundredAndTwentyEighthArgument) {
    DNArgvRecordPtr record = DNCreateArgvRecord();
    EXPECT_TRUE(DNAppendArgvArgument(*record, std::string(MaxCharLength - 1, 'a')));
    EXPECT_FALSE(DNAppendArgvArgument(*record, std::string(MaxCharLength, 'b')));
    // The length 9 is passed explicitly so that the zero byte becomes part of the text: four
    // letters, the zero, four letters. As a C string it would be cut to "zero", so it has to be
    // refused.
    EXPECT_FALSE(DNAppendArgvArgument(*record, std::string("zero\0byte", 9)));
    // Of the three attempts only the first succeeded, and a refused argument must not advance
    // argc.
    EXPECT_EQ(record->argc, 1);
    while (record->argc < MaxArguNumber - 1) ASSERT_TRUE(DNAppendArgvArgument(*record, "x"));
    EXPECT_FALSE(DNAppendArgvArgument(*record, "one too many"));
    EXPECT_EQ(record->argc, MaxArguNumber - 1);
    // The last slot stays an empty text even when the record is full.
    EXPECT_STREQ(record->argv[MaxArguNumber - 1], "");
}

TEST(ArgvRecord, LogWritesOneLineAndANullRecordDoesNotEndTheProcess) {
    LogWatch watch;
    DNArgvRecordPtr record = DNCreateArgvRecord();
    for (const char* argument : {"a", "b", "c"}) DNAppendArgvArgument(*record, argument);
    DNLogArgvRecord(record.get());
    // Each argument is followed by a space, the last one too, which is why a blank stands before
    // the line end.
    EXPECT_NE(watch.added().find("]: a b c \n"), std::string::npos) << watch.added();

    DNLogArgvRecord(nullptr);
    EXPECT_NE(watch.added().find("construc arguments failed, exit...."), std::string::npos);
}

TEST(ArgvRecord, FrameRateTexts) {
    struct Case {
        const char* rate;
        const char* expected;
    };
    // Decimal rates outside the table become reduced fractions: 25.5 is 51/2, and 29.98 is
    // 2998/100, thus 1499/50. Rates close to an NTSC rate take its exact form, as 47.952 gives
    // 48000/1001. Text that gives no positive rate falls back to 24000/1001.
    const Case cases[] = {
        // The table the builders have always used.
        {"25.000", "25"},
        {"29.970", "30000/1001"},
        {"23.97", "24000/1001"},
        {"23.976", "24000/1001"},
        {"24", "24"},
        {"12", "12"},
        {"59.976", "60000/1001"},
        // Rates outside it keep their own value instead of turning into 23.976.
        {"50", "50"},
        {"60", "60"},
        {"48", "48"},
        {"10", "10"},
        {"50.000", "50"},
        {"25.5", "51/2"},
        {"12.5", "25/2"},
        {"59.94", "60000/1001"},
        {"47.952", "48000/1001"},
        {"29.98", "1499/50"},
        {"30000/1001", "30000/1001"},
        {"50/2", "25"},
        // No rate at all.
        {"", "24000/1001"},
        {"0", "24000/1001"},
        {"-25", "24000/1001"},
        {"fast", "24000/1001"},
        {"25/0", "24000/1001"},
    };
    for (const Case& c : cases) EXPECT_EQ(DNFrameRateToRational(c.rate), c.expected) << "rate " << c.rate;
}
