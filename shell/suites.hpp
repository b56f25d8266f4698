// The module-level suite pointer variables.
//
// Every part of a module (shell, art helpers, message log, the
// module's own operation) calls the host through these variables. The
// shell's suite table fills them on the first acquisition of a host call
// and clears them on the last release, so each one is non-null exactly
// while the module holds that suite. They live in their own small library
// (carto_suites) so that the shell, the art helpers and the message-log
// libraries can all use them without depending on each other; every module
// shared object links its own copy, so the variables are per module.
//
// The suites that the tables acquire but no module calls are empty tables
// (EmptySuite); the text engine's suites other than the text range suite
// share one array of such variables.
#ifndef CARTO_SHELL_SUITES_HPP
#define CARTO_SHELL_SUITES_HPP

#include <sdk/sdk.h>

#include <cstddef>

// The basic-services table of the current host call (set by PluginMain).
extern const BasicServices* sBasic;

// Sweet Pea and memory
extern const BlocksSuite* sBlocks;
extern const AccessSuite* sAccess;
extern const PluginSuite* sPlugin;
extern const MdMemorySuite* sMdMemory;

// Art and document
extern const ArtSuite* sArt;
extern const ArtSetSuite* sArtSet;
extern const MatchingArtSuite* sMatchingArt;
extern const PathSuite* sPath;
extern const PathStyleSuite* sPathStyle;
extern const LayerSuite* sLayer;
extern const DocumentSuite* sDocument;
extern const DictionarySuite* sDictionary;
extern const DictionarySuite* sDictionary2;  // second row of the standard table
extern const UserSuite* sUser;
extern const SwatchListSuite* sSwatchList;
extern const TextFrameSuite* sTextFrame;
extern const UndoSuite* sUndo;
extern const ContextSuite* sContext;
extern const PreferenceSuite* sPreference;
extern const BlendStyleSuite* sBlendStyle;
extern const UnicodeStringSuite* sUnicodeString;
extern const FilePathSuite* sFilePath;

// Registration
extern const FilterSuite* sFilter;
extern const MenuSuite* sMenu;
extern const NotifierSuite* sNotifier;
extern const LiveEffectSuite* sLiveEffect;
extern const FileFormatSuite* sFileFormat;
extern const FileFormatSuite* sFileFormat2;  // second row of the file-format modules' table; never read
extern const ToolSuite* sTool;

// Acquired with the tables, never called
extern const EmptySuite* sRealMath;
extern const EmptySuite* sFixedMath;
extern const EmptySuite* sRandom;
extern const EmptySuite* sGroup;
extern const EmptySuite* sFont;
extern const EmptySuite* sSymbol;
extern const EmptySuite* sMask;

// Dialog manager
extern const ADMBasicSuite* sADMBasic;
extern const ADMDialogSuite* sADMDialog;
extern const ADMItemSuite* sADMItem;
extern const ADMListSuite* sADMList;
extern const ADMEntrySuite* sADMEntry;
extern const ADMNotifierSuite* sADMNotifier;
extern const ADMIconSuite* sADMIcon;
extern const ADMIconSuite* sADMIcon2;  // "ADM Icon Suite" 2, a second variable
extern const ADMTrackerSuite* sADMTracker;
extern const ADMDialogGroupSuite* sADMDialogGroup;

// Text engine
inline constexpr std::size_t kTextEngineSuiteCount = 74;
extern const TextRangeSuite* sTextRange;
// One variable per text-engine row; the row of the text range suite uses
// sTextRange instead of its slot here.
extern const EmptySuite* sTextEngine[kTextEngineSuiteCount];

#endif
