// libFuzzer harness of rescomp's compiler: any script compiles or gives
// "FILE:LINE: message" diagnostics, never a fault; a compiled image decodes
// as the host decodes it and encodes again to the same bytes.
#include "check.hpp"
#include "script.hpp"

#include <host/loading/resources.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    host::ResourceImage image;
    const auto problems =
        rescomp::compileScripts({{"fuzz.rc", std::string(reinterpret_cast<const char*>(data), size)}}, image);
    if (!problems.empty()) {
        for (const auto& p : problems) FUZZ_CHECK(p.text().rfind("fuzz.rc:", 0) == 0);
        return 0;
    }
    const std::vector<uint8_t> bytes = host::encodeResourceImage(image);
    std::string error;
    const auto decoded = host::decodeResourceImage(bytes, error);
    FUZZ_CHECK(decoded);
    FUZZ_CHECK(host::encodeResourceImage(*decoded) == bytes);
    return 0;
}
