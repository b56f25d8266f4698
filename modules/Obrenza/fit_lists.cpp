#include "fit_lists.hpp"

#include <shell/suites.hpp>

namespace obrenza {

namespace {

// An integer entry's value; false when the entry is absent or of another kind.
bool ReadInteger(DictionaryRef dictionary, const char* key, int32_t* value) {
    const DictKey k = sDictionary->Key(key);
    int16_t type = kNoEntry;
    if (sDictionary->IsKnown(dictionary, k) == 0 || sDictionary->GetEntryType(dictionary, k, &type) != kNoErr ||
        type != kIntegerEntry)
        return false;
    return sDictionary->GetIntegerEntry(dictionary, k, value) == kNoErr;
}

ErrorCode WriteEntries(DictionaryRef dictionary, FitListKind kind, std::size_t count, int32_t token) {
    const FitListKeys keys = KeysOf(kind);
    if (ErrorCode error = sDictionary->SetIntegerEntry(dictionary, sDictionary->Key(keys.count), static_cast<int32_t>(count)))
        return error;
    return sDictionary->SetIntegerEntry(dictionary, sDictionary->Key(keys.token), token);
}

}  // namespace

FitListKeys KeysOf(FitListKind kind) {
    switch (kind) {
        case FitListKind::Reference: return {"ReferenceCount", "ReferenceAddress"};
        case FitListKind::Active: return {"ActiveCount", "ActiveAddress"};
        case FitListKind::Vector: break;
    }
    return {"VectorCount", "VectorAddress"};
}

FitListStore::List& FitListStore::Register(DocumentHandle document, FitListKind kind) {
    List& list = lists_[{document, kind}];
    list = List{};  // frees what was registered there
    list.token = nextToken_++;
    return list;
}

FitListStore::List* FitListStore::Find(DocumentHandle document, FitListKind kind, int32_t token) {
    const auto it = lists_.find({document, kind});
    return it != lists_.end() && it->second.token == token ? &it->second : nullptr;
}

int32_t FitListStore::Store(DocumentHandle document, FitListKind kind, std::vector<FitNode> nodes) {
    List& list = Register(document, kind);
    list.nodes = std::move(nodes);
    return list.token;
}

int32_t FitListStore::Store(DocumentHandle document, std::vector<FitVector> vectors) {
    List& list = Register(document, FitListKind::Vector);
    list.vectors = std::move(vectors);
    return list.token;
}

std::vector<FitNode>* FitListStore::Nodes(DocumentHandle document, FitListKind kind, int32_t token, int32_t count) {
    List* list = Find(document, kind, token);
    return list != nullptr && count >= 0 && static_cast<std::size_t>(count) == list->nodes.size() ? &list->nodes
                                                                                                 : nullptr;
}

std::vector<FitVector>* FitListStore::Vectors(DocumentHandle document, int32_t token, int32_t count) {
    List* list = Find(document, FitListKind::Vector, token);
    return list != nullptr && count >= 0 && static_cast<std::size_t>(count) == list->vectors.size() ? &list->vectors
                                                                                                   : nullptr;
}

void FitListStore::Drop(DocumentHandle document, FitListKind kind) {
    lists_.erase({document, kind});
}

std::vector<FitNode>* StoredNodes(FitListStore& store, DocumentHandle document, DictionaryRef dictionary,
                                  FitListKind kind) {
    const FitListKeys keys = KeysOf(kind);
    int32_t count = 0, token = 0;
    if (!ReadInteger(dictionary, keys.count, &count) || !ReadInteger(dictionary, keys.token, &token)) return nullptr;
    return store.Nodes(document, kind, token, count);
}

std::vector<FitVector>* StoredVectors(FitListStore& store, DocumentHandle document, DictionaryRef dictionary) {
    const FitListKeys keys = KeysOf(FitListKind::Vector);
    int32_t count = 0, token = 0;
    if (!ReadInteger(dictionary, keys.count, &count) || !ReadInteger(dictionary, keys.token, &token)) return nullptr;
    return store.Vectors(document, token, count);
}

ErrorCode StoreNodes(FitListStore& store, DocumentHandle document, DictionaryRef dictionary, FitListKind kind,
                     std::vector<FitNode> nodes) {
    const std::size_t count = nodes.size();
    return WriteEntries(dictionary, kind, count, store.Store(document, kind, std::move(nodes)));
}

ErrorCode StoreVectors(FitListStore& store, DocumentHandle document, DictionaryRef dictionary,
                       std::vector<FitVector> vectors) {
    const std::size_t count = vectors.size();
    return WriteEntries(dictionary, FitListKind::Vector, count, store.Store(document, std::move(vectors)));
}

}  // namespace obrenza
