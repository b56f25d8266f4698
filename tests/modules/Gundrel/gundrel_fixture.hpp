// A document for the area builder in-process: a layer "Linien" of selected
// paths and a target layer above it for the areas, with what a test reads
// back (the areas written, the message log's lines).
#pragma once

#include "module_fixture.hpp"

#include <host/model/document.hpp>
#include <shell/suite_table.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GundrelDocumentTest : public testsupport::InProcessModuleTest<shell::kStandardSuiteTable> {
protected:
    explicit GundrelDocumentTest(std::string target) : target_(std::move(target)) {}
    void SetUp() override { Fresh(); }
    // A new document in place of the open one.
    void Fresh() {
        auto d = std::make_unique<host::Document>();
        d->layers.front()->title = "Linien";
        d->insertLayer(nullptr, kPlaceAboveAll, target_);
        Open(std::move(d));
    }
    host::Art* Add(std::vector<PathSegment> segments, bool closed = false) {
        host::Art* art = doc().appendChild(doc().layerByTitle("Linien")->root.get(), kPathArt);
        art->segments = std::move(segments);
        art->closed = closed;
        art->attrs |= kArtSelected;
        return art;
    }
    std::vector<const host::Art*> Areas() {
        std::vector<const host::Art*> out;
        host::Document::walkLayer(*doc().layerByTitle(target_), [&](host::Art* a) {
            if (a->type == kPathArt) out.push_back(a);
        });
        return out;
    }
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        for (int k = 0; k < 10; ++k) {
            const host::DictEntry* e = doc().dictionary->find("PlugInMessage" + std::to_string(k) + "0");
            if (e != nullptr) lines.push_back(e->string);
        }
        return lines;
    }

private:
    std::string target_;
};
