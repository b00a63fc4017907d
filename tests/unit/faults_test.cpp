// Every fault case (tests/support/faults.cpp) in a fresh scenario process:
// the call ends, in bounded time, with the result the case names.
#include "support/faults.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

namespace {

// Returns `text` with each `@ROOT@` marker turned into the scenario's own folder, which a case
// cannot know in advance.
std::string withRoot(std::string text, std::string const &root) {
    // The 6 is the marker's length. The search restarts from the beginning each time, so a `root`
    // that held the marker itself would loop forever.
    for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;) text.replace(at, 6, root);
    return text;
}

class Faults : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Faults, EndWithTheFailureValueInTime) {
    testkit::FaultCase const c = testkit::faultCases()[GetParam()];
    testkit::StandIns s;
    testkit::Scenario sc;
    sc.env = testkit::faultEnvironment(s);
    // The setup gets the environment already filled, so it can override single entries.
    c.setup(s, sc.env);
    sc.timeoutSeconds = 60;
    auto const o = testkit::runScenario(sc, [&] { return c.call(s); });
    EXPECT_FALSE(o.timedOut) << c.name;
    EXPECT_EQ(o.exitCode, 0) << c.name;
    EXPECT_EQ(o.value, withRoot(c.expected, s.root())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EveryFault, Faults, ::testing::Range<std::size_t>(0, testkit::faultCases().size()),
                         [](::testing::TestParamInfo<std::size_t> const &info) {
                             std::string name = testkit::faultCases()[info.param].name;
                             // Test names may hold only letters, digits and underscores, and must
                             // differ after this replacement.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
