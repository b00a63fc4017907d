// The base of every end-to-end test: a fresh session per test, and PATHs
// made of links to the real programs a test wants.
#pragma once

#include "call.hpp"
#include "session.hpp"
#include "support/standins.hpp"
#include "tmux.hpp"
#include "xdriver.hpp"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// A directory of links to the named real programs beside the basic
// utilities, to be used as PATH: only these programs are installed for the
// library.  A program missing from this machine fails the test (the suite
// exists to run the real programs; scripts/install-deps.sh installs them).
class Programs {
public:
    Programs(std::initializer_list<std::string> names);
    explicit Programs(std::vector<std::string> const &names);
    Programs &add(std::string const &name);
    std::string path() const { return kit_.path(); }

private:
    testkit::StandIns kit_;
};

class E2eTest : public ::testing::Test {
protected:
    void SetUp() override { session = std::make_unique<Session>(); }
    void TearDown() override {
        if (HasFailure()) std::cerr << session->logs();
        session.reset();
    }
    std::unique_ptr<Session> session;
    XDriver x;
};

}  // namespace e2e
