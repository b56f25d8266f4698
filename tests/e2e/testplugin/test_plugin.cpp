// The end-to-end test plug-in: a small module that uses only the contract
// (sdk/) and exercises what the host offers. It registers
//   - the filter "Move Selection" (category "Test Category"): a parameter
//     dialog with two millimetre fields, then moves the selected paths by
//     them and appends a message-log entry; nothing selected shows the error
//     box and answers '!sel'; it polls the cancel check once per path;
//   - the live effect "Move Selection" with the same dialog, parameters
//     "dx" and "dy" (points) in the effect's dictionary;
//   - the file format "Test Points" (.tpt, open/place/export): lines "x y"
//     make one path named "Test Points"; export writes the anchors of the
//     selected paths; "AI Check" takes only files that start with a number;
//   - the tool "Test Move": each drag event undoes the earlier ones and
//     moves the selected paths by the distance from the press;
//   - a floating palette created on "AI Application Started Notifier", with
//     its show/hide item under "Tool Palettes", whose button moves the
//     selection up; it holds an access reference and one suite acquisition
//     while it exists.
// Its shutdown notifier stores TestPlugin/ShutdownNotified = 1 + reloads in
// the host's preferences. With the boolean preference TestPlugin/FailStartup set, its start-up
// registers the filter and then fails with 'FAIL'.
// Its globals survive unload and reload through the message's globals slot.
#include <sdk/sdk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kPointsPerMm = 2.834647f;
constexpr const char* kDialogName = "TestPlugin Plug-in Dialog";
constexpr const char* kPaletteName = "TestPlugin Palette";
constexpr int32_t kFormatError = SDK_FOURCC('T', 'P', 'T', '?');

struct Globals {
    FilterHandle filter;
    LiveEffectHandle effect;
    FileFormatHandle format;
    ToolHandle tool;
    NotifierHandle startedNotifier;
    NotifierHandle shutdownNotifier;
    MenuItemHandle paletteItem;
    DialogRef palette;
    PluginAccessRef access;
    FloatPoint press;
    int32_t reloads;
};

struct Offset {
    float dx;
    float dy;
};

Globals* gGlobals = nullptr;
const BasicServices* gBasic = nullptr;
PluginRef gPlugin = nullptr;
int16_t gNesting = 0;

const ADMBasicSuite* sBasic;
const ADMDialogSuite* sDialog;
const ADMItemSuite* sItem;
const ADMNotifierSuite* sNotifier;
const FilterSuite* sFilter;
const MenuSuite* sMenu;
const NotifierSuite* sNotifierReg;
const LiveEffectSuite* sEffect;
const FileFormatSuite* sFormat;
const ToolSuite* sTool;
const AccessSuite* sAccess;
const MdMemorySuite* sMemory;
const MatchingArtSuite* sMatch;
const ArtSuite* sArt;
const PathSuite* sPath;
const DocumentSuite* sDocument;
const DictionarySuite* sDict;
const UserSuite* sUser;
const UndoSuite* sUndo;
const PreferenceSuite* sPrefs;

struct SuiteRow {
    const char* name;
    int32_t version;
    const void** slot;
};

const SuiteRow kSuites[] = {
    {kADMBasicSuite, 2, reinterpret_cast<const void**>(&sBasic)},
    {kADMDialogSuite, 10, reinterpret_cast<const void**>(&sDialog)},
    {kADMItemSuite, 7, reinterpret_cast<const void**>(&sItem)},
    {kADMNotifierSuite, 2, reinterpret_cast<const void**>(&sNotifier)},
    {kFilterSuite, 2, reinterpret_cast<const void**>(&sFilter)},
    {kMenuSuite, 8, reinterpret_cast<const void**>(&sMenu)},
    {kNotifierSuite, 2, reinterpret_cast<const void**>(&sNotifierReg)},
    {kLiveEffectSuite, 4, reinterpret_cast<const void**>(&sEffect)},
    {kFileFormatSuite, 10, reinterpret_cast<const void**>(&sFormat)},
    {kToolSuite, 10, reinterpret_cast<const void**>(&sTool)},
    {kAccessSuite, 3, reinterpret_cast<const void**>(&sAccess)},
    {kMdMemorySuite, 1, reinterpret_cast<const void**>(&sMemory)},
    {kMatchingArtSuite, 5, reinterpret_cast<const void**>(&sMatch)},
    {kArtSuite, 13, reinterpret_cast<const void**>(&sArt)},
    {kPathSuite, 7, reinterpret_cast<const void**>(&sPath)},
    {kDocumentSuite, 10, reinterpret_cast<const void**>(&sDocument)},
    {kDictionarySuite, 6, reinterpret_cast<const void**>(&sDict)},
    {kUserSuite, 6, reinterpret_cast<const void**>(&sUser)},
    {kUndoSuite, 4, reinterpret_cast<const void**>(&sUndo)},
    {kPreferenceSuite, 4, reinterpret_cast<const void**>(&sPrefs)},
};

// Nested acquisitions only count: the first acquires, the last releases.
ErrorCode AcquireSuites() {
    ErrorCode err = kNoErr;
    if (gNesting == 0)
        for (const SuiteRow& row : kSuites)
            if ((err = gBasic->AcquireSuite(row.name, row.version, row.slot)) != kNoErr) break;
    ++gNesting;
    return err;
}

void ReleaseSuites() {
    if (gNesting == 1)
        for (const SuiteRow& row : kSuites)
            if (*row.slot) {
                gBasic->ReleaseSuite(row.name, row.version);
                *row.slot = nullptr;
            }
    --gNesting;
}

// ---- shared pieces ----------------------------------------------------------

void ShowError(const char* message, const char* code) {
    struct Texts {
        const char* message;
        const char* code;
    } texts{message, code};
    sDialog->Modal(
        gPlugin, "Error Dialog", 16051, kDialogModal,
        [](DialogRef d) -> ErrorCode {
            auto* t = static_cast<Texts*>(sDialog->GetUserData(d));
            sItem->SetText(sDialog->GetItem(d, 2), t->message);
            sItem->SetText(sDialog->GetItem(d, 3), t->code);
            return kNoErr;
        },
        &texts, 0);
}

void AppendLog(const char* title, const std::vector<std::string>& lines) {
    DictionaryRef dict = nullptr;
    if (sDocument->GetDocumentDictionary(&dict) != kNoErr) return;
    DictKey last = sDict->Key("ActuellMessages");
    int32_t n = -1;
    if (sDict->IsKnown(dict, last)) sDict->GetIntegerEntry(dict, last, &n);
    ++n;
    char key[40];
    char text[101];
    std::snprintf(key, sizeof key, "PlugInMessage0%d", static_cast<int>(n));
    sDict->SetStringEntry(dict, sDict->Key(key), title);
    std::snprintf(key, sizeof key, "PlugInMessageN%d", static_cast<int>(n));
    std::snprintf(text, sizeof text, "%d", static_cast<int>(lines.size()));
    sDict->SetStringEntry(dict, sDict->Key(key), text);
    for (size_t k = 0; k < lines.size(); ++k) {
        std::snprintf(key, sizeof key, "PlugInMessage%d%d", static_cast<int>(k + 1), static_cast<int>(n));
        sDict->SetStringEntry(dict, sDict->Key(key), lines[k].c_str());
    }
    sDict->SetIntegerEntry(dict, last, n);
    sDict->Release(dict);
}

ErrorCode MovePath(ArtHandle path, float dx, float dy) {
    int16_t count = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &count)) return err;
    std::vector<PathSegment> segments(static_cast<size_t>(count));
    if (ErrorCode err = sPath->GetPathSegments(path, 0, count, segments.data())) return err;
    for (PathSegment& s : segments)
        for (FloatPoint* p : {&s.anchor, &s.in, &s.out}) {
            p->x += dx;
            p->y += dy;
        }
    return sPath->SetPathSegments(path, 0, count, segments.data());
}

// Moves the selected paths; the count of moved paths, or -1 when the user cancelled.
int32_t MoveSelection(float dx, float dy, bool pollCancel) {
    ArtMatchSpec spec{kPathArt, 0, kArtSelected, kArtSelected};
    MemHandle matches = nullptr;
    int32_t count = 0;
    if (sMatch->GetMatchingArt(&spec, 1, &matches, &count) != kNoErr) return 0;
    void* p = nullptr;
    sMemory->GetPointer(matches, &p);
    std::vector<ArtHandle> paths(static_cast<ArtHandle*>(p), static_cast<ArtHandle*>(p) + count);
    sMemory->DisposeHandle(matches);
    int32_t moved = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (pollCancel) {
            sUser->UpdateProgress(static_cast<int32_t>(i), count);
            if (sUser->Cancel()) return -1;
        }
        if (MovePath(paths[i], dx, dy) == kNoErr) ++moved;
    }
    if (pollCancel) sUser->CloseProgress();
    return moved;
}

// The parameter dialog on an Offset record; true after OK.
bool RunOffsetDialog(Offset& offset) {
    const Offset before = offset;
    const int32_t item = sDialog->Modal(
        gPlugin, kDialogName, 16100, kDialogModal,
        [](DialogRef d) -> ErrorCode {
            auto* o = static_cast<Offset*>(sDialog->GetUserData(d));
            for (auto [id, value] : {std::pair{4, o->dx}, std::pair{6, o->dy}}) {
                ItemRef field = sDialog->GetItem(d, id);
                sItem->SetUnits(field, kUnitsMillimetres);
                sItem->SetFloatValue(field, value);
            }
            sItem->SetNotifyProc(sDialog->GetItem(d, kDialogOK), [](ItemRef ok, NotifierRef n) {
                sItem->DefaultNotify(ok, n);
                DialogRef dialog = sItem->GetDialog(ok);
                auto* rec = static_cast<Offset*>(sDialog->GetUserData(dialog));
                rec->dx = sItem->GetFloatValue(sDialog->GetItem(dialog, 4));
                rec->dy = sItem->GetFloatValue(sDialog->GetItem(dialog, 6));
            });
            return kNoErr;
        },
        &offset, 0);
    if (item == kDialogOK) return true;
    offset = before;
    return false;
}

// ---- filter -----------------------------------------------------------------

ErrorCode FilterGetParameters(FilterMessage* m) {
    if (!m->parameters) {
        if (ErrorCode err = sMemory->NewHandle(sizeof(Offset), &m->parameters)) return err;
        void* p = nullptr;
        sMemory->GetPointer(m->parameters, &p);
        *static_cast<Offset*>(p) = Offset{kPointsPerMm, 0.0f};
    }
    void* p = nullptr;
    if (ErrorCode err = sMemory->GetPointer(m->parameters, &p)) return err;
    return RunOffsetDialog(*static_cast<Offset*>(p)) ? kNoErr : kCancelled;
}

ErrorCode FilterGo(FilterMessage* m) {
    void* p = nullptr;
    if (!m->parameters || sMemory->GetPointer(m->parameters, &p) != kNoErr) return kBadParameter;
    const Offset offset = *static_cast<Offset*>(p);
    const int32_t moved = MoveSelection(offset.dx, offset.dy, true);
    if (moved < 0) return kCancelled;
    if (moved == 0) {
        ShowError("Es ist kein Pfad selektiert.", "!sel");
        return kSelectionInvalid;
    }
    char line1[101];
    char line2[101];
    std::snprintf(line1, sizeof line1, "Verschobene Pfade: %d", static_cast<int>(moved));
    std::snprintf(line2, sizeof line2, "Neu geladen: %d", static_cast<int>(gGlobals->reloads));
    AppendLog("TestPlugin", {line1, line2});
    return kNoErr;
}

// ---- live effect --------------------------------------------------------------

Offset ReadOffset(DictionaryRef dict) {
    Offset o{kPointsPerMm, 0.0f};
    sDict->GetRealEntry(dict, sDict->Key("dx"), &o.dx);
    sDict->GetRealEntry(dict, sDict->Key("dy"), &o.dy);
    return o;
}

ErrorCode EffectEdit(LiveEffectEditMessage* m) {
    Offset o = ReadOffset(m->parameters);
    if (!RunOffsetDialog(o)) return kCancelled;
    sDict->SetRealEntry(m->parameters, sDict->Key("dx"), o.dx);
    sDict->SetRealEntry(m->parameters, sDict->Key("dy"), o.dy);
    return sEffect->UpdateParameters(m->context);
}

void MoveArt(ArtHandle art, float dx, float dy) {
    int16_t type = 0;
    sArt->GetArtType(art, &type);
    if (type == kPathArt) {
        MovePath(art, dx, dy);
        return;
    }
    ArtHandle child = nullptr;
    for (sArt->GetArtFirstChild(art, &child); child; sArt->GetArtSibling(child, &child)) MoveArt(child, dx, dy);
}

ErrorCode EffectGo(LiveEffectGoMessage* m) {
    if (!sDict->IsKnown(m->parameters, sDict->Key("dx"))) return kNoErr;
    const Offset o = ReadOffset(m->parameters);
    MoveArt(m->art, o.dx, o.dy);
    return kNoErr;
}

// ---- file format --------------------------------------------------------------

// Takes only files that start with a number.
ErrorCode FormatCheck(FileFormatMessage* m) {
    FILE* f = std::fopen(m->filePath, "r");
    if (!f) return kFormatError;
    float x = 0;
    const bool number = std::fscanf(f, "%f", &x) == 1;
    std::fclose(f);
    return number ? kNoErr : kFormatError;
}

ErrorCode FormatGo(FileFormatMessage* m) {
    if (m->option == kFileFormatExport) {
        FILE* f = std::fopen(m->filePath, "w");
        if (!f) return kFormatError;
        ArtMatchSpec spec{kPathArt, 0, kArtSelected, kArtSelected};
        MemHandle matches = nullptr;
        int32_t count = 0;
        if (sMatch->GetMatchingArt(&spec, 1, &matches, &count) == kNoErr) {
            void* p = nullptr;
            sMemory->GetPointer(matches, &p);
            for (int32_t i = 0; i < count; ++i) {
                ArtHandle path = static_cast<ArtHandle*>(p)[i];
                int16_t n = 0;
                sPath->GetPathSegmentCount(path, &n);
                std::vector<PathSegment> segments(static_cast<size_t>(n));
                sPath->GetPathSegments(path, 0, n, segments.data());
                for (const PathSegment& s : segments) std::fprintf(f, "%g %g\n", s.anchor.x, s.anchor.y);
            }
            sMemory->DisposeHandle(matches);
        }
        return std::fclose(f) == 0 ? kNoErr : kFormatError;
    }
    FILE* f = std::fopen(m->filePath, "r");
    if (!f) return kFormatError;
    std::vector<PathSegment> segments;
    float x = 0;
    float y = 0;
    while (segments.size() < 1000 && std::fscanf(f, "%f %f", &x, &y) == 2)
        segments.push_back(PathSegment{{x, y}, {x, y}, {x, y}, 1});
    std::fclose(f);
    if (segments.empty()) return kFormatError;
    ArtHandle path = nullptr;
    if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path)) return err;
    sPath->SetPathSegmentCount(path, static_cast<int16_t>(segments.size()));
    sPath->SetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data());
    sArt->SetArtName(path, "Test Points");
    return kNoErr;
}

// ---- tool ---------------------------------------------------------------------

ErrorCode ToolDrag(ToolMessage* m) {
    sUndo->UndoChanges();
    const float dx = m->cursor.x - gGlobals->press.x;
    const float dy = m->cursor.y - gGlobals->press.y;
    MoveSelection(dx, dy, false);
    char line[101];
    std::snprintf(line, sizeof line, "Versatz: %.1f %.1f", dx, dy);
    AppendLog("Test Move", {line});
    return kNoErr;
}

// ---- palette ------------------------------------------------------------------

ErrorCode InitPalette(DialogRef dialog) {
    sAccess->AcquirePlugin(gPlugin, &gGlobals->access);
    AcquireSuites();  // held until the palette is destroyed
    sDialog->SetDestroyProc(dialog, [](DialogRef) {
        gGlobals->palette = nullptr;
        sAccess->ReleasePlugin(gGlobals->access);
        gGlobals->access = nullptr;
        ReleaseSuites();
    });
    ItemRef step = sDialog->GetItem(dialog, 4);
    sItem->SetUnits(step, kUnitsMillimetres);
    sItem->SetFloatValue(step, kPointsPerMm);
    sItem->SetNotifyProc(sDialog->GetItem(dialog, 3), [](ItemRef button, NotifierRef n) {
        if (!sNotifier->IsNotifierType(n, kNotifierUserChanged)) return;
        const float dy = sItem->GetFloatValue(sDialog->GetItem(sItem->GetDialog(button), 4));
        char line[101];
        std::snprintf(line, sizeof line, "Nach oben: %d", static_cast<int>(MoveSelection(0.0f, dy, false)));
        AppendLog("Test Palette", {line});
    });
    return kNoErr;
}

// ---- the frame ------------------------------------------------------------------

ErrorCode Startup(HostMessage* m) {
    if (ErrorCode err = gBasic->AllocateBlock(sizeof(Globals), reinterpret_cast<void**>(&gGlobals))) return err;
    std::memset(gGlobals, 0, sizeof(Globals));
    char category[65] = "";
    char title[65] = "";
    sBasic->GetIndexString(gPlugin, 16000, 1, category, sizeof category);
    sBasic->GetIndexString(gPlugin, 16000, 2, title, sizeof title);
    unsigned char pCategory[66];
    unsigned char pTitle[66];
    pCategory[0] = static_cast<unsigned char>(std::strlen(category));
    std::memcpy(pCategory + 1, category, pCategory[0]);
    pTitle[0] = static_cast<unsigned char>(std::strlen(title));
    std::memcpy(pTitle + 1, title, pTitle[0]);
    FilterMenuData menu{pCategory, pTitle};
    if (ErrorCode err = sFilter->AddFilter(m->plugin, "TestPlugin Filter", &menu, 0, &gGlobals->filter)) return err;

    // A test asks for a failing start-up through the host's preferences.
    int32_t fail = 0;
    if (sPrefs->GetBooleanPreference("TestPlugin", "FailStartup", &fail) == kNoErr && fail) {
        gBasic->FreeBlock(gGlobals);
        gGlobals = nullptr;
        return SDK_FOURCC('F', 'A', 'I', 'L');
    }

    LiveEffectData effect{m->plugin, title, title, 1, 0, kEffectInputGroup | kEffectInputPath | kEffectInputCompound,
                          kPostEffect};
    if (ErrorCode err = sEffect->AddLiveEffect(&effect, &gGlobals->effect)) return err;
    LiveEffectMenuData effectMenu{category, title, 0};
    MenuItemHandle effectItem = nullptr;
    if (ErrorCode err = sEffect->AddLiveEffectMenuItem(gGlobals->effect, title, &effectMenu, &effectItem, nullptr))
        return err;

    const unsigned char formatTitle[] = "\x0bTest Points";
    FileFormatData format{0, formatTitle, 0, "tpt"};
    if (ErrorCode err = sFormat->AddFileFormat(m->plugin, "Test Points", &format,
                                               kFileFormatOpen | kFileFormatExport | kFileFormatPlace,
                                               &gGlobals->format))
        return err;

    ToolData tool{"Test Move", "Moves the selection", 0, nullptr, nullptr};
    if (ErrorCode err = sTool->AddTool(m->plugin, "Test Move", &tool, 0, &gGlobals->tool)) return err;

    if (ErrorCode err = sMenu->AddMenuItem(m->plugin, kPaletteName, kHostMenuGroupToolPalettes, kPaletteName,
                                           kMenuItemWantsUpdate, &gGlobals->paletteItem))
        return err;
    if (ErrorCode err = sNotifierReg->AddNotifier(m->plugin, "TestPlugin Started", kNotifierApplicationStarted,
                                                  &gGlobals->startedNotifier))
        return err;
    return sNotifierReg->AddNotifier(m->plugin, "TestPlugin Shutdown", kNotifierApplicationShutdown,
                                     &gGlobals->shutdownNotifier);
}

ErrorCode Shutdown(HostMessage* m) {
    if (!gGlobals) return kNoErr;
    if (gGlobals->palette) sDialog->Destroy(gGlobals->palette);
    gBasic->FreeBlock(gGlobals);
    gGlobals = nullptr;
    m->globals = nullptr;
    return kNoErr;
}

ErrorCode Dispatch(const char* caller, const char* selector, void* message) {
    auto is = [](const char* a, const char* b) { return gBasic->IsEqual(a, b) != 0; };
    auto* head = static_cast<HostMessage*>(message);
    if (is(caller, kCallerInterface)) {
        if (is(selector, kSelectorStartup)) return Startup(head);
        if (is(selector, kSelectorShutdown)) return Shutdown(head);
        return kNoErr;
    }
    if (is(caller, kCallerFilter)) {
        auto* m = static_cast<FilterMessage*>(message);
        if (m->filter != gGlobals->filter) return kNoErr;
        if (is(selector, kSelectorGetParameters)) return FilterGetParameters(m);
        if (is(selector, kSelectorGo)) return FilterGo(m);
    }
    if (is(caller, kCallerLiveEffect)) {
        if (is(selector, kSelectorEditEffectParameters))
            return EffectEdit(static_cast<LiveEffectEditMessage*>(message));
        if (is(selector, kSelectorGoLiveEffect)) return EffectGo(static_cast<LiveEffectGoMessage*>(message));
    }
    if (is(caller, kCallerFileFormat) && is(selector, kSelectorCheck))
        return FormatCheck(static_cast<FileFormatMessage*>(message));
    if (is(caller, kCallerFileFormat) && is(selector, kSelectorGo))
        return FormatGo(static_cast<FileFormatMessage*>(message));
    if (is(caller, kCallerTool)) {
        auto* m = static_cast<ToolMessage*>(message);
        if (is(selector, kSelectorMouseDown)) gGlobals->press = m->cursor;
        if (is(selector, kSelectorMouseDrag)) return ToolDrag(m);
    }
    if (is(caller, kCallerNotifier) && is(selector, kSelectorNotify)) {
        auto* m = static_cast<NotifierMessage*>(message);
        if (m->notifier == gGlobals->startedNotifier && !gGlobals->palette)
            gGlobals->palette =
                sDialog->Create(gPlugin, kPaletteName, 16200, kDialogFloating, InitPalette, nullptr, 0);
        // Leaves a trace that outlives the module: the number of reloads it went through.
        if (m->notifier == gGlobals->shutdownNotifier)
            sPrefs->PutIntegerPreference("TestPlugin", "ShutdownNotified", 1 + gGlobals->reloads);
    }
    if (is(caller, kCallerMenu)) {
        auto* m = static_cast<MenuMessage*>(message);
        if (m->menuItem != gGlobals->paletteItem || !gGlobals->palette) return kNoErr;
        const bool visible = sDialog->IsVisible(gGlobals->palette) != 0;
        if (is(selector, kSelectorGo)) sDialog->Show(gGlobals->palette, !visible);
        if (is(selector, kSelectorUpdate))
            sMenu->SetItemText(m->menuItem, visible ? "Hide TestPlugin Palette" : "Show TestPlugin Palette");
    }
    return kNoErr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller, const char* selector,
                                                                       void* message) {
    auto* head = static_cast<HostMessage*>(message);
    gBasic = head->basic;
    gPlugin = head->plugin;
    if (gBasic->IsEqual(caller, kCallerAccess)) {
        if (gBasic->IsEqual(selector, kSelectorUnload)) head->globals = gGlobals;
        if (gBasic->IsEqual(selector, kSelectorReload)) {
            gGlobals = static_cast<Globals*>(head->globals);
            gNesting = 0;
            if (gGlobals) ++gGlobals->reloads;
        }
        return kNoErr;
    }
    ErrorCode result = AcquireSuites();
    if (result == kNoErr) result = Dispatch(caller, selector, message);
    ReleaseSuites();
    return result;
}
