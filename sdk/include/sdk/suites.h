/*
 * Document suites: one struct of C function pointers per suite, served by
 * the host under the name and version given beside it. Every function
 * checks its handles and indexes and answers an error code instead of
 * failing; creating or changing art on a locked or hidden layer answers
 * kLayerLockedOrHidden. Strings are 8-bit Windows-1252 unless a name says
 * UTF-8 or UTF-16.
 */
#ifndef SDK_SUITES_H
#define SDK_SUITES_H

#include <sdk/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- colours and styles ---------------------------------------------- */

enum {
    kNoColor = 0,
    kGrayColor = 1,
    kProcessColor = 2, /* CMYK */
    kRGBColor = 3,
    kSpotColor = 4, /* a named custom colour with its CMYK and a tint */
    /* Paint the host holds by reference: a gradient, a pattern, or a colour
       with an opacity of its own. spotName holds the host's key for it (the
       same key: the same paint); gray, cmyk, rgb and tint hold the nearest
       plain colour, for modules that read numbers. Set on art as it came, it
       is that paint again; with its numbers changed it is the plain colour
       they give. */
    kHeldPaint = 5
};

typedef struct CMYKColor {
    float cyan, magenta, yellow, black; /* 0..1 */
} CMYKColor;

typedef struct RGBColor {
    float red, green, blue; /* 0..1 */
} RGBColor;

typedef struct Color {
    int16_t kind;
    float gray; /* 0 white .. 1 black */
    CMYKColor cmyk;
    RGBColor rgb;
    char spotName[64];
    float tint; /* spot colours: 0..1 */
} Color;

typedef struct DashStyle {
    int16_t length; /* number of entries used in array, 0 = solid */
    float offset;
    float array[6];
} DashStyle;

enum { kButtCap = 0, kRoundCap = 1, kProjectingCap = 2 };
enum { kMiterJoin = 0, kRoundJoin = 1, kBevelJoin = 2 };

typedef struct FillStyle {
    Color color;
    uint8_t overprint;
} FillStyle;

typedef struct StrokeStyle {
    Color color;
    uint8_t overprint;
    float width;
    DashStyle dash;
    int16_t cap;
    int16_t join;
    float miterLimit;
} StrokeStyle;

typedef struct PathStyle {
    uint8_t fillPaint;
    FillStyle fill;
    uint8_t evenOdd;
    uint8_t strokePaint;
    StrokeStyle stroke;
    uint8_t clip;
    uint8_t lockClip;
} PathStyle;

/* ---- memory: "SP Blocks Suite" 2, "AI MdMemory Suite" 1 --------------- */

typedef struct BlocksSuite {
    ErrorCode (*AllocateBlock)(int32_t size, void** block);
    ErrorCode (*FreeBlock)(void* block);
    ErrorCode (*ReallocateBlock)(void* block, int32_t newSize, void** newBlock);
} BlocksSuite;

typedef struct MdMemorySuite {
    ErrorCode (*NewHandle)(int32_t size, MemHandle* handle); /* zero-filled */
    ErrorCode (*DisposeHandle)(MemHandle handle);
    ErrorCode (*GetHandleSize)(MemHandle handle, int32_t* size);
    ErrorCode (*SetHandleSize)(MemHandle handle, int32_t size); /* new bytes are zero */
    ErrorCode (*GetPointer)(MemHandle handle, void** pointer);   /* valid until resized or disposed */
} MdMemorySuite;

/* ---- art: "AI Art Suite" 13/14 --------------------------------------- */

typedef struct ArtSuite {
    ErrorCode (*GetArtType)(ArtHandle art, int16_t* type);
    ErrorCode (*GetArtParent)(ArtHandle art, ArtHandle* parent); /* null for a layer's root group */
    ErrorCode (*GetArtFirstChild)(ArtHandle art, ArtHandle* child);
    ErrorCode (*GetArtSibling)(ArtHandle art, ArtHandle* next); /* next below in stacking order */
    ErrorCode (*GetArtPriorSibling)(ArtHandle art, ArtHandle* prior);
    ErrorCode (*GetFirstArtOfLayer)(LayerHandle layer, ArtHandle* rootGroup);
    ErrorCode (*GetLayerOfArt)(ArtHandle art, LayerHandle* layer);
    ErrorCode (*NewArt)(int16_t type, int16_t paintOrder, ArtHandle prep, ArtHandle* newArt);
    ErrorCode (*DisposeArt)(ArtHandle art);
    ErrorCode (*ReorderArt)(ArtHandle art, int16_t paintOrder, ArtHandle prep);
    ErrorCode (*DuplicateArt)(ArtHandle art, int16_t paintOrder, ArtHandle prep, ArtHandle* newArt);
    ErrorCode (*GetArtUserAttr)(ArtHandle art, int32_t whichAttr, int32_t* attr);
    ErrorCode (*SetArtUserAttr)(ArtHandle art, int32_t whichAttr, int32_t attr);
    /* The name in at most size-1 bytes; isDefault is set when the art has no name of its own. */
    ErrorCode (*GetArtName)(ArtHandle art, char* name, int32_t size, int32_t* isDefault);
    ErrorCode (*SetArtName)(ArtHandle art, const char* name);
    ErrorCode (*GetArtBounds)(ArtHandle art, FloatRect* bounds);
    ErrorCode (*ValidArt)(ArtHandle art); /* 0 when the handle is live */
    ErrorCode (*GetArtDictionary)(ArtHandle art, DictionaryRef* dictionary); /* counted reference */
    ErrorCode (*HasDictionary)(ArtHandle art, int32_t* has);
    ErrorCode (*TransformArt)(ArtHandle art, const FloatMatrix* matrix);
    ErrorCode (*GetArtNameUnicode)(ArtHandle art, UnicodeStringHandle name, int32_t* isDefault);
    ErrorCode (*SetArtNameUnicode)(ArtHandle art, UnicodeStringHandle name);
} ArtSuite;

/* ---- art sets: "AI Art Set Suite" 6 ----------------------------------- */

typedef struct ArtSetSuite {
    ErrorCode (*NewArtSet)(ArtSetHandle* set);
    ErrorCode (*DisposeArtSet)(ArtSetHandle* set); /* clears the variable */
    ErrorCode (*CountArtSet)(ArtSetHandle set, int32_t* count);
    ErrorCode (*IndexArtSet)(ArtSetHandle set, int32_t index, ArtHandle* art);
    ErrorCode (*MatchingArtSet)(const ArtMatchSpec* specs, int16_t numSpecs, ArtSetHandle set);
    ErrorCode (*LayerArtSet)(LayerHandle layer, ArtSetHandle set);
    ErrorCode (*SelectedArtSet)(ArtSetHandle set);
    ErrorCode (*AddArtToArtSet)(ArtSetHandle set, ArtHandle art);
    ErrorCode (*RemoveArtFromArtSet)(ArtSetHandle set, ArtHandle art);
    ErrorCode (*ReplaceArtInArtSet)(ArtSetHandle set, ArtHandle oldArt, ArtHandle newArt);
    ErrorCode (*ClearArtSet)(ArtSetHandle set);
} ArtSetSuite;

/* ---- matching art: "AI Matching Art Suite" 5 --------------------------
 * The matches come back in a new memory handle holding an array of
 * ArtHandle that the caller disposes; a handle is made also for 0 matches.
 * Walk order: layers top first, each tree in pre-order, a container
 * before its members; the root groups of layers are never matched. */

typedef struct MatchingArtSuite {
    ErrorCode (*GetSelectedArt)(MemHandle* matches, int32_t* count);
    ErrorCode (*GetMatchingArt)(const ArtMatchSpec* specs, int16_t numSpecs, MemHandle* matches,
                                int32_t* count);
    ErrorCode (*GetMatchingArtFromLayer)(LayerHandle layer, const ArtMatchSpec* specs, int16_t numSpecs,
                                         MemHandle* matches, int32_t* count);
    ErrorCode (*DeselectAll)(void);
} MatchingArtSuite;

/* ---- paths: "AI Path Suite" 7/8 -------------------------------------- */

/* Selection state of one path segment. A path with some but not all anchors
 * selected is selected (kArtSelected) but not fully selected; selecting or
 * deselecting the whole art sets every segment to 1 or 0. */
enum {
    kSegmentNotSelected = 0,
    kSegmentAnchorSelected = 1, /* the anchor point itself (moves with its handles) */
    kSegmentInSelected = 2,     /* only the in handle */
    kSegmentOutSelected = 3,    /* only the out handle */
    kSegmentInOutSelected = 4   /* both handles, not the anchor */
};

typedef struct PathSuite {
    ErrorCode (*GetPathSegmentCount)(ArtHandle path, int16_t* count);
    ErrorCode (*SetPathSegmentCount)(ArtHandle path, int16_t count); /* new segments copy the last */
    ErrorCode (*GetPathSegments)(ArtHandle path, int16_t first, int16_t count, PathSegment* segments);
    ErrorCode (*SetPathSegments)(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments);
    ErrorCode (*InsertPathSegments)(ArtHandle path, int16_t afterIndex, int16_t count,
                                    const PathSegment* segments); /* afterIndex -1 inserts at the front */
    ErrorCode (*DeletePathSegments)(ArtHandle path, int16_t index, int16_t count);
    ErrorCode (*GetPathClosed)(ArtHandle path, int32_t* closed);
    ErrorCode (*SetPathClosed)(ArtHandle path, int32_t closed);
    ErrorCode (*ReversePathSegments)(ArtHandle path);
    /* The selection state (kSegment...) of segment index; kBadParameter for a
     * bad handle or null out, kWrongType for art other than a path,
     * kIndexOutOfRange for a bad index. */
    ErrorCode (*GetPathSegmentSelected)(ArtHandle path, int16_t index, int16_t* state);
    /* Sets it; the same answers, kBadParameter for a state outside kSegment...,
     * kLayerLockedOrHidden when the path is locked or hidden or on such a layer. */
    ErrorCode (*SetPathSegmentSelected)(ArtHandle path, int16_t index, int16_t state);
} PathSuite;

/* ---- path styles: "AI Path Style Suite" 9/10 -------------------------- */

typedef struct PathStyleSuite {
    ErrorCode (*GetPathStyle)(ArtHandle art, PathStyle* style);
    ErrorCode (*SetPathStyle)(ArtHandle art, const PathStyle* style);
    ErrorCode (*GetCurrentPathStyle)(PathStyle* style);
    ErrorCode (*SetCurrentPathStyle)(const PathStyle* style);
    ErrorCode (*GetDefaultPathStyle)(PathStyle* style); /* black 1 pt stroke, no fill */
} PathStyleSuite;

/* ---- layers: "AI Layer Suite" 11 ------------------------------------- */

typedef struct LayerSuite {
    ErrorCode (*CountLayers)(int32_t* count);
    ErrorCode (*GetNthLayer)(int32_t index, LayerHandle* layer); /* 0 is the top layer */
    ErrorCode (*GetCurrentLayer)(LayerHandle* layer);
    ErrorCode (*SetCurrentLayer)(LayerHandle layer);
    ErrorCode (*GetFirstLayer)(LayerHandle* first);
    ErrorCode (*GetNextLayer)(LayerHandle prev, LayerHandle* next);
    /* kNotFound and a null layer when no layer has that title. */
    ErrorCode (*GetLayerByTitle)(LayerHandle* layer, const char* title);
    ErrorCode (*GetLayerTitle)(LayerHandle layer, char* title, int32_t size);
    ErrorCode (*SetLayerTitle)(LayerHandle layer, const char* title);
    ErrorCode (*InsertLayer)(LayerHandle reference, int16_t paintOrder, LayerHandle* newLayer);
    ErrorCode (*DeleteLayer)(LayerHandle layer);
    ErrorCode (*GetLayerVisible)(LayerHandle layer, int32_t* visible);
    ErrorCode (*SetLayerVisible)(LayerHandle layer, int32_t visible);
    ErrorCode (*GetLayerEditable)(LayerHandle layer, int32_t* editable);
    ErrorCode (*SetLayerEditable)(LayerHandle layer, int32_t editable);
    ErrorCode (*GetLayerByTitleUnicode)(LayerHandle* layer, UnicodeStringHandle title);
    ErrorCode (*GetLayerTitleUnicode)(LayerHandle layer, UnicodeStringHandle title);
    ErrorCode (*SetLayerTitleUnicode)(LayerHandle layer, UnicodeStringHandle title);
    /* Whether any art of the layer is selected. */
    ErrorCode (*LayerHasSelectedArt)(LayerHandle layer, int32_t* hasSelected);
    /* Whether the layer's root group has any child, locked and hidden art included. */
    ErrorCode (*LayerHasArt)(LayerHandle layer, int32_t* hasArt);
} LayerSuite;

/* ---- document: "AI Document Suite" 10/11 ------------------------------ */

typedef struct DocumentSuite {
    ErrorCode (*GetDocument)(DocumentHandle* document);
    ErrorCode (*GetDocumentDictionary)(DictionaryRef* dictionary); /* counted reference */
    ErrorCode (*GetDocumentRulerOrigin)(FloatPoint* origin);
    ErrorCode (*GetDocumentPageSize)(FloatPoint* size);
    ErrorCode (*GetDocumentFileName)(char* name, int32_t size);
    ErrorCode (*RedrawDocument)(void);
} DocumentSuite;

/* ---- dictionaries: "AI Dictionary Suite" 6 ----------------------------
 * Keys are interned by the host. String entries are 8-bit; a returned
 * string pointer stays valid until the entry is changed or removed. */

enum { kNoEntry = 0, kIntegerEntry = 1, kBooleanEntry = 2, kRealEntry = 3, kStringEntry = 4 };

typedef struct DictionarySuite {
    DictKey (*Key)(const char* keyString);
    const char* (*GetKeyString)(DictKey key);
    ErrorCode (*AddRef)(DictionaryRef dictionary);
    ErrorCode (*Release)(DictionaryRef dictionary); /* answers 0 */
    int32_t (*IsKnown)(DictionaryRef dictionary, DictKey key);
    ErrorCode (*GetEntryType)(DictionaryRef dictionary, DictKey key, int16_t* type);
    ErrorCode (*DeleteEntry)(DictionaryRef dictionary, DictKey key);
    ErrorCode (*GetIntegerEntry)(DictionaryRef dictionary, DictKey key, int32_t* value);
    ErrorCode (*SetIntegerEntry)(DictionaryRef dictionary, DictKey key, int32_t value);
    ErrorCode (*GetBooleanEntry)(DictionaryRef dictionary, DictKey key, int32_t* value);
    ErrorCode (*SetBooleanEntry)(DictionaryRef dictionary, DictKey key, int32_t value);
    ErrorCode (*GetRealEntry)(DictionaryRef dictionary, DictKey key, float* value);
    ErrorCode (*SetRealEntry)(DictionaryRef dictionary, DictKey key, float value);
    ErrorCode (*GetStringEntry)(DictionaryRef dictionary, DictKey key, const char** value);
    ErrorCode (*SetStringEntry)(DictionaryRef dictionary, DictKey key, const char* value);
    ErrorCode (*CountEntries)(DictionaryRef dictionary, int32_t* count);
} DictionarySuite;

/* ---- user services: "AI User Suite" 6 --------------------------------- */

typedef struct UserSuite {
    int32_t (*Cancel)(void); /* non-zero when the user asked to stop */
    ErrorCode (*UpdateProgress)(int32_t current, int32_t maximum);
    ErrorCode (*SetProgressText)(const char* text);
    ErrorCode (*CloseProgress)(void);
    /* A float as length-prefixed text (at most 255 characters) with that many decimals. */
    ErrorCode (*NumberToText)(float value, int16_t precision, unsigned char* lengthPrefixed);
    /* A length-prefixed text as a float; kBadParameter when it holds no number. */
    ErrorCode (*TextToNumber)(const unsigned char* lengthPrefixed, float* value);
} UserSuite;

/* ---- swatches: "AI Swatch List Suite" 5 -------------------------------- */

typedef struct SwatchListSuite {
    ErrorCode (*GetSwatchList)(DocumentHandle document, SwatchListHandle* list); /* null: current document */
    ErrorCode (*CountSwatches)(SwatchListHandle list, int32_t* count);
    SwatchHandle (*GetNthSwatch)(SwatchListHandle list, int32_t index); /* null when out of range */
    SwatchHandle (*GetSwatchByName)(SwatchListHandle list, const char* name);
    ErrorCode (*GetSwatchColor)(SwatchHandle swatch, Color* color);
    ErrorCode (*GetSwatchName)(SwatchHandle swatch, char* name, int32_t size);
    ErrorCode (*InsertNthSwatch)(SwatchListHandle list, int32_t index, const char* name, const Color* color,
                                 SwatchHandle* swatch);
} SwatchListSuite;

/* ---- text: "AI Text Frame Suite" 1 and "ATE TextRange Suite" 1 -------- */

enum { kHorizontalText = 0, kVerticalText = 1 };

typedef struct TextFrameSuite {
    ErrorCode (*NewPointText)(int16_t paintOrder, ArtHandle prep, int16_t orientation, FloatPoint anchor,
                              ArtHandle* newFrame);
    ErrorCode (*NewInPathText)(int16_t paintOrder, ArtHandle prep, int16_t orientation, ArtHandle path,
                               ArtHandle* newFrame);
    ErrorCode (*GetTextRange)(ArtHandle frame, TextRangeHandle* range); /* release with the text range suite */
    ErrorCode (*GetTextAnchor)(ArtHandle frame, FloatPoint* anchor);
    ErrorCode (*GetTextContents)(ArtHandle frame, char* text, int32_t size);
    ErrorCode (*GetFontSize)(ArtHandle frame, float* size);
    ErrorCode (*SetFontSize)(ArtHandle frame, float size);
} TextFrameSuite;

typedef struct TextRangeSuite {
    ErrorCode (*InsertAfter)(TextRangeHandle range, const char* text); /* 8-bit text */
    ErrorCode (*InsertAfterUTF16)(TextRangeHandle range, const uint16_t* text, int32_t length);
    ErrorCode (*GetContents)(TextRangeHandle range, char* text, int32_t size);
    ErrorCode (*Release)(TextRangeHandle range);
} TextRangeSuite;

/* ---- undo: "AI Undo Suite" 4 ------------------------------------------ */

typedef struct UndoSuite {
    ErrorCode (*SetUndoText)(const char* undoText, const char* redoText);
    ErrorCode (*UndoChanges)(void); /* back to the snapshot of the running undoable action */
    ErrorCode (*ForgetUndo)(void);
} UndoSuite;

/* ---- context: "AI Context Suite" 4 ------------------------------------ */

typedef struct ContextSuite {
    ErrorCode (*PushAppContext)(PluginRef plugin, AppContext* context);
    ErrorCode (*PopAppContext)(AppContext context);
} ContextSuite;

/* ---- preferences: "AI Preference Suite" 4 ------------------------------
 * Entries are stored under prefix and suffix and persist across runs. */

typedef struct IntPoint {
    int32_t h, v;
} IntPoint;

typedef struct PreferenceSuite {
    ErrorCode (*GetIntegerPreference)(const char* prefix, const char* suffix, int32_t* value);
    ErrorCode (*PutIntegerPreference)(const char* prefix, const char* suffix, int32_t value);
    ErrorCode (*GetBooleanPreference)(const char* prefix, const char* suffix, int32_t* value);
    ErrorCode (*PutBooleanPreference)(const char* prefix, const char* suffix, int32_t value);
    ErrorCode (*GetRealPreference)(const char* prefix, const char* suffix, double* value);
    ErrorCode (*PutRealPreference)(const char* prefix, const char* suffix, double value);
    ErrorCode (*GetStringPreference)(const char* prefix, const char* suffix, char* value, int32_t size);
    ErrorCode (*PutStringPreference)(const char* prefix, const char* suffix, const char* value);
    ErrorCode (*GetPointPreference)(const char* prefix, const char* suffix, IntPoint* value);
    ErrorCode (*PutPointPreference)(const char* prefix, const char* suffix, const IntPoint* value);
} PreferenceSuite;

/* ---- opacity: "AI Blend Style Suite" 3 --------------------------------- */

typedef struct BlendStyleSuite {
    ErrorCode (*GetOpacity)(ArtHandle art, float* opacity);
    ErrorCode (*SetOpacity)(ArtHandle art, float opacity);
} BlendStyleSuite;

/* ---- strings and files: "AI Unicode String Suite" 6, "AI File Path Suite" 2 */

typedef struct UnicodeStringSuite {
    ErrorCode (*NewUnicodeString)(UnicodeStringHandle* string);
    ErrorCode (*DisposeUnicodeString)(UnicodeStringHandle string);
    ErrorCode (*SetFrom8Bit)(UnicodeStringHandle string, const char* text); /* Windows-1252 */
    ErrorCode (*SetFromUTF8)(UnicodeStringHandle string, const char* text);
    ErrorCode (*SetFromUTF16)(UnicodeStringHandle string, const uint16_t* text, int32_t length);
    ErrorCode (*GetAs8Bit)(UnicodeStringHandle string, char* text, int32_t size); /* '?' for the rest */
    ErrorCode (*GetAsUTF8)(UnicodeStringHandle string, char* text, int32_t size);
    ErrorCode (*GetAsUTF16)(UnicodeStringHandle string, uint16_t* text, int32_t size, int32_t* length);
    ErrorCode (*GetLength)(UnicodeStringHandle string, int32_t* length); /* UTF-16 code units */
} UnicodeStringSuite;

typedef struct FilePathSuite {
    ErrorCode (*NewFilePath)(FilePathHandle* path);
    ErrorCode (*DisposeFilePath)(FilePathHandle path);
    ErrorCode (*SetFromPlatformPath)(FilePathHandle path, const char* utf8Path);
    ErrorCode (*GetAsPlatformPath)(FilePathHandle path, char* utf8Path, int32_t size);
    ErrorCode (*GetFileName)(FilePathHandle path, char* name, int32_t size);
    ErrorCode (*Exists)(FilePathHandle path, int32_t* exists);
} FilePathSuite;

#ifdef __cplusplus
}
#endif
#endif
