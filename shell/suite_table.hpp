// Suite tables: which suites a module acquires around every host call, in
// which order, and into which suite pointer variable.
//
// A row names a suite, its version and the variable that receives the
// suite pointer. A suite may appear in two rows: with the same variable
// (it is then acquired twice into it, and released twice) or with two
// variables (each row fills its own). A row without a variable is skipped.
//
// The standard tables below are the ones the modules pick; their rows,
// duplicates included, are part of what the host sees and must stay as
// they are.
#ifndef CARTO_SHELL_SUITE_TABLE_HPP
#define CARTO_SHELL_SUITE_TABLE_HPP

#include <shell/suites.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace shell {

struct SuiteTableEntry {
    const char* name;
    int32_t version;
    // Address of the suite pointer variable (a `const XSuite*`), or null.
    void* location;
};

// A row, typed on the variable so that a table cannot name a variable that
// is not a suite pointer.
template <class Suite>
constexpr SuiteTableEntry SuiteRow(const char* name, int32_t version, const Suite** location) {
    return SuiteTableEntry{name, version, location};
}

// The text engine's 74 suites, each version 1, in table order.
inline constexpr std::array<const char*, kTextEngineSuiteCount> kTextEngineSuiteNames = {
    "ATE ApplicationPaint Suite",
    "ATE CompFont Suite",
    "ATE CompFontClass Suite",
    "ATE CompFontClassSet Suite",
    "ATE CompFontComponent Suite",
    "ATE CompFontSet Suite",
    "ATE GlyphRun Suite",
    "ATE GlyphRunsIterator Suite",
    "ATE MojiKumi Suite",
    "ATE MojiKumiSet Suite",
    "ATE TextFrame Suite",
    "ATE TextFramesIterator Suite",
    "ATE TextLine Suite",
    "ATE TextLinesIterator Suite",
    "ATE TextResources Suite",
    "ATE ApplicationTextResources Suite",
    "ATE DocumentTextResources Suite",
    "ATE ArrayApplicationPaintRef Suite",
    "ATE ArrayReal Suite",
    "ATE ArrayBool Suite",
    "ATE ArrayInteger Suite",
    "ATE ArrayLineCapType Suite",
    "ATE ArrayFigureStyle Suite",
    "ATE ArrayLineJoinType Suite",
    "ATE ArrayWariChuJustification Suite",
    "ATE ArrayStyleRunAlignment Suite",
    "ATE ArrayAutoKernType Suite",
    "ATE ArrayBaselineDirection Suite",
    "ATE ArrayLanguage Suite",
    "ATE ArrayFontCapsOption Suite",
    "ATE ArrayFontBaselineOption Suite",
    "ATE ArrayParagraphJustification Suite",
    "ATE ArrayArrayReal Suite",
    "ATE ArrayBurasagariType Suite",
    "ATE ArrayPreferredKinsokuOrder Suite",
    "ATE ArrayKinsokuRef Suite",
    "ATE ArrayMojiKumiRef Suite",
    "ATE ArrayMojiKumiSetRef Suite",
    "ATE ArrayTabStopsRef Suite",
    "ATE ArrayLeadingType Suite",
    "ATE ArrayFontRef Suite",
    "ATE ArrayGlyphID Suite",
    "ATE ArrayRealPoint Suite",
    "ATE ArrayRealMatrix Suite",
    "ATE CharFeatures Suite",
    "ATE CharInspector Suite",
    "ATE CharStyle Suite",
    "ATE CharStyles Suite",
    "ATE CharStylesIterator Suite",
    "ATE Find Suite",
    "ATE Font Suite",
    "ATE Glyph Suite",
    "ATE Glyphs Suite",
    "ATE GlyphsIterator Suite",
    "ATE Kinsoku Suite",
    "ATE KinsokuSet Suite",
    "ATE ParaFeatures Suite",
    "ATE Paragraph Suite",
    "ATE ParagraphsIterator Suite",
    "ATE ParaInspector Suite",
    "ATE ParaStyle Suite",
    "ATE ParaStyles Suite",
    "ATE ParaStylesIterator Suite",
    "ATE Spell Suite",
    "ATE Stories Suite",
    "ATE Story Suite",
    "ATE TabStop Suite",
    "ATE TabStops Suite",
    "ATE TabStopsIterator Suite",
    "ATE TextRange Suite",
    "ATE TextRanges Suite",
    "ATE TextRangesIterator Suite",
    "ATE TextRunsIterator Suite",
    "ATE WordsIterator Suite",
};

namespace detail {

constexpr bool SameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr std::array<SuiteTableEntry, kTextEngineSuiteCount> TextEngineRows() {
    std::array<SuiteTableEntry, kTextEngineSuiteCount> rows{};
    for (std::size_t i = 0; i < kTextEngineSuiteCount; ++i) {
        const char* name = kTextEngineSuiteNames[i];
        rows[i] = SameText(name, kTextRangeSuite) ? SuiteRow(name, 1, &sTextRange)
                                                   : SuiteRow(name, 1, &sTextEngine[i]);
    }
    return rows;
}

template <std::size_t A, std::size_t B>
constexpr std::array<SuiteTableEntry, A + B> Join(const std::array<SuiteTableEntry, A>& a,
                                                  const std::array<SuiteTableEntry, B>& b) {
    std::array<SuiteTableEntry, A + B> rows{};
    for (std::size_t i = 0; i < A; ++i) rows[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) rows[A + i] = b[i];
    return rows;
}

// The first 30 rows of the area-calculation module's table.
inline constexpr std::array<SuiteTableEntry, 30> kWendrikHostRows = {{
    SuiteRow(kBlocksSuite, 2, &sBlocks),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kMdMemorySuite, 1, &sMdMemory),
    SuiteRow(kRealMathSuite, 1, &sRealMath),
    SuiteRow(kArtSuite, 13, &sArt),
    SuiteRow(kArtSetSuite, 6, &sArtSet),
    SuiteRow(kUserSuite, 6, &sUser),
    SuiteRow(kLayerSuite, 11, &sLayer),
    SuiteRow(kMatchingArtSuite, 5, &sMatchingArt),
    SuiteRow(kPathSuite, 7, &sPath),
    SuiteRow(kPathStyleSuite, 9, &sPathStyle),
    SuiteRow(kRandomSuite, 3, &sRandom),
    SuiteRow(kFileFormatSuite, 10, &sFileFormat),
    SuiteRow(kTextFrameSuite, 1, &sTextFrame),
    SuiteRow(kFontSuite, 3, &sFont),
    SuiteRow(kGroupSuite, 3, &sGroup),
    SuiteRow(kSwatchListSuite, 5, &sSwatchList),
    SuiteRow(kDocumentSuite, 10, &sDocument),
    SuiteRow(kDictionarySuite, 6, &sDictionary),
    SuiteRow(kUnicodeStringSuite, 6, &sUnicodeString),
    SuiteRow(kFilePathSuite, 2, &sFilePath),
    SuiteRow(kMenuSuite, 7, &sMenu),
    SuiteRow(kFilterSuite, 2, &sFilter),
    SuiteRow(kADMBasicSuite, 2, &sADMBasic),
    SuiteRow(kADMDialogSuite, 10, &sADMDialog),
    SuiteRow(kADMItemSuite, 7, &sADMItem),
    SuiteRow(kADMIconSuite, 1, &sADMIcon),
    SuiteRow(kADMListSuite, 1, &sADMList),
    SuiteRow(kADMNotifierSuite, 2, &sADMNotifier),
    SuiteRow(kADMEntrySuite, 2, &sADMEntry),
}};

// The same rows with a second "AI File Format Suite" row, into a variable
// of its own, between the menu and the filter rows.
constexpr std::array<SuiteTableEntry, 31> FileFormatModuleHostRows() {
    std::array<SuiteTableEntry, 31> rows{};
    std::size_t out = 0;
    for (const SuiteTableEntry& row : kWendrikHostRows) {
        if (SameText(row.name, kFilterSuite)) rows[out++] = SuiteRow(kFileFormatSuite, 10, &sFileFormat2);
        rows[out++] = row;
    }
    return rows;
}

}  // namespace detail

// The 26-row table of most filter modules (Solvane, Hadrum, Adaption,
// Holmbrak, Gundrel, Pellitor, Lomvard, Tessaly, Nivrel, Corvane, Ulmeric,
// Skarven, Yorrin, Ostrevel, Pimbrel, Quarvik, Dellmor).
inline constexpr std::array<SuiteTableEntry, 26> kStandardSuiteTable = {{
    SuiteRow(kBlocksSuite, 2, &sBlocks),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kMdMemorySuite, 1, &sMdMemory),
    SuiteRow(kRealMathSuite, 1, &sRealMath),
    SuiteRow(kArtSuite, 13, &sArt),
    SuiteRow(kArtSetSuite, 6, &sArtSet),
    SuiteRow(kUserSuite, 6, &sUser),
    SuiteRow(kLayerSuite, 11, &sLayer),
    SuiteRow(kMatchingArtSuite, 5, &sMatchingArt),
    SuiteRow(kPathSuite, 7, &sPath),
    SuiteRow(kPathStyleSuite, 9, &sPathStyle),
    SuiteRow(kRandomSuite, 3, &sRandom),
    SuiteRow(kDocumentSuite, 10, &sDocument),
    SuiteRow(kDictionarySuite, 6, &sDictionary),
    SuiteRow(kUnicodeStringSuite, 6, &sUnicodeString),
    SuiteRow(kMenuSuite, 7, &sMenu),
    SuiteRow(kFilterSuite, 2, &sFilter),
    SuiteRow(kLiveEffectSuite, 4, &sLiveEffect),
    SuiteRow(kDictionarySuite, 6, &sDictionary2),
    SuiteRow(kADMBasicSuite, 2, &sADMBasic),
    SuiteRow(kADMDialogSuite, 10, &sADMDialog),
    SuiteRow(kADMItemSuite, 7, &sADMItem),
    SuiteRow(kADMIconSuite, 1, &sADMIcon),
    SuiteRow(kADMListSuite, 1, &sADMList),
    SuiteRow(kADMNotifierSuite, 2, &sADMNotifier),
    SuiteRow(kADMEntrySuite, 2, &sADMEntry),
}};

// Wendrik's 104 rows: 30 host and dialog-manager rows, then the text engine.
inline constexpr std::array<SuiteTableEntry, 104> kWendrikSuiteTable =
    detail::Join(detail::kWendrikHostRows, detail::TextEngineRows());

// Quenlor's and Taviro's 105 rows.
inline constexpr std::array<SuiteTableEntry, 105> kQuenlorTaviroSuiteTable =
    detail::Join(detail::FileFormatModuleHostRows(), detail::TextEngineRows());

// Darkune's 31 rows.
inline constexpr std::array<SuiteTableEntry, 31> kDarkuneSuiteTable = {{
    SuiteRow(kBlocksSuite, 2, &sBlocks),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kMdMemorySuite, 1, &sMdMemory),
    SuiteRow(kFixedMathSuite, 2, &sFixedMath),
    SuiteRow(kArtSuite, 13, &sArt),
    SuiteRow(kUserSuite, 6, &sUser),
    SuiteRow(kContextSuite, 4, &sContext),
    SuiteRow(kPreferenceSuite, 4, &sPreference),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kUnicodeStringSuite, 6, &sUnicodeString),
    SuiteRow(kArtSetSuite, 6, &sArtSet),
    SuiteRow(kLayerSuite, 11, &sLayer),
    SuiteRow(kBlendStyleSuite, 3, &sBlendStyle),
    SuiteRow(kMatchingArtSuite, 5, &sMatchingArt),
    SuiteRow(kPathSuite, 7, &sPath),
    SuiteRow(kPathStyleSuite, 9, &sPathStyle),
    SuiteRow(kSymbolSuite, 4, &sSymbol),
    SuiteRow(kDocumentSuite, 10, &sDocument),
    SuiteRow(kDictionarySuite, 6, &sDictionary),
    SuiteRow(kMenuSuite, 8, &sMenu),
    SuiteRow(kNotifierSuite, 2, &sNotifier),
    SuiteRow(kADMBasicSuite, 2, &sADMBasic),
    SuiteRow(kADMDialogSuite, 10, &sADMDialog),
    SuiteRow(kADMItemSuite, 7, &sADMItem),
    SuiteRow(kADMIconSuite, 1, &sADMIcon),
    SuiteRow(kADMIconSuite, 2, &sADMIcon2),
    SuiteRow(kADMListSuite, 1, &sADMList),
    SuiteRow(kADMDialogGroupSuite, 1, &sADMDialogGroup),
    SuiteRow(kADMNotifierSuite, 2, &sADMNotifier),
    SuiteRow(kADMEntrySuite, 2, &sADMEntry),
    SuiteRow(kADMTrackerSuite, 2, &sADMTracker),
}};

// Obrenza's 32 rows: Darkune's with the mask suite after the art-set row
// and the layer row moved behind the blend-style row.
inline constexpr std::array<SuiteTableEntry, 32> kObrenzaSuiteTable = {{
    SuiteRow(kBlocksSuite, 2, &sBlocks),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kMdMemorySuite, 1, &sMdMemory),
    SuiteRow(kFixedMathSuite, 2, &sFixedMath),
    SuiteRow(kArtSuite, 13, &sArt),
    SuiteRow(kUserSuite, 6, &sUser),
    SuiteRow(kContextSuite, 4, &sContext),
    SuiteRow(kPreferenceSuite, 4, &sPreference),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kUnicodeStringSuite, 6, &sUnicodeString),
    SuiteRow(kArtSetSuite, 6, &sArtSet),
    SuiteRow(kMaskSuite, 3, &sMask),
    SuiteRow(kBlendStyleSuite, 3, &sBlendStyle),
    SuiteRow(kLayerSuite, 11, &sLayer),
    SuiteRow(kMatchingArtSuite, 5, &sMatchingArt),
    SuiteRow(kPathSuite, 7, &sPath),
    SuiteRow(kPathStyleSuite, 9, &sPathStyle),
    SuiteRow(kSymbolSuite, 4, &sSymbol),
    SuiteRow(kDocumentSuite, 10, &sDocument),
    SuiteRow(kDictionarySuite, 6, &sDictionary),
    SuiteRow(kMenuSuite, 8, &sMenu),
    SuiteRow(kNotifierSuite, 2, &sNotifier),
    SuiteRow(kADMBasicSuite, 2, &sADMBasic),
    SuiteRow(kADMDialogSuite, 10, &sADMDialog),
    SuiteRow(kADMItemSuite, 7, &sADMItem),
    SuiteRow(kADMIconSuite, 1, &sADMIcon),
    SuiteRow(kADMIconSuite, 2, &sADMIcon2),
    SuiteRow(kADMListSuite, 1, &sADMList),
    SuiteRow(kADMDialogGroupSuite, 1, &sADMDialogGroup),
    SuiteRow(kADMNotifierSuite, 2, &sADMNotifier),
    SuiteRow(kADMEntrySuite, 2, &sADMEntry),
    SuiteRow(kADMTrackerSuite, 2, &sADMTracker),
}};

// Selected's 27 rows: Darkune's without the layer, blend-style, document
// and dictionary rows.
inline constexpr std::array<SuiteTableEntry, 27> kSelectedSuiteTable = {{
    SuiteRow(kBlocksSuite, 2, &sBlocks),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kMdMemorySuite, 1, &sMdMemory),
    SuiteRow(kFixedMathSuite, 2, &sFixedMath),
    SuiteRow(kArtSuite, 13, &sArt),
    SuiteRow(kUserSuite, 6, &sUser),
    SuiteRow(kContextSuite, 4, &sContext),
    SuiteRow(kPreferenceSuite, 4, &sPreference),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kUnicodeStringSuite, 6, &sUnicodeString),
    SuiteRow(kArtSetSuite, 6, &sArtSet),
    SuiteRow(kMatchingArtSuite, 5, &sMatchingArt),
    SuiteRow(kPathSuite, 7, &sPath),
    SuiteRow(kPathStyleSuite, 9, &sPathStyle),
    SuiteRow(kSymbolSuite, 4, &sSymbol),
    SuiteRow(kMenuSuite, 8, &sMenu),
    SuiteRow(kNotifierSuite, 2, &sNotifier),
    SuiteRow(kADMBasicSuite, 2, &sADMBasic),
    SuiteRow(kADMDialogSuite, 10, &sADMDialog),
    SuiteRow(kADMItemSuite, 7, &sADMItem),
    SuiteRow(kADMIconSuite, 1, &sADMIcon),
    SuiteRow(kADMIconSuite, 2, &sADMIcon2),
    SuiteRow(kADMListSuite, 1, &sADMList),
    SuiteRow(kADMDialogGroupSuite, 1, &sADMDialogGroup),
    SuiteRow(kADMNotifierSuite, 2, &sADMNotifier),
    SuiteRow(kADMEntrySuite, 2, &sADMEntry),
    SuiteRow(kADMTrackerSuite, 2, &sADMTracker),
}};

// Fennick's 23 rows.
inline constexpr std::array<SuiteTableEntry, 23> kFennickSuiteTable = {{
    SuiteRow(kBlocksSuite, 2, &sBlocks),
    SuiteRow(kAccessSuite, 3, &sAccess),
    SuiteRow(kPluginSuite, 3, &sPlugin),
    SuiteRow(kMdMemorySuite, 1, &sMdMemory),
    SuiteRow(kRealMathSuite, 1, &sRealMath),
    SuiteRow(kArtSuite, 13, &sArt),
    SuiteRow(kArtSetSuite, 6, &sArtSet),
    SuiteRow(kUserSuite, 6, &sUser),
    SuiteRow(kPathSuite, 7, &sPath),
    SuiteRow(kPathStyleSuite, 9, &sPathStyle),
    SuiteRow(kUndoSuite, 4, &sUndo),
    SuiteRow(kLayerSuite, 11, &sLayer),
    SuiteRow(kMatchingArtSuite, 5, &sMatchingArt),
    SuiteRow(kDocumentSuite, 10, &sDocument),
    SuiteRow(kDictionarySuite, 6, &sDictionary),
    SuiteRow(kUnicodeStringSuite, 6, &sUnicodeString),
    SuiteRow(kMenuSuite, 8, &sMenu),
    SuiteRow(kToolSuite, 10, &sTool),
    SuiteRow(kADMBasicSuite, 2, &sADMBasic),
    SuiteRow(kADMDialogSuite, 10, &sADMDialog),
    SuiteRow(kADMItemSuite, 7, &sADMItem),
    SuiteRow(kADMIconSuite, 1, &sADMIcon),
    SuiteRow(kADMTrackerSuite, 2, &sADMTracker),
}};

}  // namespace shell

#endif
