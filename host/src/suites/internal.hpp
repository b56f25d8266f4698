// Shared pieces of the document suites (host/src/suites/*.cpp): the tables
// of host records behind opaque handles, argument checking, and the guard
// that keeps C++ exceptions from crossing the C boundary.
#pragma once

#include <host/model/document.hpp>
#include <host/suites/handles.hpp>
#include <host/runtime/host.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::inline suites {

// Records behind opaque handles. A handle is a serial (never reused); each
// record remembers the host that made it, and only that host, while it is
// current, accepts the handle.
template <class T>
class HandleTable {
public:
    uint64_t add(T value) {
        const uint64_t serial = newSerial();
        records_.emplace(serial, Record{Host::currentOrNull(), std::move(value)});
        return serial;
    }
    T* find(const void* handle) {
        auto it = records_.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
        if (it == records_.end() || it->second.owner != Host::currentOrNull()) return nullptr;
        return &it->second.value;
    }
    bool remove(const void* handle) {
        if (!find(handle)) return false;
        records_.erase(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
        return true;
    }

private:
    struct Record {
        Host* owner;
        T value;
    };
    std::unordered_map<uint64_t, Record> records_;
};

template <class Handle>
Handle handleOf(uint64_t serial) {
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(serial));
}

struct ArtSetRecord {
    std::vector<ArtHandle> arts;  // in the order added
    std::unordered_set<ArtHandle> members;
};
struct TextRangeRecord {
    ArtHandle frame;  // the whole text of this frame
};

HandleTable<ArtSetRecord>& artSets();
HandleTable<TextRangeRecord>& textRanges();
HandleTable<std::u16string>& unicodeStrings();  // Counters::unicodeStrings

// Runs body and turns an escaping exception into an error code.
template <class F>
ErrorCode guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const TooManyObjects& limit) {
        if (Host* h = Host::currentOrNull()) h->setRefusalCause(limit.words());
        return kOutOfMemory;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kUnexpectedException;
    }
}
// The same for functions whose result is not an error code.
template <class R, class F>
R guardedValue(R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// A suite function's name as a template argument.
template <std::size_t N>
struct FunctionName {
    char text[N];
    constexpr FunctionName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }
};

// The entry of a suite table for Fn that a test can make fail
// (Host::failSuiteCall): functions answering an error code first ask the
// current host whether this call is to fail; other functions are entered as
// they are. Every answer of the host's memory error is counted
// (Host::outOfMemoryAnswers), so that a run that went on after one is told,
// and every error answered is noted with its cause (Host::noteRefusal), so
// that the user learns what the host refused.
template <FunctionName Name, auto Fn>
struct Faultable {
    static constexpr auto call = Fn;
};
template <FunctionName Name, class... Args, ErrorCode (*Fn)(Args...)>
struct Faultable<Name, Fn> {
    static ErrorCode call(Args... args) {
        Host* h = Host::currentOrNull();
        if (h) h->clearRefusalCause();
        ErrorCode result = h ? h->suiteCallFault(Name.text) : kNoErr;
        if (result == kNoErr) result = Fn(args...);
        if (h && result != kNoErr) {
            if (result == kOutOfMemory) h->noteOutOfMemory();
            h->noteRefusal(Name.text, result);
        }
        return result;
    }
};
#define CARTO_FAULTABLE(function) (::host::suites::Faultable<#function, function>::call)
// The entry for a function that answers a value of the same type as an error
// code (IsKnown's yes or no): its answer is no refusal, and a test cannot
// turn it into one (a code would read as yes).
#define CARTO_ANSWERING(function) (function)

// The current document (kNoDocument when none is open or no host is current).
ErrorCode currentDocument(Document*& document);
// Live art of the current document: kNoDocument, or kBadParameter for a
// null, foreign or disposed handle.
ErrorCode resolveArt(ArtHandle handle, Document*& document, Art*& art);
ErrorCode resolveLayer(LayerHandle handle, Document*& document, Layer*& layer);
// Resolves the reference art of a placement (null allowed: the current
// layer, or for the "all" orders the top or bottom layer) and checks that the
// container that new art goes into exists and may be changed
// (kLayerLockedOrHidden otherwise). prep comes back non-null on success, with
// paintOrder adjusted to it.
ErrorCode placementTarget(ArtHandle prepHandle, int16_t& paintOrder, Document*& doc, Art*& prep);
// A string of the Unicode string suite; null when the handle is not live.
std::u16string* unicodeString(UnicodeStringHandle handle);
// UTF-16 text that a module hands in; length < 0: it runs to a zero unit.
std::u16string utf16Units(const uint16_t* text, int32_t length);
// A file path's text (UTF-8); null when the handle is not live.
std::string* filePath(FilePathHandle handle);
// Adds one to a live dictionary reference; kBadParameter when not live.
ErrorCode addDictionaryReference(DictionaryRef handle);

// The common shape of the suites' queries: resolve the object, check the
// out pointer, write what read(document, object) gives.
template <class T, class Read>
ErrorCode readDocument(T* out, Read read) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!out) return kBadParameter;
        *out = read(*doc);
        return kNoErr;
    });
}
template <class T, class Read>
ErrorCode readArt(ArtHandle handle, T* out, Read read) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        if (!out) return kBadParameter;
        *out = read(*doc, *art);
        return kNoErr;
    });
}
template <class T, class Read>
ErrorCode readLayer(LayerHandle handle, T* out, Read read) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        if (!out) return kBadParameter;
        *out = read(*doc, *layer);
        return kNoErr;
    });
}

// Validates a style that a module hands in (colour kinds, widths, dash
// entries); the spot names are terminated on the copy.
bool validStyle(const PathStyle& style);
// Why a style is not valid, in words (empty when it is).
std::string styleProblem(const PathStyle& style);
// Whether a style a module hands in is there and valid; when not, the
// current host is told why (Host::setRefusalCause).
bool acceptedStyle(const PathStyle* style);
PathStyle sanitizedStyle(const PathStyle& style, const Document& doc);

// The suite tables, for registerDocumentSuites.
const BlocksSuite& blocksSuite();
const MdMemorySuite& mdMemorySuite();
const ArtSuite& artSuite();
const ArtSetSuite& artSetSuite();
const MatchingArtSuite& matchingArtSuite();
const PathSuite& pathSuite();
const PathStyleSuite& pathStyleSuite();
const BlendStyleSuite& blendStyleSuite();
const LayerSuite& layerSuite();
const DocumentSuite& documentSuite();
const DictionarySuite& dictionarySuite();
const UserSuite& userSuite();
const SwatchListSuite& swatchListSuite();
const TextFrameSuite& textFrameSuite();
const TextRangeSuite& textRangeSuite();
const UndoSuite& undoSuite();
const ContextSuite& contextSuite();
const PreferenceSuite& preferenceSuite();
const UnicodeStringSuite& unicodeStringSuite();
const FilePathSuite& filePathSuite();

}  // namespace host::suites
