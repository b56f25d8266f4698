/*
 * Suite names and versions as the host serves them. A suite that the
 * host serves but that no module calls is an empty table (EmptySuite).
 */
#ifndef SDK_SUITE_NAMES_H
#define SDK_SUITE_NAMES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Served by the host under a name with any of the versions listed in the host's table. */
#define kBlocksSuite "SP Blocks Suite"               /* 2: BlocksSuite */
#define kAccessSuite "SP Access Suite"               /* 3: AccessSuite */
#define kPluginsSuite "SP Plug-ins Suite"            /* 4: PluginsSuite */
#define kMdMemorySuite "AI MdMemory Suite"           /* 1: MdMemorySuite */
#define kArtSuite "AI Art Suite"                     /* 13, 14: ArtSuite */
#define kArtSetSuite "AI Art Set Suite"              /* 6: ArtSetSuite */
#define kMatchingArtSuite "AI Matching Art Suite"    /* 5: MatchingArtSuite */
#define kPathSuite "AI Path Suite"                   /* 7, 8: PathSuite */
#define kPathStyleSuite "AI Path Style Suite"        /* 9, 10: PathStyleSuite */
#define kLayerSuite "AI Layer Suite"                 /* 11: LayerSuite */
#define kDocumentSuite "AI Document Suite"           /* 10, 11: DocumentSuite */
#define kDictionarySuite "AI Dictionary Suite"       /* 6: DictionarySuite */
#define kUserSuite "AI User Suite"                   /* 6: UserSuite */
#define kSwatchListSuite "AI Swatch List Suite"      /* 5: SwatchListSuite */
#define kTextFrameSuite "AI Text Frame Suite"        /* 1: TextFrameSuite */
#define kTextRangeSuite "ATE TextRange Suite"        /* 1: TextRangeSuite */
#define kUndoSuite "AI Undo Suite"                   /* 4: UndoSuite */
#define kContextSuite "AI Context Suite"             /* 4: ContextSuite */
#define kPreferenceSuite "AI Preference Suite"       /* 4: PreferenceSuite */
#define kBlendStyleSuite "AI Blend Style Suite"      /* 3: BlendStyleSuite */
#define kUnicodeStringSuite "AI Unicode String Suite" /* 6: UnicodeStringSuite */
#define kFilePathSuite "AI File Path Suite"          /* 2: FilePathSuite */
#define kFilterSuite "AI Filter Suite"               /* 2: FilterSuite */
#define kMenuSuite "AI Menu Suite"                   /* 7, 8, 9: MenuSuite */
#define kNotifierSuite "AI Notifier Suite"           /* 2: NotifierSuite */
#define kLiveEffectSuite "AI Live Effect Suite"      /* 4: LiveEffectSuite */
#define kFileFormatSuite "AI File Format Suite"      /* 10: FileFormatSuite */
#define kToolSuite "AI Tool Suite"                   /* 10: ToolSuite */
#define kPluginSuite "AI Plugin Suite"               /* 3: PluginSuite */
#define kADMBasicSuite "ADM Basic Suite"             /* 2, 10: ADMBasicSuite */
#define kADMDialogSuite "ADM Dialog Suite"           /* 10: ADMDialogSuite */
#define kADMItemSuite "ADM Item Suite"               /* 7: ADMItemSuite */
#define kADMListSuite "ADM List Suite"               /* 1: ADMListSuite */
#define kADMEntrySuite "ADM Entry Suite"             /* 2: ADMEntrySuite */
#define kADMNotifierSuite "ADM Notifier Suite"       /* 2: ADMNotifierSuite */
#define kADMIconSuite "ADM Icon Suite"               /* 1, 2: ADMIconSuite */
#define kADMTrackerSuite "ADM Tracker Suite"         /* 2: ADMTrackerSuite */
#define kADMDialogGroupSuite "ADM Dialog Group Suite" /* 1: ADMDialogGroupSuite */
/* Acquired with the tables but never called: empty tables. */
#define kRealMathSuite "AI Real Math Suite"          /* 1 */
#define kFixedMathSuite "AI Fixed Math Suite"        /* 2 */
#define kRandomSuite "AI Random Suite"               /* 3 */
#define kGroupSuite "AI Group Suite"                 /* 3 */
#define kFontSuite "AI Font Suite"                   /* 3 */
#define kSymbolSuite "AI Symbol Suite"               /* 4 */
#define kMaskSuite "AI Mask Suite"                   /* 3 */
#define kASLibSuite "AS Lib Suite"                   /* 2 */
/* The text engine's other suites ("ATE ... Suite" 1) are empty tables too. */

typedef struct EmptySuite {
    int32_t reserved;
} EmptySuite;

#ifdef __cplusplus
}
#endif
#endif
