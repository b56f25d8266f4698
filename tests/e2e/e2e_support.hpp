// Paths of the end-to-end tests: the folder of the test plug-in and the
// fixtures. Temporary files and plughost runs come from the test support.
#pragma once

#include "support.hpp"

#include <filesystem>
#include <string>

namespace e2e {

// The folder the build puts the test plug-in in, and a fixture's path.
inline std::string testPluginsDir() { return std::filesystem::path(TEST_PLUGIN_SO).parent_path().string(); }
inline std::string fixture(const std::string& name) { return std::string(E2E_FIXTURES_DIR) + "/" + name; }

// The example map the README's commands run on.
inline std::string exampleMap() { return std::string(CARTO_EXAMPLES_DIR) + "/map.svg"; }

}  // namespace e2e
