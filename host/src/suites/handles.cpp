// Handles of the document suites: art, layers and documents by serial, and
// the counted host records (dictionary references, art sets, text ranges,
// Unicode strings, file paths).
#include "internal.hpp"

#include <map>
#include <utility>

namespace host::inline suites {

namespace {
uint64_t serialOf(const void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

Document* currentDocumentOrNull() {
    Host* h = Host::currentOrNull();
    return h ? h->document() : nullptr;
}

struct DictionaryReference {
    std::shared_ptr<Dictionary> dictionary;
    int64_t count = 0;
};

suites::HandleTable<DictionaryReference>& dictionaryReferences() {
    static suites::HandleTable<DictionaryReference> table;
    return table;
}

// The live reference of a dictionary, so that repeated requests share one handle.
std::map<std::pair<const Host*, const Dictionary*>, uint64_t>& referenceIndex() {
    static std::map<std::pair<const Host*, const Dictionary*>, uint64_t> index;
    return index;
}

suites::HandleTable<std::string>& filePathTable() {
    static suites::HandleTable<std::string> table;
    return table;
}
}  // namespace

ArtHandle toHandle(Art* art) { return art ? handleOf<ArtHandle>(art->serial) : nullptr; }

Art* artFromHandle(ArtHandle handle) {
    Document* doc = currentDocumentOrNull();
    return doc && handle ? doc->artBySerial(serialOf(handle)) : nullptr;
}

LayerHandle toHandle(Layer* layer) { return layer ? handleOf<LayerHandle>(layer->serial) : nullptr; }

Layer* layerFromHandle(LayerHandle handle) {
    Document* doc = currentDocumentOrNull();
    return doc && handle ? doc->layerBySerial(serialOf(handle)) : nullptr;
}

DocumentHandle toHandle(Document* document) {
    return document ? handleOf<DocumentHandle>(document->serial) : nullptr;
}

Document* documentFromHandle(DocumentHandle handle) {
    Document* doc = currentDocumentOrNull();
    return doc && handle && serialOf(handle) == doc->serial ? doc : nullptr;
}

DictionaryRef retainDictionary(std::shared_ptr<Dictionary> dictionary) {
    Host* h = Host::currentOrNull();
    if (!h || !dictionary) return nullptr;
    auto& index = referenceIndex();
    const auto key = std::make_pair(static_cast<const Host*>(h), static_cast<const Dictionary*>(dictionary.get()));
    uint64_t serial = 0;
    auto it = index.find(key);
    DictionaryReference* ref = it == index.end() ? nullptr : dictionaryReferences().find(handleOf<void*>(it->second));
    if (ref) {
        serial = it->second;
    } else {
        serial = dictionaryReferences().add(DictionaryReference{dictionary, 0});
        index[key] = serial;
        ref = dictionaryReferences().find(handleOf<void*>(serial));
    }
    ++ref->count;
    ++h->counters().dictionaryRefs;
    return handleOf<DictionaryRef>(serial);
}

ErrorCode releaseDictionary(DictionaryRef handle) {
    Host* h = Host::currentOrNull();
    DictionaryReference* ref = dictionaryReferences().find(handle);
    if (!h || !ref) return kBadParameter;
    --h->counters().dictionaryRefs;
    if (--ref->count == 0) {
        referenceIndex().erase({h, ref->dictionary.get()});
        dictionaryReferences().remove(handle);
    }
    return kNoErr;
}

std::shared_ptr<Dictionary> dictionaryFromRef(DictionaryRef handle) {
    DictionaryReference* ref = dictionaryReferences().find(handle);
    return ref ? ref->dictionary : nullptr;
}

// Adds one to a live reference (the dictionary suite's AddRef).
ErrorCode addDictionaryReference(DictionaryRef handle) {
    Host* h = Host::currentOrNull();
    DictionaryReference* ref = dictionaryReferences().find(handle);
    if (!h || !ref) return kBadParameter;
    ++ref->count;
    ++h->counters().dictionaryRefs;
    return kNoErr;
}

FilePathHandle newFilePath(const std::string& utf8Path) {
    Host* h = Host::currentOrNull();
    if (!h) return nullptr;
    ++h->counters().filePaths;
    return handleOf<FilePathHandle>(filePathTable().add(utf8Path));
}

ErrorCode disposeFilePath(FilePathHandle path) {
    Host* h = Host::currentOrNull();
    if (!h || !filePathTable().remove(path)) return kBadParameter;
    --h->counters().filePaths;
    return kNoErr;
}

const std::string* filePathFromHandle(FilePathHandle path) { return filePathTable().find(path); }


std::string* filePath(FilePathHandle path) { return filePathTable().find(path); }

HandleTable<ArtSetRecord>& artSets() {
    static HandleTable<ArtSetRecord> table;
    return table;
}

HandleTable<TextRangeRecord>& textRanges() {
    static HandleTable<TextRangeRecord> table;
    return table;
}

HandleTable<std::u16string>& unicodeStrings() {
    static HandleTable<std::u16string> table;
    return table;
}

std::u16string* unicodeString(UnicodeStringHandle handle) { return unicodeStrings().find(handle); }

ErrorCode currentDocument(Document*& document) {
    document = currentDocumentOrNull();
    return document ? kNoErr : kNoDocument;
}

ErrorCode resolveArt(ArtHandle handle, Document*& document, Art*& art) {
    art = nullptr;
    if (ErrorCode err = currentDocument(document)) return err;
    art = handle ? document->artBySerial(serialOf(handle)) : nullptr;
    return art ? kNoErr : kBadParameter;
}

ErrorCode resolveLayer(LayerHandle handle, Document*& document, Layer*& layer) {
    layer = nullptr;
    if (ErrorCode err = currentDocument(document)) return err;
    layer = handle ? document->layerBySerial(serialOf(handle)) : nullptr;
    return layer ? kNoErr : kBadParameter;
}

}  // namespace host::suites
