/*
 * Basic types of the module/host contract: error codes, four-character
 * codes, points, path segments and the opaque handles that the host
 * hands out. C ABI: every module and the host include this header. The
 * points, rectangles and path segments are geometry's plain value records
 * (geometry/types.h), passed as they are.
 */
#ifndef SDK_TYPES_H
#define SDK_TYPES_H

#include <geometry/types.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A host error code: 0 is success, most others are four-character codes. */
typedef int32_t ErrorCode;

/* Packs four characters with the first one in the most significant byte. */
#define SDK_FOURCC(a, b, c, d)                                                   \
    ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
               ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

enum {
    kNoErr = 0,
    kAlreadyReported = 1,
    kOutOfMemoryNumeric = -108,
    kOutOfMemoryNumericAlt = 271,
    kCancelled = SDK_FOURCC('S', 'T', 'O', 'P'),
    kSelectionInvalid = SDK_FOURCC('!', 's', 'e', 'l'),
    kOutOfMemory = SDK_FOURCC('!', 'M', 'E', 'M'),
    kSuiteNotFound = SDK_FOURCC('S', '!', 'F', 'd'),
    kMessageNotHandled = SDK_FOURCC('!', 'M', 'S', 'G'),
    kUnexpectedException = SDK_FOURCC('C', 'A', 'N', 'T'),
    kLayerLockedOrHidden = SDK_FOURCC('S', 'E', 'G', 'M'),
    kTooManyAnchorPoints = SDK_FOURCC('N', 'E', 'S', 'S'),
    kBadToolIcon = SDK_FOURCC('!', 'i', 'c', 'o'), /* a tool's icon resource is missing */
    /* Host-side codes (the host's own answers, never made by a module). */
    kBadParameter = SDK_FOURCC('P', 'A', 'R', 'M'),   /* null, foreign or disposed handle */
    kIndexOutOfRange = SDK_FOURCC('I', 'N', 'D', 'X'), /* an index beyond the object */
    kNotFound = SDK_FOURCC('N', 'F', 'N', 'D'),        /* nothing under that name or key */
    kWrongType = SDK_FOURCC('T', 'Y', 'P', 'E'),       /* an entry or art of another kind */
    kNoDocument = SDK_FOURCC('D', 'O', 'C', '?'),      /* no document is open */
    kFileError = SDK_FOURCC('F', 'I', 'L', 'E')        /* a file could not be read or written */
};

/* 2-D affine matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty. */
typedef struct FloatMatrix {
    float a, b, c, d, tx, ty;
} FloatMatrix;

/* Opaque handles. A module never looks inside them; the host checks each one. */
typedef struct PluginOpaque* PluginRef;
typedef struct ArtOpaque* ArtHandle;
typedef struct LayerOpaque* LayerHandle;
typedef struct ArtSetOpaque* ArtSetHandle;
typedef struct MemOpaque* MemHandle; /* a relocatable host memory handle */
typedef struct DictionaryOpaque* DictionaryRef;
typedef struct DictKeyOpaque* DictKey;
typedef struct DocumentOpaque* DocumentHandle;
typedef struct FilterOpaque* FilterHandle;
typedef struct LiveEffectOpaque* LiveEffectHandle;
typedef struct FileFormatOpaque* FileFormatHandle;
typedef struct MenuItemOpaque* MenuItemHandle;
typedef struct MenuGroupOpaque* MenuGroupHandle;
typedef struct NotifierOpaque* NotifierHandle;
typedef struct ToolOpaque* ToolHandle;
typedef struct TimerOpaque* TimerHandle;
typedef struct SwatchOpaque* SwatchHandle;
typedef struct SwatchListOpaque* SwatchListHandle;
typedef struct TextRangeOpaque* TextRangeHandle;
typedef struct UnicodeStringOpaque* UnicodeStringHandle;
typedef struct FilePathOpaque* FilePathHandle;
typedef struct ContextOpaque* AppContext;
typedef struct CursorOpaque* CursorHandle;

/* Host art types. */
enum {
    kUnknownArt = 0,
    kGroupArt = 1,
    kPathArt = 2,
    kCompoundPathArt = 3,
    kPlacedArt = 7,
    kForeignPathArt = 8, /* a path kind the modules only count, never edit */
    kRasterArt = 9,
    kTextFrameArt = 12,
    kSymbolArt = 13
};

/* User attributes of art (bit mask). */
enum {
    kArtSelected = 0x1,
    kArtLocked = 0x2,
    kArtHidden = 0x4,
    kArtFullySelected = 0x8
};

/* Where new art goes relative to a reference art. */
enum {
    kPlaceAbove = 1,
    kPlaceBelow = 2,
    kPlaceInsideOnTop = 3,
    kPlaceInsideOnBottom = 4,
    kPlaceAboveAll = 5,
    kPlaceBelowAll = 6
};

/* One entry of a matching-art request. */
typedef struct ArtMatchSpec {
    int16_t type;
    int16_t fill; /* two fill bytes, as the record has on the wire */
    uint32_t whichAttrs;
    uint32_t attrs;
} ArtMatchSpec;

#ifdef __cplusplus
}
#endif
#endif
