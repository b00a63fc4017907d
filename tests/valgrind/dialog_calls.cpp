// Makes the dialog call of one fault case (tests/support/faults.cpp) in this
// very process, so that valgrind, which does not follow the commands the
// library starts, watches the library itself.
//   dialog_calls --count     prints the number of cases
//   dialog_calls N           runs case N; exit 0 when it gave its result
#include "support/displays.hpp"
#include "support/faults.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    auto const cases = testkit::faultCases();
    if (argc == 2 && std::string(argv[1]) == "--count") {
        std::printf("%zu\n", cases.size());
        return 0;
    }
    if (argc != 2) return 2;
    std::size_t const index = std::strtoul(argv[1], nullptr, 10);
    if (index >= cases.size()) return 2;
    testkit::FaultCase const &c = cases[index];
    int status = 1;
    {
        testkit::StandIns s;
        testkit::Environment env = testkit::faultEnvironment(s);
        c.setup(s, env);
        // The case's DISPLAY answers, as in the scenarios of the fast suite.
        testkit::AnsweringSession const displays(env, true, false);
        for (auto const &[name, value] : env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        // The consoles read the end of input at once.
        if (!std::freopen("/dev/null", "r", stdin)) return 2;
        std::string expected = c.expected;
        for (std::size_t at; (at = expected.find("@ROOT@")) != std::string::npos;) expected.replace(at, 6, s.root());
        std::string const got = c.call(s);
        if (got == expected) status = 0;
        else std::fprintf(stderr, "%s: wanted [%s] got [%s]\n", c.name.c_str(), expected.c_str(), got.c_str());
    }
    return status;
}
