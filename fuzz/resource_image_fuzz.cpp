// libFuzzer harness of the resource-image decoder that the host runs on a
// module's ".rsrc" section: any bytes decode or give one error, nothing is
// read past the input, and a decoded image encodes to bytes that decode to
// the same image.
#include "check.hpp"

#include <host/loading/resources.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A copy of exactly the input, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    const auto image = host::decodeResourceImage(bytes, error);
    if (!image) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::vector<uint8_t> encoded = host::encodeResourceImage(*image);
    const auto again = host::decodeResourceImage(encoded, error);
    FUZZ_CHECK(again);
    FUZZ_CHECK(host::encodeResourceImage(*again) == encoded);
    return 0;
}
