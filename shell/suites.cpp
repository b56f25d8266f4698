#include <shell/suites.hpp>

const BasicServices* sBasic = nullptr;

const BlocksSuite* sBlocks = nullptr;
const AccessSuite* sAccess = nullptr;
const PluginSuite* sPlugin = nullptr;
const MdMemorySuite* sMdMemory = nullptr;

const ArtSuite* sArt = nullptr;
const ArtSetSuite* sArtSet = nullptr;
const MatchingArtSuite* sMatchingArt = nullptr;
const PathSuite* sPath = nullptr;
const PathStyleSuite* sPathStyle = nullptr;
const LayerSuite* sLayer = nullptr;
const DocumentSuite* sDocument = nullptr;
const DictionarySuite* sDictionary = nullptr;
const DictionarySuite* sDictionary2 = nullptr;
const UserSuite* sUser = nullptr;
const SwatchListSuite* sSwatchList = nullptr;
const TextFrameSuite* sTextFrame = nullptr;
const UndoSuite* sUndo = nullptr;
const ContextSuite* sContext = nullptr;
const PreferenceSuite* sPreference = nullptr;
const BlendStyleSuite* sBlendStyle = nullptr;
const UnicodeStringSuite* sUnicodeString = nullptr;
const FilePathSuite* sFilePath = nullptr;

const FilterSuite* sFilter = nullptr;
const MenuSuite* sMenu = nullptr;
const NotifierSuite* sNotifier = nullptr;
const LiveEffectSuite* sLiveEffect = nullptr;
const FileFormatSuite* sFileFormat = nullptr;
const FileFormatSuite* sFileFormat2 = nullptr;
const ToolSuite* sTool = nullptr;

const EmptySuite* sRealMath = nullptr;
const EmptySuite* sFixedMath = nullptr;
const EmptySuite* sRandom = nullptr;
const EmptySuite* sGroup = nullptr;
const EmptySuite* sFont = nullptr;
const EmptySuite* sSymbol = nullptr;
const EmptySuite* sMask = nullptr;

const ADMBasicSuite* sADMBasic = nullptr;
const ADMDialogSuite* sADMDialog = nullptr;
const ADMItemSuite* sADMItem = nullptr;
const ADMListSuite* sADMList = nullptr;
const ADMEntrySuite* sADMEntry = nullptr;
const ADMNotifierSuite* sADMNotifier = nullptr;
const ADMIconSuite* sADMIcon = nullptr;
const ADMIconSuite* sADMIcon2 = nullptr;
const ADMTrackerSuite* sADMTracker = nullptr;
const ADMDialogGroupSuite* sADMDialogGroup = nullptr;

const TextRangeSuite* sTextRange = nullptr;
const EmptySuite* sTextEngine[kTextEngineSuiteCount] = {};
