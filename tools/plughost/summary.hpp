// What an operation did to the document, in one line: art created,
// deleted and changed, and the selection before and after
// ("changed: 0 created, 0 deleted, 3 changed; selection 5 → 318", or
// "no change"). Art is followed by its identity (the serial behind its
// handle); art that the operation replaced by new art of the same type and
// name at the same place in the tree (an undo brings back copies, a module
// may rebuild a path) is taken for the art it replaced; other new art counts
// as created, art gone as deleted. Art counts as changed when anything but its selection changed
// (geometry, style, name, attributes, text, dictionary, effects), when it
// went into another container, or when it moved among its siblings (the
// fewest art that explain the new order count). Layers' root groups are not
// counted; the document's dictionary (the message log) is not art.
#pragma once

#include <host/model/document.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace plughost {

// The document as it stood at one moment, art by art.
class DocumentState {
public:
    // An empty state stands for no document.
    DocumentState() = default;
    explicit DocumentState(const host::Document* document);

    struct ArtRecord {
        uint64_t fingerprint = 0;  // everything of the art but its selection and position
        uint64_t parent = 0;       // the parent's serial; the layer's for art directly on a layer
        uint64_t place = 0;        // hash of the layer, the indexes down the tree, the type and name
        uint32_t position = 0;     // index among its parent's children
        bool selected = false;
        std::vector<uint8_t> segmentSelection;  // a partial selection
    };
    const std::unordered_map<uint64_t, ArtRecord>& art() const { return art_; }
    size_t selectedCount() const { return selected_; }

private:
    std::unordered_map<uint64_t, ArtRecord> art_;
    size_t selected_ = 0;
};

struct ChangeSummary {
    size_t created = 0;
    size_t deleted = 0;
    size_t changed = 0;
    size_t selectedBefore = 0;
    size_t selectedAfter = 0;
    bool selectionChanged = false;  // also when the count stayed
    bool none() const { return created == 0 && deleted == 0 && changed == 0 && !selectionChanged; }
    std::string line() const;
};

ChangeSummary compare(const DocumentState& before, const DocumentState& after);

}  // namespace plughost
