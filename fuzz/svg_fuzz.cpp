// libFuzzer harness of the SVG reader and writer: any bytes read without a
// fault, a refusal is one line, and whatever is read is written as a
// document that reads again within the same limits and comes back the same
// when written once more (read, write, read, write: the second and third
// documents are equal).
#include "check.hpp"

#include <host/svg/svg.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Smaller than the defaults, so that each input is answered quickly; the
// round trip must hold for any limits.
host::SvgReadLimits Limits() {
    host::SvgReadLimits l;
    l.maxFileBytes = size_t{4} << 20;
    l.maxElements = 20'000;
    l.maxAttributes = 80'000;
    l.maxArt = 20'000;
    l.maxSegments = 200'000;
    l.maxTextBytes = size_t{1} << 20;
    l.maxEntries = 20'000;
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const host::SvgReadLimits limits = Limits();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto document = host::readSvgString(text, error, limits);
    if (!document) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    const std::string second = host::writeSvgString(*document);
    auto again = host::readSvgString(second, error, limits);
    if (!again) std::fprintf(stderr, "the written document does not read: %s\n", error.c_str());
    FUZZ_CHECK(again);
    const std::string third = host::writeSvgString(*again);
    if (third != second) std::fprintf(stderr, "--- written\n%s\n--- written again\n%s\n", second.c_str(), third.c_str());
    FUZZ_CHECK(third == second);
    return 0;
}
