// Saved SVG files as the end-to-end tests read them: parsed (a failure to
// parse fails the test), checked by xmllint, searched by id.
#pragma once

#include "support.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace e2e {

inline pugi::xml_document parse(const std::string& path) {
    pugi::xml_document doc;
    const auto result = doc.load_file(path.c_str());
    EXPECT_TRUE(result) << path << ": " << result.description();
    return doc;
}

// Whether xmllint reads the file without a word (no repeated id of any kind).
inline void expectValidXml(const std::string& path) {
    const auto r = testsupport::runProgram("xmllint", {"--noout", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << testsupport::readFile(path);
}

// The first element under root (a document or an element) with the id.
inline pugi::xml_node byId(const pugi::xml_node& root, const std::string& id) {
    return root.find_node([&](const pugi::xml_node& n) { return id == n.attribute("id").value(); });
}

}  // namespace e2e
