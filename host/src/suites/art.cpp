// Art, art sets, matching art, paths, path styles and opacity.
//
// Reading art is always allowed. Creating or changing art whose layer is
// locked or hidden, or which is itself locked or hidden or sits in such a
// container, answers kLayerLockedOrHidden; the user attributes (selection,
// lock, hide) can always be set.
//
// User attributes are the art's own (art in a locked group or on a locked
// layer does not read as locked itself), except that a layer's root group
// reads and sets its layer's lock and visibility.
//
// Selection: selecting art selects everything inside it that is neither
// locked nor hidden, and art that is locked or hidden itself, or on a
// locked or hidden layer or in such a container, stays unselected; deselecting art
// deselects everything inside it and the containers around it, which then
// are no longer wholly selected. kArtFullySelected reads as kArtSelected,
// except on a path with only some of its segments selected (the path
// suite's per-segment selection, Art::setSegmentSelection).
//
// Matching art and art sets walk the document as Document::walk does:
// layers top first, each tree in pre-order, a container before its members;
// root groups are never matched. Hidden and locked art (and art on hidden or
// locked layers) is matched like any other; callers test those attributes.
// A path too long for the modules (Art::outOfReach) is never handed to
// them: walks from art to art, matches, art sets and the selection pass it by.
// A symbol instance is one object: matched only by its own type, with its
// content's bounds, moved whole, and without members to reach.
#include "internal.hpp"

#include <host/runtime/memory.hpp>
#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::inline suites {

namespace {

constexpr int32_t kMaxSegments = 32767;  // segment counts and indexes are 16-bit

bool knownArtType(int16_t type) {
    switch (type) {
        case kGroupArt:
        case kPathArt:
        case kCompoundPathArt:
        case kPlacedArt:
        case kForeignPathArt:
        case kRasterArt:
        case kTextFrameArt:
        case kSymbolArt: return true;
        default: return false;
    }
}

// A layer's root group shows the layer's lock and visibility as its own.
int32_t userAttributes(const Art& art) {
    int32_t attrs = art.attrs & (kArtSelected | kArtLocked | kArtHidden);
    if (!art.parent && art.layer) {
        if (!art.layer->editable) attrs |= kArtLocked;
        if (!art.layer->visible) attrs |= kArtHidden;
    }
    if ((attrs & kArtSelected) && !art.partlySelected()) attrs |= kArtFullySelected;
    return attrs;
}

void deselect(Art* art) {
    Document::setSelected(art, false);
    for (Art* a = art->parent; a; a = a->parent) a->attrs &= ~(kArtSelected | kArtFullySelected);
}

// Replaces a null reference art by what it stands for: the current layer's
// root group (inside on top) or, for the "all" orders, any live art (ignored).
bool normalisePlacement(Document& doc, int16_t& paintOrder, Art*& prep) {
    if (paintOrder < kPlaceAbove || paintOrder > kPlaceBelowAll) return false;
    if (prep) return true;
    if (paintOrder == kPlaceAboveAll || paintOrder == kPlaceBelowAll) {
        if (doc.layers.empty()) return false;
        prep = doc.layers.front()->root.get();
        return true;
    }
    if (!doc.currentLayer) return false;
    prep = doc.currentLayer->root.get();
    paintOrder = kPlaceInsideOnTop;
    return true;
}

// Live art that may be changed.
ErrorCode editableArt(ArtHandle handle, Document*& doc, Art*& art) {
    if (ErrorCode err = resolveArt(handle, doc, art)) return err;
    return doc->isEditable(art) ? kNoErr : kLayerLockedOrHidden;
}

// ---- art ------------------------------------------------------------------

ErrorCode GetArtType(ArtHandle handle, int16_t* type) {
    return readArt(handle, type, [](Document&, Art& a) { return a.type; });
}

ErrorCode GetArtParent(ArtHandle handle, ArtHandle* parent) {
    return readArt(handle, parent, [](Document&, Art& a) { return toHandle(a.parent); });
}

// Art out of reach of the modules (Art::outOfReach) is passed by: from art
// on, the first in the given direction that a module may have.
Art* reachable(Art* art, bool next) {
    while (art && art->outOfReach()) art = next ? art->nextSibling() : art->previousSibling();
    return art;
}

ErrorCode GetArtFirstChild(ArtHandle handle, ArtHandle* child) {
    return readArt(handle, child, [](Document&, Art& a) {
        // A symbol instance's content is not art of the document.
        return a.children.empty() || a.hidesContent() ? nullptr : toHandle(reachable(a.children.front().get(), true));
    });
}

ErrorCode siblingAt(ArtHandle handle, bool next, ArtHandle* out) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        if (!out) return kBadParameter;
        // A root group has no siblings.
        *out = toHandle(reachable(next ? art->nextSibling() : art->previousSibling(), next));
        return kNoErr;
    });
}

ErrorCode GetArtSibling(ArtHandle handle, ArtHandle* next) { return siblingAt(handle, true, next); }
ErrorCode GetArtPriorSibling(ArtHandle handle, ArtHandle* prior) { return siblingAt(handle, false, prior); }

ErrorCode GetFirstArtOfLayer(LayerHandle layer, ArtHandle* rootGroup) {
    return readLayer(layer, rootGroup, [](Document&, Layer& l) { return toHandle(l.root.get()); });
}

ErrorCode GetLayerOfArt(ArtHandle handle, LayerHandle* layer) {
    return readArt(handle, layer, [](Document&, Art& a) { return toHandle(a.layer); });
}

ErrorCode NewArt(int16_t type, int16_t paintOrder, ArtHandle prepHandle, ArtHandle* newArt) {
    return guarded([&]() -> ErrorCode {
        if (newArt) *newArt = nullptr;
        Document* doc;
        Art* prep;
        if (ErrorCode err = placementTarget(prepHandle, paintOrder, doc, prep)) return err;
        if (!newArt || !knownArtType(type)) return kBadParameter;
        Art* art = doc->newArt(type, paintOrder, prep);
        if (!art) return kBadParameter;
        if (type == kTextFrameArt) art->text = TextData{};
        *newArt = toHandle(art);
        return kNoErr;
    });
}

ErrorCode DisposeArt(ArtHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        if (!art->parent) return kBadParameter;  // a root group goes with its layer
        doc->disposeArt(art);
        return kNoErr;
    });
}

ErrorCode ReorderArt(ArtHandle handle, int16_t paintOrder, ArtHandle prepHandle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        if (!art->parent) return kBadParameter;
        Art* prep;
        if (ErrorCode err = placementTarget(prepHandle, paintOrder, doc, prep)) return err;
        return doc->reorderArt(art, paintOrder, prep) ? kNoErr : kBadParameter;
    });
}

ErrorCode DuplicateArt(ArtHandle handle, int16_t paintOrder, ArtHandle prepHandle, ArtHandle* newArt) {
    return guarded([&]() -> ErrorCode {
        if (newArt) *newArt = nullptr;
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        Art* prep;
        if (ErrorCode err = placementTarget(prepHandle, paintOrder, doc, prep)) return err;
        if (!newArt) return kBadParameter;
        Art* copy = doc->duplicateArt(art, paintOrder, prep);
        if (!copy) return kBadParameter;
        *newArt = toHandle(copy);
        return kNoErr;
    });
}

ErrorCode GetArtUserAttr(ArtHandle handle, int32_t whichAttr, int32_t* attr) {
    return readArt(handle, attr, [&](Document&, Art& a) { return userAttributes(a) & whichAttr; });
}

ErrorCode SetArtUserAttr(ArtHandle handle, int32_t whichAttr, int32_t attr) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        constexpr int32_t kSelection = kArtSelected | kArtFullySelected;
        if (whichAttr & kSelection) {
            // Art a person could not select (locked or hidden, itself or
            // through its layer or a container) stays unselected, as the
            // reader reads such marks in a file.
            if (attr & whichAttr & kSelection)
                doc->selectEditable(art);
            else
                deselect(art);
        }
        for (int32_t bit : {kArtLocked, kArtHidden}) {
            if (!(whichAttr & bit)) continue;
            const bool on = (attr & bit) != 0;
            if (!art->parent && art->layer) {  // a root group locks or hides its layer
                art->attrs &= ~bit;
                (bit == kArtLocked ? art->layer->editable : art->layer->visible) = !on;
            } else if (on) {
                art->attrs |= bit;
            } else {
                art->attrs &= ~bit;
            }
        }
        return kNoErr;
    });
}

ErrorCode GetArtName(ArtHandle handle, char* name, int32_t size, int32_t* isDefault) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        if (!name || size < 1) return kBadParameter;
        // Art without a name of its own reads as the empty name.
        copyToBuffer(utf8ToWindows1252(art->name), name, size);
        if (isDefault) *isDefault = art->name.empty() ? 1 : 0;
        return kNoErr;
    });
}

ErrorCode SetArtName(ArtHandle handle, const char* name) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        if (!name) return kBadParameter;
        art->name = windows1252ToUtf8(name);
        return kNoErr;
    });
}

ErrorCode GetArtBounds(ArtHandle handle, FloatRect* bounds) {
    return readArt(handle, bounds, [](Document& doc, Art& a) {
        FloatRect r{0, 0, 0, 0};  // art without geometry (an empty group)
        doc.bounds(&a, r);
        return r;
    });
}

ErrorCode ValidArt(ArtHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        return resolveArt(handle, doc, art);
    });
}

ErrorCode GetArtDictionary(ArtHandle handle, DictionaryRef* dictionary) {
    return guarded([&]() -> ErrorCode {
        if (dictionary) *dictionary = nullptr;
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        if (!dictionary) return kBadParameter;
        if (!art->dictionary) art->dictionary = std::make_shared<Dictionary>();
        *dictionary = retainDictionary(art->dictionary);
        return *dictionary ? kNoErr : kBadParameter;
    });
}

ErrorCode HasDictionary(ArtHandle handle, int32_t* has) {
    return readArt(handle, has, [](Document&, Art& a) {
        return a.dictionary && !a.dictionary->entries.empty() ? 1 : 0;
    });
}

ErrorCode TransformArt(ArtHandle handle, const FloatMatrix* matrix) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        if (!matrix) return kBadParameter;
        Document::transform(*art, *matrix);
        return kNoErr;
    });
}

ErrorCode GetArtNameUnicode(ArtHandle handle, UnicodeStringHandle name, int32_t* isDefault) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(handle, doc, art)) return err;
        std::u16string* text = unicodeString(name);
        if (!text) return kBadParameter;
        *text = utf8ToUtf16(art->name);
        if (isDefault) *isDefault = art->name.empty() ? 1 : 0;
        return kNoErr;
    });
}

ErrorCode SetArtNameUnicode(ArtHandle handle, UnicodeStringHandle name) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        const std::u16string* text = unicodeString(name);
        if (!text) return kBadParameter;
        art->name = utf16ToUtf8(*text);
        return kNoErr;
    });
}

// ---- matching -------------------------------------------------------------

bool matchesAny(const Art& art, const ArtMatchSpec* specs, int16_t numSpecs) {
    const int32_t attrs = userAttributes(art);
    for (int16_t i = 0; i < numSpecs; ++i) {
        const ArtMatchSpec& s = specs[i];
        if (art.type == s.type && (static_cast<uint32_t>(attrs) & s.whichAttrs) == (s.attrs & s.whichAttrs))
            return true;
    }
    return false;
}

ErrorCode checkSpecs(const ArtMatchSpec* specs, int16_t numSpecs) {
    if (numSpecs < 0 || (numSpecs > 0 && !specs)) return kBadParameter;
    return kNoErr;
}

// Art of the document (or of one layer) that matches any of the specs, in walk order.
std::vector<ArtHandle> matchingArt(const Document& doc, const Layer* layer, const ArtMatchSpec* specs,
                                   int16_t numSpecs) {
    std::vector<ArtHandle> found;
    auto visit = [&](Art* a) {
        if (matchesAny(*a, specs, numSpecs)) found.push_back(toHandle(a));
    };
    if (layer)
        Document::walkLayer(*layer, visit);
    else
        doc.walk(visit);
    return found;
}

std::vector<ArtHandle> selectedArt(const Document& doc) {
    std::vector<ArtHandle> found;
    doc.walk([&](Art* a) {
        if (a->attrs & kArtSelected) found.push_back(toHandle(a));
    });
    return found;
}

// Hands the matches to the caller in a new memory handle (also for none).
ErrorCode returnMatches(const std::vector<ArtHandle>& found, MemHandle* matches, int32_t* count) {
    MemoryManager& memory = Host::current().memory();
    const size_t bytes = found.size() * sizeof(ArtHandle);
    if (bytes > static_cast<size_t>(INT32_MAX)) return kOutOfMemory;
    MemHandle handle = nullptr;
    if (ErrorCode err = memory.newHandle(static_cast<int32_t>(bytes), &handle)) return err;
    if (bytes) {
        void* p = nullptr;
        memory.pointer(handle, &p);
        std::memcpy(p, found.data(), bytes);
    }
    *matches = handle;
    *count = static_cast<int32_t>(found.size());
    return kNoErr;
}

ErrorCode GetSelectedArt(MemHandle* matches, int32_t* count) {
    return guarded([&]() -> ErrorCode {
        if (matches) *matches = nullptr;
        if (count) *count = 0;
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!matches || !count) return kBadParameter;
        return returnMatches(selectedArt(*doc), matches, count);
    });
}

ErrorCode GetMatchingArt(const ArtMatchSpec* specs, int16_t numSpecs, MemHandle* matches, int32_t* count) {
    return guarded([&]() -> ErrorCode {
        if (matches) *matches = nullptr;
        if (count) *count = 0;
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!matches || !count) return kBadParameter;
        if (ErrorCode err = checkSpecs(specs, numSpecs)) return err;
        return returnMatches(matchingArt(*doc, nullptr, specs, numSpecs), matches, count);
    });
}

ErrorCode GetMatchingArtFromLayer(LayerHandle layerHandle, const ArtMatchSpec* specs, int16_t numSpecs,
                                  MemHandle* matches, int32_t* count) {
    return guarded([&]() -> ErrorCode {
        if (matches) *matches = nullptr;
        if (count) *count = 0;
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(layerHandle, doc, layer)) return err;
        if (!matches || !count) return kBadParameter;
        if (ErrorCode err = checkSpecs(specs, numSpecs)) return err;
        return returnMatches(matchingArt(*doc, layer, specs, numSpecs), matches, count);
    });
}

ErrorCode DeselectAll() {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        for (const auto& layer : doc->layers) Document::setSelected(layer->root.get(), false);
        return kNoErr;
    });
}

// ---- art sets -------------------------------------------------------------
// A set holds art handles in the order added, each once. Art disposed after
// it was added stays in the set as a dead handle (refused by the art calls)
// until it is removed.

void fillSet(ArtSetRecord& set, std::vector<ArtHandle> arts) {
    set.arts = std::move(arts);
    set.members = std::unordered_set<ArtHandle>(set.arts.begin(), set.arts.end());
}

ErrorCode NewArtSet(ArtSetHandle* set) {
    return guarded([&]() -> ErrorCode {
        if (!set) return kBadParameter;
        *set = handleOf<ArtSetHandle>(artSets().add({}));
        ++Host::current().counters().liveArtSets;
        return kNoErr;
    });
}

ErrorCode DisposeArtSet(ArtSetHandle* set) {
    return guarded([&]() -> ErrorCode {
        if (!set || !artSets().remove(*set)) return kBadParameter;
        --Host::current().counters().liveArtSets;
        *set = nullptr;
        return kNoErr;
    });
}

ErrorCode CountArtSet(ArtSetHandle handle, int32_t* count) {
    return guarded([&]() -> ErrorCode {
        ArtSetRecord* set = artSets().find(handle);
        if (!set || !count) return kBadParameter;
        *count = static_cast<int32_t>(set->arts.size());
        return kNoErr;
    });
}

ErrorCode IndexArtSet(ArtSetHandle handle, int32_t index, ArtHandle* art) {
    return guarded([&]() -> ErrorCode {
        if (art) *art = nullptr;
        ArtSetRecord* set = artSets().find(handle);
        if (!set || !art) return kBadParameter;
        if (index < 0 || static_cast<size_t>(index) >= set->arts.size()) return kIndexOutOfRange;
        *art = set->arts[static_cast<size_t>(index)];
        return kNoErr;
    });
}

ErrorCode MatchingArtSet(const ArtMatchSpec* specs, int16_t numSpecs, ArtSetHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        ArtSetRecord* set = artSets().find(handle);
        if (!set) return kBadParameter;
        if (ErrorCode err = checkSpecs(specs, numSpecs)) return err;
        fillSet(*set, matchingArt(*doc, nullptr, specs, numSpecs));
        return kNoErr;
    });
}

ErrorCode LayerArtSet(LayerHandle layerHandle, ArtSetHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(layerHandle, doc, layer)) return err;
        ArtSetRecord* set = artSets().find(handle);
        if (!set) return kBadParameter;
        std::vector<ArtHandle> arts;
        Document::walkLayer(*layer, [&](Art* a) { arts.push_back(toHandle(a)); });
        fillSet(*set, std::move(arts));
        return kNoErr;
    });
}

ErrorCode SelectedArtSet(ArtSetHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        ArtSetRecord* set = artSets().find(handle);
        if (!set) return kBadParameter;
        fillSet(*set, selectedArt(*doc));
        return kNoErr;
    });
}

ErrorCode AddArtToArtSet(ArtSetHandle handle, ArtHandle artHandle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(artHandle, doc, art)) return err;
        ArtSetRecord* set = artSets().find(handle);
        if (!set) return kBadParameter;
        if (set->members.insert(artHandle).second) set->arts.push_back(artHandle);
        return kNoErr;
    });
}

ErrorCode RemoveArtFromArtSet(ArtSetHandle handle, ArtHandle art) {
    return guarded([&]() -> ErrorCode {
        ArtSetRecord* set = artSets().find(handle);
        if (!set || !art) return kBadParameter;
        // Art disposed since it was added can still be taken out.
        if (!set->members.erase(art)) return kNotFound;
        set->arts.erase(std::find(set->arts.begin(), set->arts.end(), art));
        return kNoErr;
    });
}

ErrorCode ReplaceArtInArtSet(ArtSetHandle handle, ArtHandle oldArt, ArtHandle newArt) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = resolveArt(newArt, doc, art)) return err;
        ArtSetRecord* set = artSets().find(handle);
        if (!set || !oldArt) return kBadParameter;
        if (!set->members.count(oldArt)) return kNotFound;
        auto at = std::find(set->arts.begin(), set->arts.end(), oldArt);
        set->members.erase(oldArt);
        if (set->members.insert(newArt).second)
            *at = newArt;
        else
            set->arts.erase(at);  // already in the set further on
        return kNoErr;
    });
}

ErrorCode ClearArtSet(ArtSetHandle handle) {
    return guarded([&]() -> ErrorCode {
        ArtSetRecord* set = artSets().find(handle);
        if (!set) return kBadParameter;
        fillSet(*set, {});
        return kNoErr;
    });
}

// ---- paths ----------------------------------------------------------------
// Paths are read as kPathArt or kForeignPathArt (which the modules count but
// never edit) and changed only as kPathArt.

ErrorCode readablePath(ArtHandle handle, Art*& art) {
    Document* doc;
    if (ErrorCode err = resolveArt(handle, doc, art)) return err;
    return art->type == kPathArt || art->type == kForeignPathArt ? kNoErr : kWrongType;
}

ErrorCode writablePath(ArtHandle handle, Art*& art) {
    Document* doc;
    if (ErrorCode err = resolveArt(handle, doc, art)) return err;
    if (art->type != kPathArt) return kWrongType;
    return doc->isEditable(art) ? kNoErr : kLayerLockedOrHidden;
}

ErrorCode GetPathSegmentCount(ArtHandle handle, int16_t* count) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = readablePath(handle, art)) return err;
        if (!count) return kBadParameter;
        if (art->segments.size() > static_cast<size_t>(kMaxSegments)) return kIndexOutOfRange;
        *count = static_cast<int16_t>(art->segments.size());
        return kNoErr;
    });
}

ErrorCode SetPathSegmentCount(ArtHandle handle, int16_t count) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        if (count < 0) return kIndexOutOfRange;
        const PathSegment fill = art->segments.empty() ? PathSegment{} : art->segments.back();
        const size_t old = art->segments.size();
        art->segments.resize(static_cast<size_t>(count), fill);
        if (art->segments.size() > old) {
            art->segmentsInserted(old, art->segments.size() - old);
        } else {
            art->normaliseSegmentSelection();
            art->releaseSpareSegments();
        }
        return kNoErr;
    });
}

ErrorCode GetPathSegments(ArtHandle handle, int16_t first, int16_t count, PathSegment* segments) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = readablePath(handle, art)) return err;
        if (first < 0 || count < 0 || static_cast<size_t>(first) + static_cast<size_t>(count) > art->segments.size())
            return kIndexOutOfRange;
        if (count > 0 && !segments) return kBadParameter;
        std::copy_n(art->segments.begin() + first, count, segments);
        return kNoErr;
    });
}

// Writing may extend the path at its end (new paths are written segment by
// segment from index 0), but leaves no gap.
ErrorCode SetPathSegments(ArtHandle handle, int16_t first, int16_t count, const PathSegment* segments) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        if (first < 0 || count < 0 || static_cast<size_t>(first) > art->segments.size() ||
            static_cast<int32_t>(first) + count > kMaxSegments)
            return kIndexOutOfRange;
        if (count > 0 && !segments) return kBadParameter;
        const size_t end = static_cast<size_t>(first) + static_cast<size_t>(count);
        if (const size_t old = art->segments.size(); end > old) {
            art->segments.resize(end);
            art->segmentsInserted(old, end - old);
        }
        std::copy_n(segments, count, art->segments.begin() + first);
        return kNoErr;
    });
}

ErrorCode InsertPathSegments(ArtHandle handle, int16_t afterIndex, int16_t count, const PathSegment* segments) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        const size_t size = art->segments.size();
        if (afterIndex < -1 || count < 0 || static_cast<long>(afterIndex) >= static_cast<long>(size) ||
            size + static_cast<size_t>(count) > static_cast<size_t>(kMaxSegments))
            return kIndexOutOfRange;
        if (count > 0 && !segments) return kBadParameter;
        art->segments.insert(art->segments.begin() + (afterIndex + 1), segments, segments + count);
        art->segmentsInserted(static_cast<size_t>(afterIndex + 1), static_cast<size_t>(count));
        return kNoErr;
    });
}

ErrorCode DeletePathSegments(ArtHandle handle, int16_t index, int16_t count) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > art->segments.size())
            return kIndexOutOfRange;
        art->segments.erase(art->segments.begin() + index, art->segments.begin() + index + count);
        art->segmentsErased(static_cast<size_t>(index), static_cast<size_t>(count));
        art->releaseSpareSegments();
        return kNoErr;
    });
}

ErrorCode GetPathClosed(ArtHandle handle, int32_t* closed) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = readablePath(handle, art)) return err;
        if (!closed) return kBadParameter;
        *closed = art->closed ? 1 : 0;
        return kNoErr;
    });
}

ErrorCode SetPathClosed(ArtHandle handle, int32_t closed) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        art->closed = closed != 0;
        return kNoErr;
    });
}

ErrorCode ReversePathSegments(ArtHandle handle) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        std::reverse(art->segments.begin(), art->segments.end());
        for (PathSegment& s : art->segments) std::swap(s.in, s.out);
        // The handles swap roles, so do their selection states.
        if (art->partlySelected()) {
            std::vector<uint8_t>& selection = art->editSegmentSelection();
            std::reverse(selection.begin(), selection.end());
            for (uint8_t& state : selection) {
                if (state == kSegmentInSelected)
                    state = kSegmentOutSelected;
                else if (state == kSegmentOutSelected)
                    state = kSegmentInSelected;
            }
        }
        return kNoErr;
    });
}

ErrorCode GetPathSegmentSelected(ArtHandle handle, int16_t index, int16_t* state) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = readablePath(handle, art)) return err;
        if (!state) return kBadParameter;
        if (index < 0 || static_cast<size_t>(index) >= art->segments.size()) return kIndexOutOfRange;
        *state = art->segmentSelectionAt(static_cast<size_t>(index));
        return kNoErr;
    });
}

ErrorCode SetPathSegmentSelected(ArtHandle handle, int16_t index, int16_t state) {
    return guarded([&]() -> ErrorCode {
        Art* art;
        if (ErrorCode err = writablePath(handle, art)) return err;
        if (index < 0 || static_cast<size_t>(index) >= art->segments.size()) return kIndexOutOfRange;
        if (state < kSegmentNotSelected || state > kSegmentInOutSelected) return kBadParameter;
        art->setSegmentSelection(static_cast<size_t>(index), state);
        return kNoErr;
    });
}

// ---- path styles and opacity ----------------------------------------------

ErrorCode GetPathStyle(ArtHandle handle, PathStyle* style) {
    return readArt(handle, style, [](Document&, Art& a) { return a.style; });
}

ErrorCode SetPathStyle(ArtHandle handle, const PathStyle* style) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        if (!acceptedStyle(style)) return kBadParameter;
        art->style = sanitizedStyle(*style, *doc);
        return kNoErr;
    });
}

ErrorCode GetCurrentPathStyle(PathStyle* style) {
    return readDocument(style, [](Document& doc) { return doc.currentStyle; });
}

ErrorCode SetCurrentPathStyle(const PathStyle* style) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!acceptedStyle(style)) return kBadParameter;
        doc->currentStyle = sanitizedStyle(*style, *doc);
        return kNoErr;
    });
}

ErrorCode GetDefaultPathStyle(PathStyle* style) {
    return guarded([&]() -> ErrorCode {
        if (!style) return kBadParameter;
        *style = Document::defaultPathStyle();
        return kNoErr;
    });
}

ErrorCode GetOpacity(ArtHandle handle, float* opacity) {
    return readArt(handle, opacity, [](Document&, Art& a) { return a.opacity; });
}

ErrorCode SetOpacity(ArtHandle handle, float opacity) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = editableArt(handle, doc, art)) return err;
        if (!(opacity >= 0.0f && opacity <= 1.0f)) return kBadParameter;  // NaN too
        art->opacity = opacity;
        return kNoErr;
    });
}

bool validColor(const Color& c) { return c.kind >= kNoColor && c.kind <= kHeldPaint; }

}  // namespace

ErrorCode placementTarget(ArtHandle prepHandle, int16_t& paintOrder, Document*& doc, Art*& prep) {
    prep = nullptr;
    if (prepHandle) {
        if (ErrorCode err = resolveArt(prepHandle, doc, prep)) return err;
    } else if (ErrorCode err = currentDocument(doc)) {
        return err;
    }
    if (!normalisePlacement(*doc, paintOrder, prep)) return kBadParameter;
    Art* container = doc->destination(paintOrder, prep);
    if (!container) return kBadParameter;
    if (!doc->isEditable(container)) return kLayerLockedOrHidden;
    return kNoErr;
}

std::string styleProblem(const PathStyle& s) {
    if (!validColor(s.fill.color)) return "a fill colour of no known kind or out of range";
    if (!validColor(s.stroke.color)) return "a stroke colour of no known kind or out of range";
    const StrokeStyle& k = s.stroke;
    if (!std::isfinite(k.width) || k.width < 0.0f) return "a stroke width of " + std::to_string(k.width);
    if (!std::isfinite(k.miterLimit)) return "a miter limit that is no number";
    if (k.cap < kButtCap || k.cap > kProjectingCap) return "no line cap " + std::to_string(k.cap);
    if (k.join < kMiterJoin || k.join > kBevelJoin) return "no line join " + std::to_string(k.join);
    if (k.dash.length < 0 || k.dash.length > 6) return std::to_string(k.dash.length) + " dash lengths (at most 6)";
    if (!std::isfinite(k.dash.offset)) return "a dash offset that is no number";
    for (int i = 0; i < k.dash.length; ++i)
        if (!std::isfinite(k.dash.array[i]) || k.dash.array[i] < 0.0f)
            return "a dash length of " + std::to_string(k.dash.array[i]);
    return {};
}

bool validStyle(const PathStyle& s) { return styleProblem(s).empty(); }

// Whether a style a module hands in may be set; the host is told why not.
bool acceptedStyle(const PathStyle* style) {
    if (!style) return false;
    std::string problem = styleProblem(*style);
    if (problem.empty()) return true;
    if (Host* h = Host::currentOrNull()) h->setRefusalCause("the style has " + std::move(problem));
    return false;
}

PathStyle sanitizedStyle(const PathStyle& style, const Document& doc) {
    PathStyle s = style;
    s.fill.color.spotName[sizeof s.fill.color.spotName - 1] = '\0';
    s.stroke.color.spotName[sizeof s.stroke.color.spotName - 1] = '\0';
    // Paint held by reference stays that paint only as it was given out.
    const HeldPaints* paints = doc.source ? &doc.source->paints : nullptr;
    s.fill.color = settledColor(paints, s.fill.color);
    s.stroke.color = settledColor(paints, s.stroke.color);
    return s;
}

const ArtSuite& artSuite() {
    static const ArtSuite suite = {
        CARTO_FAULTABLE(GetArtType),
        CARTO_FAULTABLE(GetArtParent),
        CARTO_FAULTABLE(GetArtFirstChild),
        CARTO_FAULTABLE(GetArtSibling),
        CARTO_FAULTABLE(GetArtPriorSibling),
        CARTO_FAULTABLE(GetFirstArtOfLayer),
        CARTO_FAULTABLE(GetLayerOfArt),
        CARTO_FAULTABLE(NewArt),
        CARTO_FAULTABLE(DisposeArt),
        CARTO_FAULTABLE(ReorderArt),
        CARTO_FAULTABLE(DuplicateArt),
        CARTO_FAULTABLE(GetArtUserAttr),
        CARTO_FAULTABLE(SetArtUserAttr),
        CARTO_FAULTABLE(GetArtName),
        CARTO_FAULTABLE(SetArtName),
        CARTO_FAULTABLE(GetArtBounds),
        CARTO_FAULTABLE(ValidArt),
        CARTO_FAULTABLE(GetArtDictionary),
        CARTO_FAULTABLE(HasDictionary),
        CARTO_FAULTABLE(TransformArt),
        CARTO_FAULTABLE(GetArtNameUnicode),
        CARTO_FAULTABLE(SetArtNameUnicode)};
    return suite;
}

const ArtSetSuite& artSetSuite() {
    static const ArtSetSuite suite = {
        CARTO_FAULTABLE(NewArtSet),
        CARTO_FAULTABLE(DisposeArtSet),
        CARTO_FAULTABLE(CountArtSet),
        CARTO_FAULTABLE(IndexArtSet),
        CARTO_FAULTABLE(MatchingArtSet),
        CARTO_FAULTABLE(LayerArtSet),
        CARTO_FAULTABLE(SelectedArtSet),
        CARTO_FAULTABLE(AddArtToArtSet),
        CARTO_FAULTABLE(RemoveArtFromArtSet),
        CARTO_FAULTABLE(ReplaceArtInArtSet),
        CARTO_FAULTABLE(ClearArtSet)};
    return suite;
}

const MatchingArtSuite& matchingArtSuite() {
    static const MatchingArtSuite suite = {
        CARTO_FAULTABLE(GetSelectedArt),
        CARTO_FAULTABLE(GetMatchingArt),
        CARTO_FAULTABLE(GetMatchingArtFromLayer),
        CARTO_FAULTABLE(DeselectAll)};
    return suite;
}

const PathSuite& pathSuite() {
    static const PathSuite suite = {
        CARTO_FAULTABLE(GetPathSegmentCount),
        CARTO_FAULTABLE(SetPathSegmentCount),
        CARTO_FAULTABLE(GetPathSegments),
        CARTO_FAULTABLE(SetPathSegments),
        CARTO_FAULTABLE(InsertPathSegments),
        CARTO_FAULTABLE(DeletePathSegments),
        CARTO_FAULTABLE(GetPathClosed),
        CARTO_FAULTABLE(SetPathClosed),
        CARTO_FAULTABLE(ReversePathSegments),
        CARTO_FAULTABLE(GetPathSegmentSelected),
        CARTO_FAULTABLE(SetPathSegmentSelected)};
    return suite;
}

const PathStyleSuite& pathStyleSuite() {
    static const PathStyleSuite suite = {
        CARTO_FAULTABLE(GetPathStyle),
        CARTO_FAULTABLE(SetPathStyle),
        CARTO_FAULTABLE(GetCurrentPathStyle),
        CARTO_FAULTABLE(SetCurrentPathStyle),
        CARTO_FAULTABLE(GetDefaultPathStyle)};
    return suite;
}

const BlendStyleSuite& blendStyleSuite() {
    static const BlendStyleSuite suite = {GetOpacity, SetOpacity};
    return suite;
}

}  // namespace host::suites
