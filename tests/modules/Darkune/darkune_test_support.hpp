// Shared pieces of the Darkune tests.
#pragma once

#include <string>

namespace darkunetest {

// The map the tests run on.
inline const std::string kFixture = FIXTURE_DIR "/felsbaender.svg";

}  // namespace darkunetest
