// The diagram filter's parameter request: the main dialog, the checks of the
// data and the sub-dialog of the chosen type, and the keys recorded after a
// run that passed.
#include "diagram_dialog.hpp"
#include "quenlor.hpp"

#include <shell/filters.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace quenlor {

namespace {

constexpr double kMm = kPointsPerMillimetre;

// ---- the main dialog's items --------------------------------------------------

constexpr int32_t kImportButton = 51;
constexpr int32_t kDefaultButton = 54;
constexpr int32_t kFitButton = 55;
constexpr int32_t kTypePopup = 12;
constexpr int32_t kColourPopup = 14;
constexpr int32_t kThresholdsAsValuesBox = 13;
constexpr int32_t kLabelsBox = 1059;
constexpr int32_t kScaleItem = 1003;
constexpr int32_t kUnitsItem = 64;
constexpr int32_t kXOffsetItem = 5;
constexpr int32_t kYOffsetItem = 6;
constexpr int32_t kTypeMenu = 800;
constexpr int32_t kColourMenu = 801;
constexpr std::size_t kSwatchNameSize = 101;  // at most 100 characters

// A numeric item of the main dialog and its field. Limits in the units the
// field shows (millimetres for millimetre items).
struct MainItem {
    int32_t id;
    const char* key;
    int32_t units;
    int32_t precision;
    double min;
    double max;
};

const MainItem kMainItems[] = {
    {kScaleItem, "VRO_Kartenmassstab", kUnitsNone, 2, 0.000001, 100000000},
    {kUnitsItem, "VRO_Einheiten", kUnitsNone, 1, 1, 1000000},
    {kXOffsetItem, "VRO_XOffset", kUnitsMillimetres, 3, -1000000, 1000000},
    {kYOffsetItem, "VRO_YOffset", kUnitsMillimetres, 3, -1000000, 1000000},
    {7, "VRO_Factor", kUnitsNone, 7, 0.000001, 100000000},
    {8, "VRO_Wurzel", kUnitsNone, 2, 1, 10},
    {11, "VRO_KonturMax", kUnitsMillimetres, 3, 0.001, 10},
    {9, "VRO_KonturMin", kUnitsMillimetres, 3, 0.001, 10},
    {10, "VRO_Unterteilung", kUnitsMillimetres, 3, 0.001, 10},
    {1004, "VRO_Rotation", kUnitsDegrees, 2, -360, 360},
};

// The keys that "importieren" reads, in this order: the type, the numeric
// items' keys, the two check boxes and the colour.
constexpr std::size_t kImportedItemKeys = std::size(kMainItems);
const std::array<const char*, kImportedItemKeys + 4> kMainImports = [] {
    std::array<const char*, kImportedItemKeys + 4> keys{};
    keys[0] = "VRO_Diagrammtyp";
    for (std::size_t i = 0; i < kImportedItemKeys; ++i) keys[i + 1] = kMainItems[i].key;
    keys[kImportedItemKeys + 1] = "VRO_SchwellwerteDim";
    keys[kImportedItemKeys + 2] = "VRO_Text";
    keys[kImportedItemKeys + 3] = "VRO_Color";
    return keys;
}();

// What the item holds for a value of the field.
float HeldValue(const MainItem& item, double value) {
    return item.units == kUnitsMillimetres ? LengthToItem(value) : static_cast<float>(value);
}

DiagramParameters* RecordOf(DialogRef dialog) {
    return shell::DialogBlock<DiagramParameters>(dialog);
}

DialogRef DialogOf(ItemRef item) {
    return (item != nullptr && sADMItem != nullptr) ? sADMItem->GetDialog(item) : nullptr;
}

void SetMainItem(DialogRef dialog, const MainItem& binding, double value) {
    ItemRef item = shell::DialogItem(dialog, binding.id);
    if (item == nullptr || sADMItem == nullptr) return;
    const double scale = binding.units == kUnitsMillimetres ? kItemPointsPerMillimetre : 1.0;
    sADMItem->SetUnits(item, binding.units);
    sADMItem->SetPrecision(item, binding.precision);
    sADMItem->SetMinFloatValue(item, static_cast<float>(binding.min * scale));
    sADMItem->SetMaxFloatValue(item, static_cast<float>(binding.max * scale));
    shell::SetUpEditValue(dialog, binding.id, HeldValue(binding, value));
}

void SetBox(DialogRef dialog, int32_t id, bool on) {
    if (ItemRef item = shell::DialogItem(dialog, id); item != nullptr && sADMItem != nullptr)
        sADMItem->SetBooleanValue(item, on ? 1 : 0);
}

// Popup 14: the empty entry of menu 801 behind one entry per swatch from
// index 2 on (text the swatch's name, number its index); the entry numbered
// `number` selected.
void FillColourPopup(DialogRef dialog, int32_t number) {
    ItemRef popup = shell::DialogItem(dialog, kColourPopup);
    if (popup == nullptr || sADMItem == nullptr || sADMList == nullptr || sADMEntry == nullptr) return;
    sADMItem->SetNotifyProc(popup, shell::OnUserChanged);
    ListRef list = sADMItem->GetList(popup);
    if (list == nullptr) return;
    sADMList->SetMenuID(list, kColourMenu);
    SwatchListHandle swatches = nullptr;
    int32_t count = 0;
    if (sSwatchList != nullptr && sSwatchList->GetSwatchList(nullptr, &swatches) == kNoErr &&
        sSwatchList->CountSwatches(swatches, &count) == kNoErr) {
        for (int32_t s = 2; s < count; ++s) {
            char name[kSwatchNameSize] = {};
            if (SwatchHandle swatch = sSwatchList->GetNthSwatch(swatches, s))
                sSwatchList->GetSwatchName(swatch, name, static_cast<int32_t>(sizeof name));
            name[kSwatchNameSize - 1] = '\0';
            if (EntryRef entry = sADMList->InsertEntry(list, s - 2)) {
                sADMEntry->SetText(entry, name);
                sADMEntry->SetID(entry, s);
            }
        }
    }
    if (EntryRef chosen = sADMList->GetEntry(list, number)) sADMEntry->Select(chosen, 1);
}

// The record as a whole, read through the message's handle (grown with zeros
// when the host holds a smaller block); null when it cannot be had.
DiagramParameters* ParameterRecord(FilterMessage* message) {
    int32_t size = 0;
    if (sMdMemory->GetHandleSize(message->parameters, &size) != kNoErr) return nullptr;
    if (size < static_cast<int32_t>(sizeof(DiagramParameters)) &&
        sMdMemory->SetHandleSize(message->parameters, static_cast<int32_t>(sizeof(DiagramParameters))) != kNoErr)
        return nullptr;
    void* block = nullptr;
    if (sMdMemory->GetPointer(message->parameters, &block) != kNoErr) return nullptr;
    return static_cast<DiagramParameters*>(block);
}

// A new zero-filled parameter block in the message.
ErrorCode NewParameterHandle(FilterMessage* message) {
    if (ErrorCode err = sMdMemory->NewHandle(static_cast<int32_t>(sizeof(DiagramParameters)), &message->parameters))
        return err;
    if (message->parameters == nullptr) return kOutOfMemory;
    if (DiagramParameters* record = ParameterRecord(message)) std::memset(record, 0, sizeof *record);
    return kNoErr;
}

// The page size of the document setup, points.
FloatPoint PageSize() {
    FloatPoint size{0.0f, 0.0f};
    if (sDocument != nullptr) sDocument->GetDocumentPageSize(&size);
    return size;
}

}  // namespace

float LengthToItem(double points) {
    return static_cast<float>(points / kMm * kItemPointsPerMillimetre);
}

double LengthFromItem(float held) {
    return static_cast<double>(held) / kItemPointsPerMillimetre * kMm;
}

int32_t ShowDiagramNotice(PluginRef plugin, int32_t dialogId, const char* name, void* record) {
    if (sADMDialog == nullptr) return 0;
    return sADMDialog->Modal(plugin, name != nullptr ? name : "", dialogId, kDialogModal,
                             shell::InitNoticeDialog<kNoticeTextItem>, record, 0);
}

void ShowRunErrorDialog(PluginRef plugin, const char* name) {
    if (sADMDialog == nullptr) return;
    sADMDialog->Modal(plugin, name, kRunErrorDialogId, kDialogModal, shell::InitNoticeDialog<kRunErrorOkItem>,
                      nullptr, 0);
}

// ---- checks -------------------------------------------------------------------

bool HasNegativeValues(const LocationTable& table) {
    const int32_t values = table.ValueCount();
    const int32_t locations = table.LocationCount();
    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        for (int32_t v = 0; v < values; ++v)
            if (location.values[v] < 0.0) return true;
    }
    return false;
}

PageFit CheckPageExtent(const LocationTable& table, const DiagramParameters& parameters, double width, double height) {
    const LocationTableHeader& header = table.header();
    const double f = parameters.units * kMm / parameters.mapScale;
    const double minX = header.values[kHeaderMinX] * f + parameters.xOffset;
    const double maxX = header.values[kHeaderMaxX] * f + parameters.xOffset;
    const double minY = header.values[kHeaderMinY] * f + parameters.yOffset;
    const double maxY = header.values[kHeaderMaxY] * f + parameters.yOffset;
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    if (spanX > 10 * width || spanY > 10 * height || minX < -5 * width || maxX > 5 * width || minY < -5 * height ||
        maxY > 5 * height)
        return PageFit::kFarBeyondPage;
    if (spanX > width || spanY > height || minX < 0 || maxX > width || minY < 0 || maxY > height)
        return PageFit::kBeyondPage;
    return PageFit::kOnPage;
}

bool ColouringTest::Fails(int16_t matchBy) const {
    return missingColumn || (duplicates > 0 && matchBy == 1) || (noNames && matchBy == 1) || tooLarge > 0;
}

int64_t CountEqualNamePairs(const LocationTable& table) {
    const int32_t locations = table.LocationCount();
    std::vector<std::string_view> names;
    names.reserve(static_cast<std::size_t>(locations));
    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        names.emplace_back(location.name, strnlen(location.name, kNameSize));
    }
    std::sort(names.begin(), names.end());
    int64_t pairs = 0;
    for (std::size_t start = 0; start < names.size();) {
        std::size_t end = start + 1;
        while (end < names.size() && names[end] == names[start]) ++end;
        const auto k = static_cast<int64_t>(end - start);
        pairs += k * (k - 1);
        start = end;
    }
    return pairs;
}

ColouringTest RunColouringTest(const LocationTable& table, const DiagramParameters& parameters) {
    ColouringTest test;
    test.valueCount = table.ValueCount();
    test.missingColumn = test.valueCount < parameters.classColumn;
    test.duplicates = CountEqualNamePairs(table);
    const int32_t locations = table.LocationCount();
    test.noNames = locations >= 1 && static_cast<unsigned char>(table.records[1].name[0]) < 32;
    for (int32_t i = 1; i <= locations; ++i) {
        const LocationRecord& location = table.records[static_cast<std::size_t>(i)];
        for (int32_t v = 1; v < test.valueCount; ++v)
            if (location.values[v] > 20.0) ++test.tooLarge;
    }
    return test;
}

MessageLogEntry ColouringErrorEntry(const ColouringTest& test, const DiagramParameters& parameters) {
    constexpr const char* kNoNames = "In den Daten sind keine Namen enthalten!";
    constexpr const char* kEqualNames = "In den Daten sind Zeilen mit gleichen Namen!";
    MessageLogEntry entry("VRO:Fehler b. Einfaerben", kDiagramMessageLogBufferSize);
    const bool twoLines = test.missingColumn || test.tooLarge > 0;
    entry.SetLineCount(twoLines ? "2" : "1");
    if (test.missingColumn)
        entry.SetLine(1, "Ausgewaehlte Klassenreihe(%d) ist in den", parameters.classColumn);
    else if (test.tooLarge > 0)
        entry.SetLineText(1, "Die Daten enthalten Klassenwerte <1 oder > 20!");
    else
        entry.SetLineText(1, test.noNames ? kNoNames : kEqualNames);
    if (twoLines) {
        if (test.tooLarge > 0)
            entry.SetLineText(2, "Vielleicht sind Diagrammdaten geladen?");
        else if (test.noNames)
            entry.SetLineText(2, kNoNames);
        else if (test.duplicates > 0)
            entry.SetLineText(2, kEqualNames);
        else
            entry.SetLine(2, "stat. Daten (Anzahl=%d) nicht vorhanden!", test.valueCount);
    }
    return entry;
}

bool ClassSymbolsMismatch(int32_t symbolCount, const LocationTable& table) {
    const double largest = table.header().values[kHeaderLargestTotal];
    const double smallest = table.header().values[kHeaderSmallestTotal];
    return symbolCount < largest || largest > 20 || smallest < 1;
}

// ---- the main dialog ----------------------------------------------------------

ErrorCode InitMainDiagramDialog(DialogRef dialog) {
    const DiagramParameters* record = RecordOf(dialog);
    if (record == nullptr) return kNoErr;
    shell::SetUpPopup(dialog, kTypePopup, kTypeMenu, record->diagramType);
    shell::HookItem(dialog, kDefaultButton, ResetMainDiagramDialog);
    shell::HookItem(dialog, kFitButton, FitToDocumentCentre);
    shell::HookItem(dialog, kImportButton, ImportMainDiagramSettings);
    for (const MainItem& item : kMainItems)
        SetMainItem(dialog, item, ReadDiagramField(*record, *FindDiagramKey(item.key)));
    SetBox(dialog, kThresholdsAsValuesBox, record->thresholdsAsValues != 0);
    SetBox(dialog, kLabelsBox, record->labels != 0);
    FillColourPopup(dialog, record->colour + 2);
    shell::HookItem(dialog, kDialogOK, ReadMainDiagramDialog);
    return kNoErr;
}

void ReadMainDiagramDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    DialogRef dialog = DialogOf(item);
    DiagramParameters* record = RecordOf(dialog);
    if (record == nullptr || sADMItem == nullptr) return;
    record->diagramType = static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kTypePopup)) + 1);
    for (const MainItem& binding : kMainItems) {
        ItemRef field = shell::DialogItem(dialog, binding.id);
        if (field == nullptr) continue;
        const DiagramKey& key = *FindDiagramKey(binding.key);
        const float held = sADMItem->GetFloatValue(field);
        // An item left as the init set it gives the field's value back.
        if (held == HeldValue(binding, ReadDiagramField(*record, key))) continue;
        StoreDiagramField(*record, key, binding.units == kUnitsMillimetres ? LengthFromItem(held) : held);
    }
    if (ItemRef box = shell::DialogItem(dialog, kThresholdsAsValuesBox))
        record->thresholdsAsValues = static_cast<int16_t>(sADMItem->GetBooleanValue(box));
    if (ItemRef box = shell::DialogItem(dialog, kLabelsBox))
        record->labels = static_cast<int16_t>(sADMItem->GetBooleanValue(box));
    record->colour = static_cast<int16_t>(shell::ReadActiveEntryPosition(shell::DialogItem(dialog, kColourPopup)));
}

void ResetMainDiagramDialog(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier)) return;
    DialogRef dialog = DialogOf(item);
    DiagramParameters defaults;
    std::memset(&defaults, 0, sizeof defaults);
    WriteDiagramDefaults(&defaults);
    for (const MainItem& binding : kMainItems)
        SetMainItem(dialog, binding, ReadDiagramField(defaults, *FindDiagramKey(binding.key)));
    SetBox(dialog, kThresholdsAsValuesBox, false);
    SetBox(dialog, kLabelsBox, true);
    FillColourPopup(dialog, 2);
    shell::SetUpPopup(dialog, kTypePopup, kTypeMenu, 1);
}

void FitToDocumentCentre(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || sADMItem == nullptr) return;
    DialogRef dialog = DialogOf(item);
    const LocationTable* table = CurrentLocationTable();
    ItemRef scaleItem = shell::DialogItem(dialog, kScaleItem);
    ItemRef unitsItem = shell::DialogItem(dialog, kUnitsItem);
    if (table == nullptr || table->records.empty() || scaleItem == nullptr || unitsItem == nullptr) return;
    const FloatPoint page = PageSize();
    const double s = sADMItem->GetFloatValue(scaleItem);
    const double u = sADMItem->GetFloatValue(unitsItem);
    const LocationTableHeader& header = table->header();
    const double cx = (header.values[kHeaderMaxX] - header.values[kHeaderMinX]) / 2 + header.values[kHeaderMinX];
    const double cy = (header.values[kHeaderMaxY] - header.values[kHeaderMinY]) / 2 + header.values[kHeaderMinY];
    const double xMillimetres = page.x / 5.669291496276856 - cx * u / s;
    const double yMillimetres = page.y / 5.669291496276856 - cy * u / s;
    SetMainItem(dialog, kMainItems[2], xMillimetres * kMm);
    SetMainItem(dialog, kMainItems[3], yMillimetres * kMm);
}

void ImportMainDiagramSettings(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier)) return;
    DialogRef dialog = DialogOf(item);
    DiagramParameters* record = RecordOf(dialog);
    const auto values = ReadRecordedDiagramKeys(kMainImports);
    if (record == nullptr || !values) return;
    record->importRequested = 1;

    // A key without a usable number keeps what its item shows.
    const int32_t typeShown = shell::ReadActiveEntry(shell::DialogItem(dialog, kTypePopup));
    const int32_t colourShown = shell::ReadActiveEntry(shell::DialogItem(dialog, kColourPopup));
    const std::optional<double>& type = (*values)[0];
    shell::SetUpPopup(dialog, kTypePopup, kTypeMenu, type ? static_cast<int32_t>(*type) : typeShown);
    for (std::size_t i = 0; i < kImportedItemKeys; ++i)
        if (const std::optional<double>& value = (*values)[i + 1]) SetMainItem(dialog, kMainItems[i], *value);
    if (const std::optional<double>& on = (*values)[kImportedItemKeys + 1]) SetBox(dialog, kThresholdsAsValuesBox, *on != 0);
    if (const std::optional<double>& on = (*values)[kImportedItemKeys + 2]) SetBox(dialog, kLabelsBox, *on != 0);
    const std::optional<double>& colour = (*values)[kImportedItemKeys + 3];
    FillColourPopup(dialog, colour ? static_cast<int32_t>(*colour) + 2 : colourShown);
}

// ---- the parameter request ----------------------------------------------------

namespace {

// The notice that no statistic data has been imported.
void ShowNoDataNotice(PluginRef plugin, void* record) {
    ShowDiagramNotice(plugin, kNoDataDialogId, kNoDataDialogName, record);
}

// The checks and the sub-dialog of the chosen type, in the order of the
// type's row; answers whether the run may go on, or the host error that
// kept a sub-dialog from opening.
struct TypeOutcome {
    bool refused = false;
    ErrorCode error = kNoErr;
};

// The type expects "VRO_Wurzel" 1 (linear) or 2 (area-proportional).
enum class Expected { kNone, kLinear, kArea };

TypeOutcome RunTypeDialogs(PluginRef plugin, FilterMessage* message, const LocationTable& table) {
    DiagramParameters* record = ParameterRecord(message);
    if (record == nullptr) return {true, kNoErr};
    const int16_t type = record->diagramType;
    const bool negative = HasNegativeValues(table);

    // Before the sub-dialog.
    bool negativeRefuses = false;
    Expected expected = Expected::kNone;
    switch (type) {
        case 1: case 2: case 4: case 8: case 15: negativeRefuses = true; expected = Expected::kArea; break;
        case 3: case 9: negativeRefuses = true; expected = Expected::kLinear; break;
        case 6:
            if (negative) ShowDiagramNotice(plugin, kMixedSignsNoticeId, "", record);
            expected = Expected::kLinear;
            break;
        case 7: expected = Expected::kLinear; break;
        case 10: case 12: case 13: case 16: negativeRefuses = true; break;
        default: break;
    }
    if (negativeRefuses && negative) {
        ShowDiagramNotice(plugin, kNegativeNoticeId, "", record);
        return {true, kNoErr};
    }
    if (expected == Expected::kLinear && record->root != 1.0)
        ShowDiagramNotice(plugin, kLinearNoticeId, type == 3 ? "linear" : "", record);
    if (expected == Expected::kArea && record->root != 2.0) ShowDiagramNotice(plugin, kAreaNoticeId, "", record);

    // The sub-dialog.
    TypeOutcome outcome;
    if (const DiagramSubDialog* sub = FindDiagramSubDialog(type)) {
        TakeSubDialogInitError();
        const int32_t result = sADMDialog->Modal(plugin, sub->name, sub->dialogId, kDialogModal, sub->init, record, 0);
        if (const ErrorCode error = TakeSubDialogInitError(); error != kNoErr) return {true, error};
        record = ParameterRecord(message);
        if (record == nullptr) return {true, kNoErr};
        outcome.refused = result != sub->okItem;
        if (type == 12 && outcome.refused) ShowDiagramNotice(plugin, kClassSymbolsNoticeId, "", record);
    }

    // After it.
    const bool checkParts = type == 8 || (type == 6 && !outcome.refused);
    if (checkParts && record->partsPerDiagram * record->valuesPerPart > table.ValueCount()) {
        ShowDiagramNotice(plugin, kTooFewValuesNoticeId, "", record);
        outcome.refused = true;
    }
    if (type == 14) {
        const ColouringTest test = RunColouringTest(table, *record);
        if (test.Fails(record->matchBy)) {
            ShowDiagramNotice(plugin, kColouringNoticeId, "", record);
            record->cancelled = 1;
            AppendMessageLogEntry(ColouringErrorEntry(test, *record));
            outcome.refused = true;
        }
    }
    return outcome;
}

}  // namespace

ErrorCode RunDiagramParameterDialog(FilterMessage* message) {
    const QuenlorGlobals* globals = shell::GlobalsAs<QuenlorGlobals>();
    if (globals == nullptr) return kUnexpectedException;
    if (sMdMemory == nullptr || sADMDialog == nullptr) return kSuiteNotFound;
    PluginRef plugin = message->d.plugin;

    if (globals->locationTable == nullptr) {
        // The block the following run gets draws nothing: a block the host
        // holds is kept, a new one is zero-filled; both are marked cancelled.
        if (message->parameters == nullptr) {
            if (ErrorCode err = NewParameterHandle(message)) return err;
        }
        DiagramParameters* record = ParameterRecord(message);
        if (record != nullptr) record->cancelled = 1;
        ShowNoDataNotice(plugin, record);
        return kNoErr;
    }
    const LocationTable& table = *globals->locationTable;

    if (message->parameters == nullptr) {
        if (ErrorCode err = NewParameterHandle(message)) return err;
    }
    DiagramParameters* record = ParameterRecord(message);
    if (record == nullptr) return kOutOfMemory;
    if (record->mapScale == 0.0) {
        std::memset(record, 0, sizeof *record);
        WriteDiagramDefaults(record);
    }
    record->locationTable = globals->importSerial;
    record->cancelled = 0;
    record->importRequested = 0;
    const DiagramParameters saved = *record;

    const int32_t item = sADMDialog->Modal(plugin, kDialogName, kMainDialogId, kDialogModal, InitMainDiagramDialog,
                                           record, 0);
    record = ParameterRecord(message);
    if (record == nullptr) return kOutOfMemory;
    if (item != kDialogOK) {
        record->cancelled = 1;
        return kNoErr;
    }

    const FloatPoint page = PageSize();
    TypeOutcome outcome;
    switch (CheckPageExtent(table, *record, page.x, page.y)) {
        case PageFit::kFarBeyondPage:
            ShowDiagramNotice(plugin, kFarBeyondPageNoticeId, "", record);
            outcome.refused = true;
            break;
        case PageFit::kBeyondPage: ShowDiagramNotice(plugin, kBeyondPageNoticeId, "", record); [[fallthrough]];
        case PageFit::kOnPage: outcome = RunTypeDialogs(plugin, message, table); break;
    }

    record = ParameterRecord(message);
    if (record == nullptr) return kOutOfMemory;
    if (outcome.refused) {
        std::memcpy(record, &saved, sizeof saved);
        return outcome.error != kNoErr ? outcome.error : kAlreadyReported;
    }
    WriteDiagramKeys(*record);
    return kNoErr;
}

}  // namespace quenlor
