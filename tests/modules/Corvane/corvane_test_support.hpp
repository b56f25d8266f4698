// Shared pieces of the Corvane tests.
#pragma once

#include <string>

namespace corvanetest {

// The map the tests run on.
inline const std::string kFixture = FIXTURE_DIR "/place_symbols.svg";

}  // namespace corvanetest
