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
// counted as art: layers are counted apart, created, deleted and changed
// (title, visibility, lock, order), and so are the document's dictionary
// (changed or not) and its message log (entries added or removed), so that
// "no change" is said only when the saved file would be the same.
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
        uint64_t serial = 0;
        uint64_t fingerprint = 0;  // everything of the art but its selection and position
        uint64_t parent = 0;       // the parent's serial; the layer's for art directly on a layer
        uint64_t place = 0;        // hash of the layer, the indexes down the tree, the type and name
        uint32_t position = 0;     // index among its parent's children
        bool selected = false;
        std::vector<uint8_t> segmentSelection;  // a partial selection
    };
    // Every art, in the order of the walk (a container before its members).
    const std::vector<ArtRecord>& art() const { return art_; }
    // Indexes into art(), by ascending serial.
    const std::vector<uint32_t>& bySerial() const { return bySerial_; }
    size_t selectedCount() const { return selected_; }

    struct LayerRecord {
        uint64_t fingerprint = 0;  // title, visibility, lock
        uint32_t position = 0;     // index among the layers, top first
    };
    const std::unordered_map<uint64_t, LayerRecord>& layers() const { return layers_; }
    uint64_t dictionaryFingerprint() const { return dictionary_; }  // the document's, the log left out
    uint64_t logFingerprint() const { return log_; }
    size_t logEntries() const { return logEntries_; }

private:
    std::vector<ArtRecord> art_;
    std::vector<uint32_t> bySerial_;
    size_t selected_ = 0;
    std::unordered_map<uint64_t, LayerRecord> layers_;
    uint64_t dictionary_ = 0;
    uint64_t log_ = 0;
    size_t logEntries_ = 0;
};

struct ChangeSummary {
    size_t created = 0;
    size_t deleted = 0;
    size_t changed = 0;
    size_t selectedBefore = 0;
    size_t selectedAfter = 0;
    bool selectionChanged = false;  // also when the count stayed
    size_t layersCreated = 0;
    size_t layersDeleted = 0;
    size_t layersChanged = 0;
    bool dictionaryChanged = false;  // the document's dictionary beside the message log
    long long logEntriesAdded = 0;   // negative: removed
    bool logChanged = false;         // also when the count stayed
    size_t hostCallsFailed = 0;      // host calls that answered the memory error meanwhile
    bool none() const {
        return created == 0 && deleted == 0 && changed == 0 && !selectionChanged && layersCreated == 0 &&
               layersDeleted == 0 && layersChanged == 0 && !dictionaryChanged && !logChanged;
    }
    // "changed: 0 created, 0 deleted, 0 changed; selection 0 → 0; 1 layer
    // created; log +1 entry", the parts after the selection only when they
    // happened; or "no change"; then "; 3 host calls failed: out of memory"
    // when any did.
    std::string line() const;
};

ChangeSummary compare(const DocumentState& before, const DocumentState& after);

}  // namespace plughost
