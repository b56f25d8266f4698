// The reader's table of elements by id against a standard map: the first
// element of each id is kept, and an id that differs from a kept one in
// any byte or in length finds nothing.
#include "source.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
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
