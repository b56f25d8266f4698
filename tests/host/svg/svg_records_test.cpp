// The host's records (dictionaries, live effects, the document's log) in a
// file whose style sheets count siblings or test emptiness: written where
// no selector counts them (a processing instruction, with no white space of
// its own), read back, replaced in place and dropped when none are left;
// records written before as <metadata> elements still read and keep their
// element, also once emptied.
#include "svg_test_util.hpp"

#include <pugixml.hpp>

#include <map>

using namespace svgtest;

namespace {

const char* const kCountingSheet =
    "<style>svg > g:first-child path { fill: #c00 } g > :nth-child(2) { stroke: #0a0 } path:empty { opacity: 0.5 }"
    "</style>";

void setNumber(Dictionary& d, const std::string& key, int32_t value) {
    DictEntry& e = d.set(key);
    e.type = kIntegerEntry;
    e.integer = value;
}

int32_t numberOf(const Dictionary* d, const std::string& key) {
    if (!d) return -1;
    const DictEntry* e = d->find(key);
    return e ? e->integer : -1;
}

// Each element's node children by kind: elements, white space, other text,
// processing instructions, keyed by id (the root as "svg").
struct ChildCounts {
    int elements = 0, blanks = 0, texts = 0, instructions = 0;
    bool operator==(const ChildCounts&) const = default;
};

std::map<std::string, ChildCounts> childCounts(const std::string& svg) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(svg.c_str(), pugi::parse_default | pugi::parse_pi | pugi::parse_ws_pcdata));
    std::map<std::string, ChildCounts> out;
    auto count = [&](const pugi::xml_node& n, const std::string& key) {
        ChildCounts c;
        for (const pugi::xml_node& k : n.children()) {
            if (k.type() == pugi::node_element) ++c.elements;
            else if (k.type() == pugi::node_pi) ++c.instructions;
            else if (k.type() == pugi::node_pcdata)
                ++(std::string(k.value()).find_first_not_of(" \t\r\n") == std::string::npos ? c.blanks : c.texts);
        }
        out[key] = c;
    };
    count(doc.document_element(), "svg");
    for (const pugi::xpath_node& x : doc.select_nodes("//*[@id]")) count(x.node(), x.node().attribute("id").value());
    return out;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(SvgRecords, WhereSheetsCountSiblingsNoElementIsAdded) {
    const std::string input = page(std::string(kCountingSheet) + R"~(
        <g id="g"><path id="p1" d="M0 0 L10 0"/><path id="p2" d="M0 5 L10 5"/></g>
        <path id="e" d="M0 9 L10 9"/>)~");
    auto doc = readOk(input);
    ASSERT_TRUE(doc);
    Art* g = doc->layers[0]->root->children.back().get();  // bottom first in the file: the group is the lowest
    ASSERT_EQ(g->svgId, "g");
    Art* e = nullptr;
    doc->walk([&](Art* a) {
        if (a->svgId == "e") e = a;
    });
    ASSERT_TRUE(e);
    g->dictionary = std::make_shared<Dictionary>();
    setNumber(*g->dictionary, "Gruppe", 7);
    e->dictionary = std::make_shared<Dictionary>();
    setNumber(*e->dictionary, "Leer", 3);
    e->editEffects().push_back({"Thin", std::make_shared<Dictionary>()});
    setNumber(*e->editEffects().back().parameters, "Breite", 2);
    setNumber(*doc->dictionary, "ActuellMessages", 5);

    const std::string svg = writeSvgString(*doc);
    // Every element has the children it had, and <path id="e"/> stays
    // without text: only processing instructions came in.
    auto before = childCounts(input), after = childCounts(svg);
    for (auto& [id, c] : after) {
        SCOPED_TRACE(id);
        ChildCounts expected = before[id];
        expected.instructions = c.instructions;
        EXPECT_EQ(c, expected) << svg;
    }
    EXPECT_EQ(after["svg"].instructions, 1) << svg;
    EXPECT_EQ(after["g"].instructions, 1) << svg;
    EXPECT_EQ(after["e"].instructions, 1) << svg;
    EXPECT_EQ(svg.find("<metadata"), std::string::npos) << svg;

    // They read back.
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(numberOf(back->dictionary.get(), "ActuellMessages"), 5);
    Art* g2 = nullptr;
    Art* e2 = nullptr;
    back->walk([&](Art* a) {
        if (a->svgId == "g") g2 = a;
        if (a->svgId == "e") e2 = a;
    });
    ASSERT_TRUE(g2 && e2);
    EXPECT_EQ(numberOf(g2->dictionary.get(), "Gruppe"), 7);
    EXPECT_EQ(numberOf(e2->dictionary.get(), "Leer"), 3);
    ASSERT_EQ(e2->effects().size(), 1u);
    EXPECT_EQ(e2->effects()[0].effectName, "Thin");
    EXPECT_EQ(numberOf(e2->effects()[0].parameters.get(), "Breite"), 2);

    // Changed, they replace the instruction in its place; gone, it goes.
    setNumber(*g2->dictionary, "Gruppe", 8);
    setNumber(*g2->dictionary, "Neu", 1);
    e2->dictionary.reset();
    e2->editEffects().clear();
    back->dictionary->entries.clear();
    const std::string again = writeSvgString(*back);
    EXPECT_EQ(occurrences(again, "<?carto-records"), 1u) << again;
    auto third = childCounts(again);
    EXPECT_EQ(third["g"].instructions, 1) << again;
    EXPECT_EQ(third["e"], before["e"]) << again;
    EXPECT_EQ(third["svg"], before["svg"]) << again;
    auto last = reread(*back);
    ASSERT_TRUE(last);
    last->walk([&](Art* a) {
        if (a->svgId == "g") {
            EXPECT_EQ(numberOf(a->dictionary.get(), "Gruppe"), 8);
            EXPECT_EQ(numberOf(a->dictionary.get(), "Neu"), 1);
        }
        if (a->svgId == "e") {
            EXPECT_FALSE(a->dictionary && !a->dictionary->entries.empty());
        }
    });
    EXPECT_TRUE(last->dictionary->entries.empty());
}

// Records the host wrote before as the root's first <metadata> child still
// read; where the sheets count siblings, the element stays in its place
// (emptied when no record is left), so that no sibling moves.
TEST(SvgRecords, RecordsInMetadataElementsStillReadAndKeepTheirPlace) {
    const std::string input = page(R"~(<metadata><carto:dictionary xmlns:carto="urn:x-carto-host:svg">)~"
                                   R"~(<carto:entry key="Alt" type="integer" value="4"/></carto:dictionary></metadata>)~" +
                                   std::string(kCountingSheet) + R"~(<g id="g"><path id="p1" d="M0 0 L10 0"/></g>)~");
    auto doc = readOk(input);
    ASSERT_TRUE(doc);
    EXPECT_EQ(numberOf(doc->dictionary.get(), "Alt"), 4);
    setNumber(*doc->dictionary, "Alt", 6);
    std::string svg = writeSvgString(*doc);
    EXPECT_EQ(childCounts(svg)["svg"], childCounts(input)["svg"]) << svg;
    EXPECT_EQ(svg.find("<?carto-records"), std::string::npos) << svg;
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(numberOf(back->dictionary.get(), "Alt"), 6);
    doc->dictionary->entries.clear();
    svg = writeSvgString(*doc);
    EXPECT_EQ(childCounts(svg)["svg"].elements, childCounts(input)["svg"].elements) << svg;
    EXPECT_NE(svg.find("<metadata/>"), std::string::npos) << svg;
    back = reread(*doc);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->dictionary->entries.empty());
}

// An instruction that does not hold the host's elements as XML holds
// nothing; one of another name is someone else's and stays as read. A
// <use>'s copy takes the records of what it copies.
TEST(SvgRecords, UnreadableOrForeignInstructionsHoldNothing) {
    auto doc = readOk(page(R"~(<?carto-records <carto:dictionary><carto:entry key="A" ?><?other <carto:dictionary/>?>)~"
                           R"~(<g id="k"><?carto-records <carto:dictionary><carto:entry key="K" type="integer" value="9"/>)~"
                           R"~(</carto:dictionary>?><path d="M0 0 L1 0"/></g><use data-name="u" href="#k" x="5"/>)~"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->dictionary->entries.empty());
    ASSERT_EQ(byName(*doc, "u")->children.size(), 1u);
    EXPECT_EQ(numberOf(byName(*doc, "u")->children[0]->dictionary.get(), "K"), 9);
    EXPECT_EQ(numberOf(byName(*doc, "k")->dictionary.get(), "K"), 9);
    setNumber(*doc->dictionary, "B", 1);
    const std::string svg = writeSvgString(*doc);
    EXPECT_NE(svg.find("<?other <carto:dictionary/>?>"), std::string::npos) << svg;
    auto back = reread(*doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(numberOf(back->dictionary.get(), "B"), 1);
}
