// The titles the host gives the layers it names ("Layer N", the first free
// N from a number on), found by jumping over runs of taken numbers, against
// the plain search of every number in turn; and on a file.
#include "layer_titles.hpp"
#include "svg_test_util.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace svgtest;

namespace {

TEST(SvgLayerTitles, AgreeWithThePlainSearchOnRandomTitlesAndRequests) {
    uint64_t state = 47001u;
    auto next = [&state](uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % n;
    };
    for (int round = 0; round < 300; ++round) {
        host::svg::HostLayerTitles titles;
        std::set<std::string> plain;
        const uint32_t range = 5 + next(60);
        // The file's titles: numbers in a range, and titles that name none.
        const char* const others[] = {"Layer 07", "Layer 1 ", " Layer 2", "layer 3", "Layer", "Layer ", "L 4",
                                      "Layer 5x", "Layer -1", "Layer 99999999999999999999"};
        for (uint32_t i = 0, n = next(3 * range); i < n; ++i) {
            const std::string t = next(5) ? "Layer " + std::to_string(next(range)) : others[next(10)];
            titles.taken(t);
            plain.insert(t);
        }
        // Requests as the reader makes them: rising counts of loose layers
        // between numbers of untitled layers.
        long long loose = 0, layers = 0;
        for (uint32_t i = 0, n = next(2 * range); i < n; ++i) {
            long long request;
            if (next(3)) {
                request = ++loose;
            } else {
                layers += next(4);
                request = layers + 1;
            }
            long long k = request;
            std::string expected = "Layer " + std::to_string(k);
            while (plain.count(expected)) expected = "Layer " + std::to_string(++k);
            plain.insert(expected);
            ASSERT_EQ(titles.next(request), expected);
        }
    }
}

}  // namespace

// On a file: layers titled "Layer 1" ... "Layer 4" each followed by loose
// art, an untitled layer and "Layer 9": the loose layers take 5 to 8 and
// 10, the untitled one 11 (every number below is taken by then).
TEST(SvgLayerTitles, LooseArtBesideNumberedLayers) {
    std::string body;
    for (int i = 1; i <= 4; ++i)
        body += "<g inkscape:groupmode=\"layer\" inkscape:label=\"Layer " + std::to_string(i) +
                "\"/><path d=\"M0 0 L1 1\"/>";
    body += "<g inkscape:groupmode=\"layer\"/><g inkscape:groupmode=\"layer\" inkscape:label=\"Layer 9\"/>"
            "<path d=\"M0 0 L1 1\"/>";
    auto doc = readOk(page(body));
    ASSERT_TRUE(doc);
    std::vector<std::string> titles;
    for (auto it = doc->layers.rbegin(); it != doc->layers.rend(); ++it) titles.push_back((*it)->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Layer 1", "Layer 5", "Layer 2", "Layer 6", "Layer 3", "Layer 7",
                                                "Layer 4", "Layer 8", "Layer 10", "Layer 9", "Layer 11"}));
}
