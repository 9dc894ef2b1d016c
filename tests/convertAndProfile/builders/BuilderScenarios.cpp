/*
 * Runs one builder through a table of edits, each on a node and configuration of its own so that
 * no edit carries over to the next scenario. The edit comes before the build, and the resulting
 * record then has to pass both the scenario's checks and the general vector invariants.
 */
#include "BuilderScenarios.h"

#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "support/TestEnvironment.h"

namespace builders_test {

void expectScenarios(DNArgvAssembler builder, const std::vector<BuilderScenario>& scenarios,
                     const std::function<std::shared_ptr<DNFileNode>(float)>& makeNode) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    for (const BuilderScenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        auto node = makeNode(s.duration);
        DNEncoderConfig configuration = config(folder);
        s.edit(*node, configuration);
        DNArgvRecordPtr record = builder(node, 0, configuration);
        // A null record ends this function, so later scenarios are skipped, but the caller goes on
        // with its next builder. The other checks let the loop continue.
        ASSERT_NE(record, nullptr);
        const Arguments arguments = record->arguments();
        for (const Arguments& run : s.present) {
            EXPECT_TRUE(containsRun(arguments, run)) << "missing " << ::testing::PrintToString(run) << " in "
                                                     << ::testing::PrintToString(arguments);
        }
        for (const std::string& option : s.absent)
            EXPECT_FALSE(contains(arguments, option))
                << option << " in " << ::testing::PrintToString(arguments);
        EXPECT_EQ(record->runLength, s.runLength);
        expectVectorInvariants(*record, *node);
    }
}

Arguments joined(std::initializer_list<Arguments> parts) {
    Arguments all;
    for (const Arguments& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace builders_test
