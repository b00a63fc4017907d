/*
 * Both constructors pass each name through add(), which links a program into the kit only once it
 * has been found on this machine.
 */
#include "fixture.hpp"

#include <stdexcept>

namespace e2e {

Programs::Programs(std::initializer_list<std::string> names) {
    for (std::string const &name : names) add(name);
}

Programs::Programs(std::vector<std::string> const &names) {
    for (std::string const &name : names) add(name);
}

Programs &Programs::add(std::string const &name) {
    if (systemProgram(name).empty()) {
        ADD_FAILURE() << "the real program " << name << " is not installed (scripts/install-deps.sh installs it)";
        // ADD_FAILURE only records the failure; the throw stops real() from running.
        throw std::runtime_error("missing program " + name);
    }
    kit_.real(name);
    return *this;
}

}  // namespace e2e
