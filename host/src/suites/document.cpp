// Layers, the document, dictionaries, swatches, text frames and ranges, undo.
#include "internal.hpp"

#include <host/model/text_encoding.hpp>

#include <cmath>
#include <unordered_set>

namespace host::inline suites {

namespace {

// ---- layers ---------------------------------------------------------------

ErrorCode CountLayers(int32_t* count) {
    return readDocument(count, [](Document& doc) { return static_cast<int32_t>(doc.layers.size()); });
}

ErrorCode GetNthLayer(int32_t index, LayerHandle* layer) {
    return guarded([&]() -> ErrorCode {
        if (layer) *layer = nullptr;
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!layer) return kBadParameter;
        if (index < 0 || static_cast<size_t>(index) >= doc->layers.size()) return kIndexOutOfRange;
        *layer = toHandle(doc->layers[static_cast<size_t>(index)].get());
        return kNoErr;
    });
}

ErrorCode GetCurrentLayer(LayerHandle* layer) {
    return readDocument(layer, [](Document& doc) { return toHandle(doc.currentLayer); });
}

ErrorCode SetCurrentLayer(LayerHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        doc->currentLayer = layer;
        return kNoErr;
    });
}

ErrorCode GetFirstLayer(LayerHandle* first) {
    return readDocument(first, [](Document& doc) {
        return doc.layers.empty() ? nullptr : toHandle(doc.layers.front().get());
    });
}

ErrorCode GetNextLayer(LayerHandle prev, LayerHandle* next) {
    return guarded([&]() -> ErrorCode {
        if (next) *next = nullptr;
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(prev, doc, layer)) return err;
        if (!next) return kBadParameter;
        const size_t index = static_cast<size_t>(doc->layerIndex(layer)) + 1;
        if (index < doc->layers.size()) *next = toHandle(doc->layers[index].get());
        return kNoErr;
    });
}

ErrorCode layerByTitle(LayerHandle* layer, const std::string& utf8Title) {
    Document* doc;
    if (ErrorCode err = currentDocument(doc)) return err;
    Layer* found = doc->layerByTitle(utf8Title);
    *layer = toHandle(found);
    return found ? kNoErr : kNotFound;
}

ErrorCode GetLayerByTitle(LayerHandle* layer, const char* title) {
    return guarded([&]() -> ErrorCode {
        if (!layer) return kBadParameter;
        *layer = nullptr;
        if (!title) return kBadParameter;
        return layerByTitle(layer, windows1252ToUtf8(title));
    });
}

ErrorCode GetLayerTitle(LayerHandle handle, char* title, int32_t size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        if (!title || size < 1) return kBadParameter;
        copyToBuffer(utf8ToWindows1252(layer->title), title, size);
        return kNoErr;
    });
}

ErrorCode SetLayerTitle(LayerHandle handle, const char* title) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        if (!title) return kBadParameter;
        layer->title = windows1252ToUtf8(title);
        return kNoErr;
    });
}

// "Layer N" with the smallest N from the layer count on that no layer has.
std::string newLayerTitle(const Document& doc) {
    for (size_t n = doc.layers.size() + 1;; ++n) {
        std::string title = "Layer " + std::to_string(n);
        if (!doc.layerByTitle(title)) return title;
    }
}

ErrorCode InsertLayer(LayerHandle referenceHandle, int16_t paintOrder, LayerHandle* newLayer) {
    return guarded([&]() -> ErrorCode {
        if (newLayer) *newLayer = nullptr;
        Document* doc;
        Layer* reference = nullptr;
        if (referenceHandle) {
            if (ErrorCode err = resolveLayer(referenceHandle, doc, reference)) return err;
        } else if (ErrorCode err = currentDocument(doc)) {
            return err;
        }
        if (!newLayer) return kBadParameter;
        Layer* layer = doc->insertLayer(reference, paintOrder, newLayerTitle(*doc));
        if (!layer) return kBadParameter;  // a bad paint order, or above/below no layer
        *newLayer = toHandle(layer);
        return kNoErr;
    });
}

ErrorCode DeleteLayer(LayerHandle handle) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        if (doc->layers.size() == 1) return kBadParameter;  // a document keeps one layer for new art
        doc->deleteLayer(layer);
        return kNoErr;
    });
}

template <class Set>
ErrorCode writeLayerFlag(LayerHandle handle, Set set) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        set(*layer);
        return kNoErr;
    });
}

ErrorCode GetLayerVisible(LayerHandle layer, int32_t* visible) {
    return readLayer(layer, visible, [](Document&, Layer& l) { return l.visible ? 1 : 0; });
}
ErrorCode SetLayerVisible(LayerHandle layer, int32_t visible) {
    return writeLayerFlag(layer, [&](Layer& l) { l.visible = visible != 0; });
}
ErrorCode GetLayerEditable(LayerHandle layer, int32_t* editable) {
    return readLayer(layer, editable, [](Document&, Layer& l) { return l.editable ? 1 : 0; });
}
ErrorCode SetLayerEditable(LayerHandle layer, int32_t editable) {
    return writeLayerFlag(layer, [&](Layer& l) { l.editable = editable != 0; });
}

ErrorCode GetLayerByTitleUnicode(LayerHandle* layer, UnicodeStringHandle title) {
    return guarded([&]() -> ErrorCode {
        if (!layer) return kBadParameter;
        *layer = nullptr;
        const std::u16string* text = unicodeString(title);
        if (!text) return kBadParameter;
        return layerByTitle(layer, utf16ToUtf8(*text));
    });
}

ErrorCode GetLayerTitleUnicode(LayerHandle handle, UnicodeStringHandle title) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        std::u16string* text = unicodeString(title);
        if (!text) return kBadParameter;
        *text = utf8ToUtf16(layer->title);
        return kNoErr;
    });
}

ErrorCode SetLayerTitleUnicode(LayerHandle handle, UnicodeStringHandle title) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        const std::u16string* text = unicodeString(title);
        if (!text) return kBadParameter;
        layer->title = utf16ToUtf8(*text);
        return kNoErr;
    });
}

ErrorCode LayerHasSelectedArt(LayerHandle handle, int32_t* hasSelected) {
    return guarded([&]() -> ErrorCode {
        if (!hasSelected) return kBadParameter;
        *hasSelected = 0;
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        std::vector<const Art*> pending;
        for (const auto& child : layer->root->children) pending.push_back(child.get());
        while (!pending.empty()) {
            const Art* art = pending.back();
            pending.pop_back();
            if (art->outOfReach()) continue;  // never handed to a module
            if (art->attrs & kArtSelected) {
                *hasSelected = 1;
                break;
            }
            for (const auto& child : art->children) pending.push_back(child.get());
        }
        return kNoErr;
    });
}

ErrorCode LayerHasArt(LayerHandle handle, int32_t* hasArt) {
    return guarded([&]() -> ErrorCode {
        if (!hasArt) return kBadParameter;
        *hasArt = 0;
        Document* doc;
        Layer* layer;
        if (ErrorCode err = resolveLayer(handle, doc, layer)) return err;
        *hasArt = layer->root->children.empty() ? 0 : 1;
        return kNoErr;
    });
}

// ---- document -------------------------------------------------------------

ErrorCode GetDocument(DocumentHandle* document) {
    return guarded([&]() -> ErrorCode {
        if (document) *document = nullptr;
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!document) return kBadParameter;
        *document = toHandle(doc);
        return kNoErr;
    });
}

ErrorCode GetDocumentDictionary(DictionaryRef* dictionary) {
    return guarded([&]() -> ErrorCode {
        if (dictionary) *dictionary = nullptr;
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!dictionary) return kBadParameter;
        if (!doc->dictionary) doc->dictionary = std::make_shared<Dictionary>();
        *dictionary = retainDictionary(doc->dictionary);
        return *dictionary ? kNoErr : kBadParameter;
    });
}

ErrorCode GetDocumentRulerOrigin(FloatPoint* origin) {
    return readDocument(origin, [](Document& doc) { return doc.rulerOrigin; });
}

ErrorCode GetDocumentPageSize(FloatPoint* size) {
    return readDocument(size, [](Document& doc) { return doc.pageSize; });
}

ErrorCode GetDocumentFileName(char* name, int32_t size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!name || size < 1) return kBadParameter;
        copyToBuffer(utf8ToWindows1252(doc->fileName), name, size);
        return kNoErr;
    });
}

ErrorCode RedrawDocument() {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        return currentDocument(doc);  // nothing to draw on
    });
}

// ---- dictionaries ---------------------------------------------------------
// Keys are interned for the life of the process; a key is the address of its
// interned text.

struct KeyPool {
    std::unordered_set<std::string> texts;  // node-based: element addresses are stable
    std::unordered_set<const std::string*> keys;
};

KeyPool& keyPool() {
    static KeyPool pool;
    return pool;
}

const std::string* keyText(DictKey key) {
    const auto* text = reinterpret_cast<const std::string*>(key);
    return key && keyPool().keys.count(text) ? text : nullptr;
}

DictKey Key(const char* keyString) {
    return guardedValue<DictKey>(nullptr, [&]() -> DictKey {
        if (!keyString) return nullptr;
        KeyPool& pool = keyPool();
        const std::string* text = &*pool.texts.insert(keyString).first;
        pool.keys.insert(text);
        return reinterpret_cast<DictKey>(const_cast<std::string*>(text));
    });
}

const char* GetKeyString(DictKey key) {
    const std::string* text = keyText(key);
    return text ? text->c_str() : nullptr;
}

ErrorCode AddRef(DictionaryRef dictionary) {
    return guarded([&]() -> ErrorCode { return addDictionaryReference(dictionary); });
}

ErrorCode Release(DictionaryRef dictionary) {
    return guarded([&]() -> ErrorCode { return releaseDictionary(dictionary); });
}

// The dictionary and key text behind a call; kBadParameter for a released or
// foreign reference or an unknown key.
ErrorCode entryArgs(DictionaryRef ref, DictKey key, std::shared_ptr<Dictionary>& dict, const std::string*& text) {
    dict = dictionaryFromRef(ref);
    text = keyText(key);
    return dict && text ? kNoErr : kBadParameter;
}

int32_t IsKnown(DictionaryRef ref, DictKey key) {
    return guardedValue<int32_t>(0, [&] {
        std::shared_ptr<Dictionary> dict;
        const std::string* text;
        if (entryArgs(ref, key, dict, text)) return 0;
        return dict->find(*text) ? 1 : 0;
    });
}

ErrorCode GetEntryType(DictionaryRef ref, DictKey key, int16_t* type) {
    return guarded([&]() -> ErrorCode {
        std::shared_ptr<Dictionary> dict;
        const std::string* text;
        if (ErrorCode err = entryArgs(ref, key, dict, text)) return err;
        if (!type) return kBadParameter;
        const DictEntry* e = dict->find(*text);
        *type = e ? e->type : static_cast<int16_t>(kNoEntry);
        return e ? kNoErr : kNotFound;
    });
}

ErrorCode DeleteEntry(DictionaryRef ref, DictKey key) {
    return guarded([&]() -> ErrorCode {
        std::shared_ptr<Dictionary> dict;
        const std::string* text;
        if (ErrorCode err = entryArgs(ref, key, dict, text)) return err;
        return dict->erase(*text) ? kNoErr : kNotFound;
    });
}

// Reads an entry of the given type: kNotFound when absent, kWrongType when of another type.
template <class T, class Read>
ErrorCode getEntry(DictionaryRef ref, DictKey key, int16_t type, T* value, Read read) {
    return guarded([&]() -> ErrorCode {
        std::shared_ptr<Dictionary> dict;
        const std::string* text;
        if (ErrorCode err = entryArgs(ref, key, dict, text)) return err;
        if (!value) return kBadParameter;
        const DictEntry* e = dict->find(*text);
        if (!e) return kNotFound;
        if (e->type != type) return kWrongType;
        *value = read(*dict, *e, *text);
        return kNoErr;
    });
}

// Writes an entry, replacing one of any type under the key.
template <class Write>
ErrorCode setEntry(DictionaryRef ref, DictKey key, int16_t type, Write write) {
    return guarded([&]() -> ErrorCode {
        std::shared_ptr<Dictionary> dict;
        const std::string* text;
        if (ErrorCode err = entryArgs(ref, key, dict, text)) return err;
        DictEntry fresh;
        fresh.type = type;
        write(fresh);
        dict->set(*text) = std::move(fresh);
        return kNoErr;
    });
}

ErrorCode GetIntegerEntry(DictionaryRef ref, DictKey key, int32_t* value) {
    return getEntry(ref, key, kIntegerEntry, value, [](const Dictionary&, const DictEntry& e, const std::string&) {
        return e.integer;
    });
}
ErrorCode SetIntegerEntry(DictionaryRef ref, DictKey key, int32_t value) {
    return setEntry(ref, key, kIntegerEntry, [&](DictEntry& e) { e.integer = value; });
}
ErrorCode GetBooleanEntry(DictionaryRef ref, DictKey key, int32_t* value) {
    return getEntry(ref, key, kBooleanEntry, value, [](const Dictionary&, const DictEntry& e, const std::string&) {
        return e.integer != 0 ? 1 : 0;
    });
}
ErrorCode SetBooleanEntry(DictionaryRef ref, DictKey key, int32_t value) {
    return setEntry(ref, key, kBooleanEntry, [&](DictEntry& e) { e.integer = value != 0 ? 1 : 0; });
}
ErrorCode GetRealEntry(DictionaryRef ref, DictKey key, float* value) {
    return getEntry(ref, key, kRealEntry, value, [](const Dictionary&, const DictEntry& e, const std::string&) {
        return e.real;
    });
}
ErrorCode SetRealEntry(DictionaryRef ref, DictKey key, float value) {
    return setEntry(ref, key, kRealEntry, [&](DictEntry& e) { e.real = value; });
}
ErrorCode GetStringEntry(DictionaryRef ref, DictKey key, const char** value) {
    return getEntry(ref, key, kStringEntry, value,
                    [](const Dictionary& d, const DictEntry&, const std::string& k) { return d.stringView(k); });
}
ErrorCode SetStringEntry(DictionaryRef ref, DictKey key, const char* value) {
    if (!value) return kBadParameter;
    return setEntry(ref, key, kStringEntry, [&](DictEntry& e) { e.string = value; });
}

ErrorCode CountEntries(DictionaryRef ref, int32_t* count) {
    return guarded([&]() -> ErrorCode {
        std::shared_ptr<Dictionary> dict = dictionaryFromRef(ref);
        if (!dict || !count) return kBadParameter;
        *count = static_cast<int32_t>(dict->entries.size());
        return kNoErr;
    });
}

// ---- swatches -------------------------------------------------------------
// A swatch list handle names a document (only the current one answers); a
// swatch handle names a swatch of the current document's list by serial.

Document* listDocument(SwatchListHandle list) {
    return documentFromHandle(reinterpret_cast<DocumentHandle>(list));
}

SwatchHandle swatchHandle(Swatch& swatch) {
    if (swatch.serial == 0) swatch.serial = newSerial();
    return handleOf<SwatchHandle>(swatch.serial);
}

Swatch* swatchFromHandle(SwatchHandle handle) {
    Document* doc;
    if (!handle || currentDocument(doc)) return nullptr;
    const auto serial = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    for (Swatch& s : doc->swatches)
        if (s.serial == serial) return &s;
    return nullptr;
}

ErrorCode GetSwatchList(DocumentHandle document, SwatchListHandle* list) {
    return guarded([&]() -> ErrorCode {
        if (list) *list = nullptr;
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        if (!list || (document && documentFromHandle(document) != doc)) return kBadParameter;
        *list = reinterpret_cast<SwatchListHandle>(toHandle(doc));
        return kNoErr;
    });
}

ErrorCode CountSwatches(SwatchListHandle list, int32_t* count) {
    return guarded([&]() -> ErrorCode {
        Document* doc = listDocument(list);
        if (!doc || !count) return kBadParameter;
        *count = static_cast<int32_t>(doc->swatches.size());
        return kNoErr;
    });
}

SwatchHandle GetNthSwatch(SwatchListHandle list, int32_t index) {
    return guardedValue<SwatchHandle>(nullptr, [&]() -> SwatchHandle {
        Document* doc = listDocument(list);
        if (!doc || index < 0 || static_cast<size_t>(index) >= doc->swatches.size()) return nullptr;
        return swatchHandle(doc->swatches[static_cast<size_t>(index)]);
    });
}

SwatchHandle GetSwatchByName(SwatchListHandle list, const char* name) {
    return guardedValue<SwatchHandle>(nullptr, [&]() -> SwatchHandle {
        Document* doc = listDocument(list);
        if (!doc || !name) return nullptr;
        const std::string wanted = windows1252ToUtf8(name);
        for (Swatch& s : doc->swatches)
            if (s.name == wanted) return swatchHandle(s);
        return nullptr;
    });
}

ErrorCode GetSwatchColor(SwatchHandle handle, Color* color) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        const Swatch* swatch = swatchFromHandle(handle);
        if (!swatch || !color) return kBadParameter;
        *color = swatch->color;
        return kNoErr;
    });
}

ErrorCode GetSwatchName(SwatchHandle handle, char* name, int32_t size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        const Swatch* swatch = swatchFromHandle(handle);
        if (!swatch || !name || size < 1) return kBadParameter;
        copyToBuffer(utf8ToWindows1252(swatch->name), name, size);
        return kNoErr;
    });
}

// index -1 (or the count) appends.
ErrorCode InsertNthSwatch(SwatchListHandle list, int32_t index, const char* name, const Color* color,
                          SwatchHandle* swatch) {
    return guarded([&]() -> ErrorCode {
        if (swatch) *swatch = nullptr;
        Document* doc = listDocument(list);
        if (!doc || !name || !color || color->kind < kNoColor || color->kind > kSpotColor) return kBadParameter;
        const int32_t count = static_cast<int32_t>(doc->swatches.size());
        if (index == -1) index = count;
        if (index < 0 || index > count) return kIndexOutOfRange;
        Swatch s;
        s.name = windows1252ToUtf8(name);
        s.color = *color;
        s.color.spotName[sizeof s.color.spotName - 1] = '\0';
        auto at = doc->swatches.insert(doc->swatches.begin() + index, std::move(s));
        SwatchHandle made = swatchHandle(*at);
        if (swatch) *swatch = made;
        return kNoErr;
    });
}

// ---- text frames and ranges -----------------------------------------------

ErrorCode textFrame(ArtHandle handle, Document*& doc, Art*& art) {
    if (ErrorCode err = resolveArt(handle, doc, art)) return err;
    return art->type == kTextFrameArt && art->text ? kNoErr : kWrongType;
}

// Text is painted with a black fill and no stroke, whatever the current style.
PathStyle textStyle() {
    PathStyle s = Document::defaultPathStyle();
    s.strokePaint = 0;
    s.stroke.color.kind = kNoColor;
    s.fillPaint = 1;
    s.fill.color.kind = kProcessColor;
    s.fill.color.cmyk = {0.0f, 0.0f, 0.0f, 1.0f};
    s.fill.color.tint = 1.0f;
    return s;
}

ErrorCode newTextFrame(int16_t paintOrder, ArtHandle prepHandle, int16_t orientation, ArtHandle* newFrame,
                       TextData text, const Art* path) {
    if (newFrame) *newFrame = nullptr;
    Document* doc;
    Art* prep;
    if (ErrorCode err = placementTarget(prepHandle, paintOrder, doc, prep)) return err;
    if (!newFrame || (orientation != kHorizontalText && orientation != kVerticalText)) return kBadParameter;
    Art* art = doc->newArt(kTextFrameArt, paintOrder, prep);
    if (!art) return kBadParameter;
    text.orientation = orientation;
    art->text = std::move(text);
    art->style = textStyle();
    if (path) {
        art->segments = path->segments;
        art->closed = path->closed;
    }
    *newFrame = toHandle(art);
    return kNoErr;
}

ErrorCode NewPointText(int16_t paintOrder, ArtHandle prep, int16_t orientation, FloatPoint anchor,
                       ArtHandle* newFrame) {
    return guarded([&]() -> ErrorCode {
        TextData text;
        text.anchor = anchor;
        return newTextFrame(paintOrder, prep, orientation, newFrame, std::move(text), nullptr);
    });
}

// The frame takes a copy of the path's outline; the path stays as it is.
ErrorCode NewInPathText(int16_t paintOrder, ArtHandle prep, int16_t orientation, ArtHandle pathHandle,
                        ArtHandle* newFrame) {
    return guarded([&]() -> ErrorCode {
        if (newFrame) *newFrame = nullptr;
        Document* doc;
        Art* path;
        if (ErrorCode err = resolveArt(pathHandle, doc, path)) return err;
        if (path->type != kPathArt) return kWrongType;
        TextData text;
        text.inPath = true;
        if (!path->segments.empty()) text.anchor = path->segments.front().anchor;
        return newTextFrame(paintOrder, prep, orientation, newFrame, std::move(text), path);
    });
}

ErrorCode GetTextRange(ArtHandle frame, TextRangeHandle* range) {
    return guarded([&]() -> ErrorCode {
        if (range) *range = nullptr;
        Document* doc;
        Art* art;
        if (ErrorCode err = textFrame(frame, doc, art)) return err;
        if (!range) return kBadParameter;
        *range = handleOf<TextRangeHandle>(textRanges().add(TextRangeRecord{frame}));
        ++Host::current().counters().textRanges;
        return kNoErr;
    });
}

ErrorCode GetTextAnchor(ArtHandle frame, FloatPoint* anchor) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = textFrame(frame, doc, art)) return err;
        if (!anchor) return kBadParameter;
        *anchor = art->text->anchor;
        return kNoErr;
    });
}

ErrorCode GetTextContents(ArtHandle frame, char* text, int32_t size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = textFrame(frame, doc, art)) return err;
        if (!text || size < 1) return kBadParameter;
        copyToBuffer(utf8ToWindows1252(art->text->contents), text, size);
        return kNoErr;
    });
}

ErrorCode GetFontSize(ArtHandle frame, float* size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = textFrame(frame, doc, art)) return err;
        if (!size) return kBadParameter;
        *size = art->text->fontSize;
        return kNoErr;
    });
}

ErrorCode SetFontSize(ArtHandle frame, float size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = textFrame(frame, doc, art)) return err;
        if (!doc->isEditable(art)) return kLayerLockedOrHidden;
        if (!(std::isfinite(size) && size > 0.0f)) return kBadParameter;
        art->text->fontSize = size;
        return kNoErr;
    });
}

// The frame of a live range; kBadParameter when the range or its frame is gone.
ErrorCode rangeFrame(TextRangeHandle range, Document*& doc, Art*& art) {
    const TextRangeRecord* record = textRanges().find(range);
    if (!record) {
        art = nullptr;
        return currentDocument(doc) ? kNoDocument : kBadParameter;
    }
    return textFrame(record->frame, doc, art);
}

ErrorCode appendText(TextRangeHandle range, const std::string& utf8) {
    Document* doc;
    Art* art;
    if (ErrorCode err = rangeFrame(range, doc, art)) return err;
    if (!doc->isEditable(art)) return kLayerLockedOrHidden;
    art->text->contents += utf8;
    return kNoErr;
}

ErrorCode InsertAfter(TextRangeHandle range, const char* text) {
    return guarded([&]() -> ErrorCode {
        if (!text) return kBadParameter;
        return appendText(range, windows1252ToUtf8(text));
    });
}

// length < 0: the text runs to a zero unit.
ErrorCode InsertAfterUTF16(TextRangeHandle range, const uint16_t* text, int32_t length) {
    return guarded([&]() -> ErrorCode {
        if (!text && length != 0) return kBadParameter;
        return appendText(range, text ? utf16ToUtf8(utf16Units(text, length)) : std::string());
    });
}

ErrorCode GetContents(TextRangeHandle range, char* text, int32_t size) {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        Art* art;
        if (ErrorCode err = rangeFrame(range, doc, art)) return err;
        if (!text || size < 1) return kBadParameter;
        copyToBuffer(utf8ToWindows1252(art->text->contents), text, size);
        return kNoErr;
    });
}

ErrorCode ReleaseTextRange(TextRangeHandle range) {
    return guarded([&]() -> ErrorCode {
        if (!textRanges().remove(range)) return kBadParameter;
        --Host::current().counters().textRanges;
        return kNoErr;
    });
}

// ---- undo -----------------------------------------------------------------

ErrorCode SetUndoText(const char* undoText, const char* redoText) {
    return guarded([&]() -> ErrorCode {
        Host::current().setUndoText(windows1252ToUtf8(undoText ? undoText : ""),
                                    windows1252ToUtf8(redoText ? redoText : ""));
        return kNoErr;
    });
}

ErrorCode UndoChanges() {
    return guarded([&]() -> ErrorCode {
        Document* doc;
        if (ErrorCode err = currentDocument(doc)) return err;
        return Host::current().undoChanges();
    });
}

ErrorCode ForgetUndo() {
    return guarded([&]() -> ErrorCode {
        Host::current().forgetUndo();
        return kNoErr;
    });
}

}  // namespace

const LayerSuite& layerSuite() {
    static const LayerSuite suite = {
        CARTO_FAULTABLE(CountLayers),
        CARTO_FAULTABLE(GetNthLayer),
        CARTO_FAULTABLE(GetCurrentLayer),
        CARTO_FAULTABLE(SetCurrentLayer),
        CARTO_FAULTABLE(GetFirstLayer),
        CARTO_FAULTABLE(GetNextLayer),
        CARTO_FAULTABLE(GetLayerByTitle),
        CARTO_FAULTABLE(GetLayerTitle),
        CARTO_FAULTABLE(SetLayerTitle),
        CARTO_FAULTABLE(InsertLayer),
        CARTO_FAULTABLE(DeleteLayer),
        CARTO_FAULTABLE(GetLayerVisible),
        CARTO_FAULTABLE(SetLayerVisible),
        CARTO_FAULTABLE(GetLayerEditable),
        CARTO_FAULTABLE(SetLayerEditable),
        CARTO_FAULTABLE(GetLayerByTitleUnicode),
        CARTO_FAULTABLE(GetLayerTitleUnicode),
        CARTO_FAULTABLE(SetLayerTitleUnicode),
        CARTO_FAULTABLE(LayerHasSelectedArt),
        CARTO_FAULTABLE(LayerHasArt)};
    return suite;
}

const DocumentSuite& documentSuite() {
    static const DocumentSuite suite = {
        CARTO_FAULTABLE(GetDocument),
        CARTO_FAULTABLE(GetDocumentDictionary),
        CARTO_FAULTABLE(GetDocumentRulerOrigin),
        CARTO_FAULTABLE(GetDocumentPageSize),
        CARTO_FAULTABLE(GetDocumentFileName),
        CARTO_FAULTABLE(RedrawDocument)};
    return suite;
}

const DictionarySuite& dictionarySuite() {
    static const DictionarySuite suite = {
        CARTO_FAULTABLE(Key),
        CARTO_FAULTABLE(GetKeyString),
        CARTO_FAULTABLE(AddRef),
        CARTO_FAULTABLE(Release),
        CARTO_ANSWERING(IsKnown),
        CARTO_FAULTABLE(GetEntryType),
        CARTO_FAULTABLE(DeleteEntry),
        CARTO_FAULTABLE(GetIntegerEntry),
        CARTO_FAULTABLE(SetIntegerEntry),
        CARTO_FAULTABLE(GetBooleanEntry),
        CARTO_FAULTABLE(SetBooleanEntry),
        CARTO_FAULTABLE(GetRealEntry),
        CARTO_FAULTABLE(SetRealEntry),
        CARTO_FAULTABLE(GetStringEntry),
        CARTO_FAULTABLE(SetStringEntry),
        CARTO_FAULTABLE(CountEntries)};
    return suite;
}

const SwatchListSuite& swatchListSuite() {
    static const SwatchListSuite suite = {GetSwatchList,  CountSwatches, GetNthSwatch,   GetSwatchByName,
                                          GetSwatchColor, GetSwatchName, InsertNthSwatch};
    return suite;
}

const TextFrameSuite& textFrameSuite() {
    static const TextFrameSuite suite = {CARTO_FAULTABLE(NewPointText),  CARTO_FAULTABLE(NewInPathText),
                                         CARTO_FAULTABLE(GetTextRange),  GetTextAnchor,
                                         GetTextContents,                GetFontSize,
                                         SetFontSize};
    return suite;
}

const TextRangeSuite& textRangeSuite() {
    static const TextRangeSuite suite = {InsertAfter, InsertAfterUTF16, GetContents, ReleaseTextRange};
    return suite;
}

const UndoSuite& undoSuite() {
    static const UndoSuite suite = {SetUndoText, UndoChanges, ForgetUndo};
    return suite;
}

}  // namespace host::suites
