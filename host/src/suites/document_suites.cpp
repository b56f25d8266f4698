// The document suites under every name and version that the modules acquire.
// The functions live in art.cpp (art, art sets, matching art, paths,
// styles, opacity), document.cpp (layers, document, dictionaries,
// swatches, text, undo) and services.cpp (memory, user services,
// context, preferences, Unicode strings, file paths).
#include "internal.hpp"

#include <host/runtime/suite_server.hpp>

namespace host::inline suites {

void registerDocumentSuites(SuiteServer& server) {
    using namespace suites;
    server.add(kBlocksSuite, 2, &blocksSuite());
    server.add(kMdMemorySuite, 1, &mdMemorySuite());
    server.add(kArtSuite, 13, &artSuite());
    server.add(kArtSuite, 14, &artSuite());
    server.add(kArtSetSuite, 6, &artSetSuite());
    server.add(kMatchingArtSuite, 5, &matchingArtSuite());
    server.add(kPathSuite, 7, &pathSuite());
    server.add(kPathSuite, 8, &pathSuite());
    server.add(kPathStyleSuite, 9, &pathStyleSuite());
    server.add(kPathStyleSuite, 10, &pathStyleSuite());
    server.add(kLayerSuite, 11, &layerSuite());
    server.add(kDocumentSuite, 10, &documentSuite());
    server.add(kDocumentSuite, 11, &documentSuite());
    server.add(kDictionarySuite, 6, &dictionarySuite());
    server.add(kUserSuite, 6, &userSuite());
    server.add(kSwatchListSuite, 5, &swatchListSuite());
    server.add(kTextFrameSuite, 1, &textFrameSuite());
    server.add(kTextRangeSuite, 1, &textRangeSuite());
    server.add(kUndoSuite, 4, &undoSuite());
    server.add(kContextSuite, 4, &contextSuite());
    server.add(kPreferenceSuite, 4, &preferenceSuite());
    server.add(kBlendStyleSuite, 3, &blendStyleSuite());
    server.add(kUnicodeStringSuite, 6, &unicodeStringSuite());
    server.add(kFilePathSuite, 2, &filePathSuite());
}

}  // namespace host::suites
