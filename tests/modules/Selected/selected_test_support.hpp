// Shared pieces of the Selected tests.
#pragma once

#include <string>

namespace selectedtest {

// The document the tests count in.
inline const std::string kFixture = FIXTURE_DIR "/selection.svg";

}  // namespace selectedtest
