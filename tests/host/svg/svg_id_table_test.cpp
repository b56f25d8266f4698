// The reader's table of elements by id against a standard map: the first
// element of each id is kept, and an id that differs from a kept one in
// any byte or in length finds nothing.
#include "source.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

TEST(SvgIdTable, AgreesWithAStandardMapOnRandomIds) {
    uint64_t state = 20261215u;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("svg");
    std::deque<std::string> texts;  // the table keeps views
    for (int round = 0; round < 4; ++round) {
        host::svg::IdTable table;
        std::unordered_map<std::string_view, pugi::xml_node> plain;
        // Short ids from a small alphabet repeat often; lengths cross the
        // eight-byte steps of the hash; some ids share long prefixes.
        auto randomId = [&] {
            std::string id = next() % 3 == 0 ? "path-of-the-county-border-" : "";
            const size_t length = 1 + next() % (round == 0 ? 3 : 20);
            for (size_t i = 0; i < length; ++i) id += "ab9_-\xc3\xa4"[next() % 7];
            return id;
        };
        for (int i = 0; i < 30000; ++i) {
            const std::string_view id = texts.emplace_back(randomId());
            pugi::xml_node node = root.append_child("path");
            table.insert(id, node);
            plain.emplace(id, node);
        }
        for (int i = 0; i < 30000; ++i) {
            std::string probe = randomId();
            if (next() % 4 == 0 && !probe.empty()) probe.pop_back();
            auto it = plain.find(probe);
            ASSERT_EQ(table.find(probe), it == plain.end() ? pugi::xml_node() : it->second) << probe;
            ASSERT_EQ(table.contains(probe), it != plain.end()) << probe;
        }
        for (const auto& [id, node] : plain) ASSERT_EQ(table.find(id), node) << id;
    }
}

}  // namespace

namespace {

// Ids of 16 bytes a pair whose hashes are all equal, whatever the table's
// size: flipping the top bit of a pair's first eight bytes changes the
// running hash in bits 63 and 32 only, which the same flip in the next
// eight bytes (and of their bit 32) undoes. n ids from n bits of choice.
std::vector<std::string> collidingIds(size_t count) {
    size_t pairs = 0;
    while ((size_t{1} << pairs) < count) ++pairs;
    std::vector<std::string> ids;
    for (size_t k = 0; k < count; ++k) {
        std::string id;
        for (size_t p = 0; p < pairs; ++p) {
            std::string pair = "county-borderXYZ";
            if (k >> p & 1) {
                pair[7] = static_cast<char>(pair[7] ^ 0x80);
                pair[15] = static_cast<char>(pair[15] ^ 0x80);
                pair[12] = static_cast<char>(pair[12] ^ 0x01);
            }
            id += pair;
        }
        ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace

// Ids chosen to collide cost each insert and find a bounded number of
// slots (a run that grows long goes to an ordered map), and the table still
// agrees with a standard map. Ten times the ids cost ten times the slots,
// not a hundred.
TEST(SvgIdTable, CollidingIdsCostLinearTime) {
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("svg");
    for (size_t count : {1'000u, 10'000u}) {
        // The first count ids are kept; the next hundred collide too and are absent.
        const std::vector<std::string> ids = collidingIds(count + 100);
        host::svg::IdTable table;
        std::map<std::string_view, pugi::xml_node> plain;
        std::vector<pugi::xml_node> nodes;
        for (size_t i = 0; i < count; ++i) {
            nodes.push_back(root.append_child("path"));
            table.insert(ids[i], nodes.back());
            plain.emplace(ids[i], nodes.back());
        }
        table.insert(ids[0], root);  // a repeated id keeps its first element
        size_t operations = count + 1;
        for (size_t i = 0; i < ids.size(); ++i, ++operations) {
            auto it = plain.find(ids[i]);
            ASSERT_EQ(table.find(ids[i]), it == plain.end() ? pugi::xml_node() : it->second) << i;
        }
        ASSERT_EQ(table.find(ids[0]), nodes[0]);
        EXPECT_LE(table.probes(), 64 * (operations + 1)) << count << " ids";
    }
}
