// The node and vector lists that the map-fitting palette keeps between
// button presses. They live in the module for the rest of the host run; the
// document's dictionary holds, per list, its count and a token ("...Count",
// "...Address"). A token names a list only for the document it was
// registered with (DocumentSuite::GetDocument) and only in this host run,
// so a document from another run, or a saved copy opened again, has no
// lists. A list is found only when its entry holds the registered token and
// its count entry equals the list's length.
#ifndef OBRENZA_FIT_LISTS_HPP
#define OBRENZA_FIT_LISTS_HPP

#include "fit_geometry.hpp"

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace obrenza {

enum class FitListKind { Reference, Active, Vector };

// The dictionary keys of a list: its count and its token.
struct FitListKeys {
    const char* count;
    const char* token;
};
FitListKeys KeysOf(FitListKind kind);

class FitListStore {
public:
    // Registers the list for the document and kind, freeing the list
    // registered there before; answers the list's token.
    int32_t Store(DocumentHandle document, FitListKind kind, std::vector<FitNode> nodes);
    int32_t Store(DocumentHandle document, std::vector<FitVector> vectors);
    // The registered list when token and count match it; null otherwise.
    std::vector<FitNode>* Nodes(DocumentHandle document, FitListKind kind, int32_t token, int32_t count);
    std::vector<FitVector>* Vectors(DocumentHandle document, int32_t token, int32_t count);
    // Frees the list registered for the document and kind, if any.
    void Drop(DocumentHandle document, FitListKind kind);
    std::size_t size() const { return lists_.size(); }

private:
    struct List {
        int32_t token = 0;
        std::vector<FitNode> nodes;
        std::vector<FitVector> vectors;
    };
    List& Register(DocumentHandle document, FitListKind kind);
    List* Find(DocumentHandle document, FitListKind kind, int32_t token);

    std::map<std::pair<DocumentHandle, FitListKind>, List> lists_;
    int32_t nextToken_ = 1;
};

// ---- the lists through the current document's dictionary --------------------------------

// The document's list of that kind, when present (see above); null otherwise.
std::vector<FitNode>* StoredNodes(FitListStore& store, DocumentHandle document, DictionaryRef dictionary,
                                  FitListKind kind);
std::vector<FitVector>* StoredVectors(FitListStore& store, DocumentHandle document, DictionaryRef dictionary);
// Registers the list and writes its count and token into the dictionary.
ErrorCode StoreNodes(FitListStore& store, DocumentHandle document, DictionaryRef dictionary, FitListKind kind,
                     std::vector<FitNode> nodes);
ErrorCode StoreVectors(FitListStore& store, DocumentHandle document, DictionaryRef dictionary,
                       std::vector<FitVector> vectors);

}  // namespace obrenza

#endif
