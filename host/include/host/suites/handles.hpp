// The opaque handles that the host hands to modules, and how the host maps
// them back. Art, layer and document handles carry the object's serial (see
// document.hpp), never its address: a handle of disposed art stays dead even
// when new art takes the old memory, and a made-up value is foreign. Each is
// checked against the current document of Host::current().
//
// Dictionary references, art sets, text ranges, Unicode strings and file
// paths are records of the host that are counted in Host::counters() until
// released; a released or foreign one is refused.
#pragma once

#include <host/model/document.hpp>

#include <sdk/sdk.h>

#include <memory>
#include <string>

namespace host::inline runtime {
class Host;
}

namespace host::inline suites {

ArtHandle toHandle(Art* art);                  // null for null
Art* artFromHandle(ArtHandle handle);          // null unless live art of the current document
LayerHandle toHandle(Layer* layer);            // null for null
Layer* layerFromHandle(LayerHandle handle);    // null unless a live layer of the current document
DocumentHandle toHandle(Document* document);   // null for null
Document* documentFromHandle(DocumentHandle handle);  // the current document when it names it, else null

// A counted reference to dictionary for a module (Counters::dictionaryRefs
// goes up by one); the module, or the host part that handed it out, releases
// it with releaseDictionary or the dictionary suite's Release. References to
// the same dictionary share one handle with a count.
DictionaryRef retainDictionary(std::shared_ptr<Dictionary> dictionary);
// kBadParameter for a released or foreign reference.
ErrorCode releaseDictionary(DictionaryRef ref);
// The dictionary behind a live reference, else null.
std::shared_ptr<Dictionary> dictionaryFromRef(DictionaryRef ref);

// File paths for file-format messages (Counters::filePaths).
FilePathHandle newFilePath(const std::string& utf8Path);
ErrorCode disposeFilePath(FilePathHandle path);  // kBadParameter when not live
const std::string* filePathFromHandle(FilePathHandle path);  // UTF-8; null when not live

}  // namespace host::suites
