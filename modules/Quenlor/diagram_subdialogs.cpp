// The sub-dialogs of the diagram types: each shows and edits the fields of
// the record that its type uses. An init procedure imports the type's keys
// from the document when the main dialog's "importieren" found recorded
// settings, then sets up its items from the record; the OK procedure ends
// the dialog and writes the items back. The record is the dialog's user data.
#include "diagram_dialog.hpp"
#include "quenlor.hpp"

#include <artkit/symbol_layer.hpp>
#include <shell/filters.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <cmath>
#include <cstddef>
#include <span>

namespace quenlor {

namespace {

constexpr double Mm(double millimetres) {
    return millimetres * kItemPointsPerMillimetre;
}

enum class ItemKind {
    kThreshold,  // a value shown as millimetres, or as a value with "VRO_SchwellwerteDim"
    kLength,     // points shown as millimetres
    kCount,      // a whole number, read as the float value cut
    kWhole,      // a whole number, read as the integer value
    kRatio,      // a plain number
    kPopup,      // the entry numbered like the field; read as position + 1
    kCheckBox
};

// One item and the record field it shows. Limits in the units the item holds
// (points for millimetre items).
struct SubDialogItem {
    int32_t id;
    DiagramKey field;
    ItemKind kind;
    double min = 0.0;
    double max = 0.0;
    int32_t menu = 0;
};

// A field of the record described by its name, where it lies and its type.
#define FIELD(member)                                                                                      \
    DiagramKey {                                                                                           \
        #member, offsetof(DiagramParameters, member),                                                      \
            sizeof(DiagramParameters::member) == 8   ? DiagramKey::Type::kFloat64                          \
            : sizeof(DiagramParameters::member) == 4 ? DiagramKey::Type::kInt32                            \
                                                     : DiagramKey::Type::kInt16,                           \
            0, 0                                                                                           \
    }

double ReadField(const DiagramParameters& record, const SubDialogItem& item) {
    return ReadDiagramField(record, item.field);
}

void WriteField(DiagramParameters& record, const SubDialogItem& item, double value) {
    StoreDiagramField(record, item.field, value);
}

bool ThresholdsAsValues(const DiagramParameters& record) {
    return record.thresholdsAsValues != 0;
}

// What a numeric item is set to for the field's value.
float ItemValueOf(const DiagramParameters& record, const SubDialogItem& item) {
    const double value = ReadField(record, item);
    switch (item.kind) {
        case ItemKind::kThreshold:
            return ThresholdsAsValues(record) ? static_cast<float>(value)
                                              : LengthToItem(ThresholdToMillimetres(record, value));
        case ItemKind::kLength: return LengthToItem(value);
        default: return static_cast<float>(value);
    }
}

void SetUpItem(DialogRef dialog, const DiagramParameters& record, const SubDialogItem& binding) {
    if (binding.kind == ItemKind::kPopup) {
        shell::SetUpPopup(dialog, binding.id, binding.menu, static_cast<int32_t>(ReadField(record, binding)));
        return;
    }
    ItemRef item = shell::DialogItem(dialog, binding.id);
    if (item == nullptr || sADMItem == nullptr) return;
    if (binding.kind == ItemKind::kCheckBox) {
        sADMItem->SetBooleanValue(item, ReadField(record, binding) != 0.0 ? 1 : 0);
        return;
    }
    int32_t units = kUnitsNone;
    int32_t precision = 0;
    double min = binding.min;
    double max = binding.max;
    switch (binding.kind) {
        case ItemKind::kThreshold:
            units = ThresholdsAsValues(record) ? kUnitsNone : kUnitsMillimetres;
            precision = ThresholdsAsValues(record) ? 2 : 3;
            min = 0.0;
            max = 1e11;
            break;
        case ItemKind::kLength:
            units = kUnitsMillimetres;
            precision = 3;
            break;
        case ItemKind::kRatio: precision = 2; break;
        default: break;
    }
    sADMItem->SetUnits(item, units);
    sADMItem->SetPrecision(item, precision);
    sADMItem->SetMinFloatValue(item, static_cast<float>(min));
    sADMItem->SetMaxFloatValue(item, static_cast<float>(max));
    shell::SetUpEditValue(dialog, binding.id, ItemValueOf(record, binding));
}

void ReadItem(DialogRef dialog, DiagramParameters& record, const SubDialogItem& binding) {
    ItemRef item = shell::DialogItem(dialog, binding.id);
    if (item == nullptr || sADMItem == nullptr) return;
    switch (binding.kind) {
        case ItemKind::kPopup: WriteField(record, binding, shell::ReadActiveEntryPosition(item) + 1); return;
        case ItemKind::kCheckBox: WriteField(record, binding, sADMItem->GetBooleanValue(item)); return;
        case ItemKind::kWhole: WriteField(record, binding, sADMItem->GetIntValue(item)); return;
        case ItemKind::kCount: WriteField(record, binding, std::trunc(sADMItem->GetFloatValue(item))); return;
        default: break;
    }
    const float held = sADMItem->GetFloatValue(item);
    // An item left as it was set gives the field's value back unchanged.
    if (held == ItemValueOf(record, binding)) return;
    double value = held;
    if (binding.kind == ItemKind::kLength) value = LengthFromItem(held);
    if (binding.kind == ItemKind::kThreshold && !ThresholdsAsValues(record))
        value = MillimetresToThreshold(record, LengthFromItem(held));
    WriteField(record, binding, value);
}

// ---- the items of each dialog, in the order they are set up ------------------

#define THRESHOLD(id, field) SubDialogItem{id, FIELD(field), ItemKind::kThreshold}
#define LENGTH(id, field, min, max) SubDialogItem{id, FIELD(field), ItemKind::kLength, Mm(min), Mm(max)}
#define COUNT(id, field, min, max) SubDialogItem{id, FIELD(field), ItemKind::kCount, min, max}
#define WHOLE(id, field, min, max) SubDialogItem{id, FIELD(field), ItemKind::kWhole, min, max}
#define POPUP(id, field, menu) SubDialogItem{id, FIELD(field), ItemKind::kPopup, 0, 0, menu}
#define CHECKBOX(id, field) SubDialogItem{id, FIELD(field), ItemKind::kCheckBox}

const SubDialogItem kSectorItems[] = {
    THRESHOLD(25, threshold1), THRESHOLD(26, threshold2), THRESHOLD(27, threshold3),
    CHECKBOX(1070, unitSign),  THRESHOLD(67, unitSignSize),
};
const SubDialogItem kWingItems[] = {
    THRESHOLD(25, threshold1),
    WHOLE(42, wingCircleThreshold, 1, 256),
    THRESHOLD(27, threshold3),
};
const SubDialogItem kBarItems[] = {
    LENGTH(32, barWidth, 0, 100), THRESHOLD(25, threshold1), THRESHOLD(26, threshold2),
    THRESHOLD(27, threshold3),    CHECKBOX(1070, unitSign),
};
const SubDialogItem kSquareItems[] = {
    SubDialogItem{45, FIELD(aspectRatio), ItemKind::kRatio, 0.1, 20},
    THRESHOLD(25, threshold1),
    THRESHOLD(26, threshold2),
    THRESHOLD(27, threshold3),
    CHECKBOX(1070, unitSign),
};
const SubDialogItem kSubdividedBarRowItems[] = {
    POPUP(40, alignment, 802),
    POPUP(41, colourAssignment, 803),
    COUNT(30, partsPerDiagram, 1, 256),
    COUNT(31, valuesPerPart, 1, 256),
    LENGTH(32, barWidth, 0, 10),
    LENGTH(33, barSpacing, 0, 10),
    CHECKBOX(1038, groups),
    COUNT(35, barsPerGroup, 1, 256),
    LENGTH(36, groupSpacing, 0, 10),
    CHECKBOX(1040, baseLine),
    LENGTH(37, baseLineWidth, 0.001, 10),
    LENGTH(39, baseLineExtension, 0, 10),
    LENGTH(38, baseLineDistance, 0, 10),
    THRESHOLD(25, threshold1),
    THRESHOLD(26, threshold2),
    THRESHOLD(27, threshold3),
    CHECKBOX(1070, unitSign),
};
const SubDialogItem kWholeBarRowItems[] = {
    POPUP(40, alignment, 802),
    POPUP(41, colourAssignment, 803),
    COUNT(30, partsPerDiagram, 1, 256),
    LENGTH(32, barWidth, 0, 10),
    LENGTH(33, barSpacing, 0, 10),
    CHECKBOX(1038, groups),
    COUNT(35, barsPerGroup, 1, 256),
    LENGTH(36, groupSpacing, 0, 10),
    CHECKBOX(1040, baseLine),
    LENGTH(37, baseLineWidth, 0.001, 10),
    LENGTH(39, baseLineExtension, 0, 10),
    LENGTH(38, baseLineDistance, 0, 10),
    THRESHOLD(25, threshold1),
    CHECKBOX(1070, unitSign),
    CHECKBOX(10651, trim),
    LENGTH(65, trimHeight, 0.5, 400),
    LENGTH(66, trimSpacing, 0, 10),
};
const SubDialogItem kSubdividedWingItems[] = {
    POPUP(41, colourAssignment, 804),
    COUNT(30, partsPerDiagram, 1, 256),
    COUNT(31, valuesPerPart, 1, 256),
    LENGTH(44, distanceMax, 0, 10),
    LENGTH(43, distanceMin, 0.001, 10),
    THRESHOLD(25, threshold1),
    THRESHOLD(26, threshold2),
    THRESHOLD(27, threshold3),
    CHECKBOX(1070, unitSign),
};
const SubDialogItem kRectangleItems[] = {
    THRESHOLD(25, threshold1), THRESHOLD(26, threshold2), THRESHOLD(27, threshold3),
    THRESHOLD(28, threshold4), CHECKBOX(1070, unitSign),
};
const SubDialogItem kScaledSymbolItems[] = {
    CHECKBOX(10653, strokeScaling),
    THRESHOLD(70, minSymbolHeight),
    THRESHOLD(71, minSymbolWidth),
};
// The symbol size's limits are points.
const SubDialogItem kTriangleItems[] = {
    POPUP(46, triangleSymbolForm, 805),
    SubDialogItem{47, FIELD(triangleSymbolSize), ItemKind::kLength, 0.1, 10},
};
const SubDialogItem kAreaColouringItems[] = {
    POPUP(60, matchBy, 806),
    WHOLE(61, classColumn, 1, 20),
};
const SubDialogItem kAreaComputationItems[] = {
    POPUP(48, areaPrecision, 808),
    CHECKBOX(3333, areaExtraPaths),
};

#undef THRESHOLD
#undef LENGTH
#undef COUNT
#undef WHOLE
#undef POPUP
#undef CHECKBOX
#undef FIELD

// ---- the keys each dialog imports --------------------------------------------

const char* const kSectorImports[] = {"VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3",
                                      "VRO_Einheitssignatur", "VRO_Einheitsgroesse"};
const char* const kWingImports[] = {"VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3"};
const char* const kBarImports[] = {"VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3", "VRO_Stabbreite",
                                   "VRO_Einheitssignatur"};
const char* const kSquareImports[] = {"VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3",
                                      "VRO_Seitenverhaeltnis", "VRO_Einheitssignatur"};
const char* const kSubdividedBarRowImports[] = {
    "VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3", "VRO_Stabbreite",    "VRO_Abstand",
    "VRO_Groups",       "VRO_NGroup",       "VRO_GroupAbstand", "VRO_BaseLine",      "VRO_BLWidth",
    "VRO_BLExtension",  "VRO_BLDistanz",    "VRO_NTeil",        "VRO_NVal",          "VRO_Ausrichtung",
    "VRO_Farbzuordnung", "VRO_DistanzMax",  "VRO_DistanzMin",   "VRO_Einheitssignatur"};
const char* const kWholeBarRowImports[] = {
    "VRO_Schwellwert1", "VRO_Schwellwert2",  "VRO_Schwellwert3",  "VRO_Stabbreite",  "VRO_Abstand",
    "VRO_Groups",       "VRO_NGroup",        "VRO_GroupAbstand",  "VRO_BaseLine",    "VRO_BLWidth",
    "VRO_BLExtension",  "VRO_BLDistanz",     "VRO_NTeil",         "VRO_Ausrichtung", "VRO_Farbzuordnung",
    "VRO_DistanzMax",   "VRO_DistanzMin",    "VRO_Einheitssignatur", "VRO_Trimm",    "VRO_Trimmhoehe",
    "VRO_Trimmabstand"};
const char* const kSubdividedWingImports[] = {
    "VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3",  "VRO_Abstand",    "VRO_Groups",
    "VRO_NGroup",       "VRO_GroupAbstand", "VRO_NTeil",         "VRO_NVal",       "VRO_Ausrichtung",
    "VRO_Farbzuordnung", "VRO_DistanzMax",  "VRO_DistanzMin",    "VRO_Einheitssignatur"};
const char* const kRectangleImports[] = {
    "VRO_Schwellwert1", "VRO_Schwellwert2", "VRO_Schwellwert3",  "VRO_Schwellwert4", "VRO_Stabbreite",
    "VRO_Abstand",      "VRO_Groups",       "VRO_NGroup",        "VRO_GroupAbstand", "VRO_BaseLine",
    "VRO_BLWidth",      "VRO_BLExtension",  "VRO_BLDistanz",     "VRO_NTeil",        "VRO_NVal",
    "VRO_Ausrichtung",  "VRO_Farbzuordnung", "VRO_DistanzMax",   "VRO_DistanzMin",   "VRO_Einheitssignatur"};
const char* const kScaledSymbolImports[] = {"VRO_SchwellwertHoehe", "VRO_SchwellwertBreite", "VRO_FigurPosition",
                                            "VRO_StrokeSkaling"};

// ---- the common frame --------------------------------------------------------

struct SubDialogForm {
    int32_t dialogId;
    int32_t okItem;
    std::span<const SubDialogItem> items;
    std::span<const char* const> imports;
    // What the form does beyond its items: at the end of the init (a host
    // error keeps the dialog from opening) and of the OK procedure.
    ErrorCode (*initExtra)(DialogRef dialog, DiagramParameters& record) = nullptr;
    void (*readExtra)(DialogRef dialog, DiagramParameters& record) = nullptr;
};

ErrorCode gSubDialogInitError = kNoErr;

ErrorCode InitSymbolPopup(DialogRef dialog, DiagramParameters& record);
void ReadSymbolPopup(DialogRef dialog, DiagramParameters& record);
ErrorCode InitTriangleButtons(DialogRef dialog, DiagramParameters& record);

const SubDialogForm kForms[] = {
    {16101, 121, kSectorItems, kSectorImports},
    {16102, 123, kWingItems, kWingImports},
    {16103, 125, kBarItems, kBarImports},
    {16104, 127, kSquareItems, kSquareImports},
    {16106, 131, kSubdividedBarRowItems, kSubdividedBarRowImports},
    {16107, 1311, kWholeBarRowItems, kWholeBarRowImports},
    {16108, 133, kSubdividedWingItems, kSubdividedWingImports},
    {16109, 135, kRectangleItems, kRectangleImports},
    {16110, 140, kScaledSymbolItems, kScaledSymbolImports, InitSymbolPopup, ReadSymbolPopup},
    {16113, 137, kTriangleItems, {}, InitTriangleButtons},
    {16114, 141, kAreaColouringItems, {}},
    {16116, 143, kAreaComputationItems, {}},
};

const SubDialogForm* FormOf(int32_t dialogId) {
    for (const SubDialogForm& form : kForms)
        if (form.dialogId == dialogId) return &form;
    return nullptr;
}

DiagramParameters* RecordOf(DialogRef dialog) {
    return shell::DialogBlock<DiagramParameters>(dialog);
}

void ReadSubDialog(ItemRef item, NotifierRef notifier);

ErrorCode InitSubDialog(DialogRef dialog, int32_t dialogId) {
    DiagramParameters* record = RecordOf(dialog);
    const SubDialogForm* form = FormOf(dialogId);
    if (record == nullptr || form == nullptr) return kNoErr;
    if (record->importRequested == 1) ImportDiagramKeys(*record, form->imports);
    for (const SubDialogItem& item : form->items) SetUpItem(dialog, *record, item);
    if (form->initExtra != nullptr) {
        if (const ErrorCode error = form->initExtra(dialog, *record); error != kNoErr) {
            gSubDialogInitError = error;
            return error;
        }
    }
    shell::HookItem(dialog, form->okItem, ReadSubDialog);
    return kNoErr;
}

// The OK procedure of every form: the OK button's default handling (which
// ends the dialog with its id), then the items into the record.
void ReadSubDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (item == nullptr || sADMItem == nullptr || sADMDialog == nullptr) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    DiagramParameters* record = RecordOf(dialog);
    const SubDialogForm* form = FormOf(sADMDialog->GetID(dialog));
    if (record == nullptr || form == nullptr) return;
    for (const SubDialogItem& binding : form->items) ReadItem(dialog, *record, binding);
    if (form->readExtra != nullptr) form->readExtra(dialog, *record);
}

template <int32_t DialogId>
ErrorCode InitFormDialog(DialogRef dialog) {
    return InitSubDialog(dialog, DialogId);
}

// ---- the scaled-symbol dialog's symbol list ----------------------------------

constexpr int32_t kSymbolPopup = 10652;

ErrorCode InitSymbolPopup(DialogRef dialog, DiagramParameters& record) {
    ItemRef popup = shell::DialogItem(dialog, kSymbolPopup);
    ListRef list = (popup != nullptr && sADMItem != nullptr) ? sADMItem->GetList(popup) : nullptr;
    if (popup != nullptr) sADMItem->SetNotifyProc(popup, shell::OnUserChanged);
    if (list != nullptr && sADMList != nullptr) sADMList->SetMenuID(list, 807);

    artkit::SymbolLayerListing listing;
    if (const ErrorCode error = artkit::EnsureSymbolReferenceLayer(kScaledSymbolForm, listing); error != kNoErr) return error;
    if (listing.defaultMade) record.symbolPosition = 0;
    if (list == nullptr || sADMList == nullptr || sADMEntry == nullptr) return kNoErr;
    for (std::size_t position = 0; position < listing.names.size(); ++position) {
        if (EntryRef entry = sADMList->InsertEntry(list, static_cast<int32_t>(position))) {
            sADMEntry->SetText(entry, listing.names[position].c_str());
            sADMEntry->SetID(entry, static_cast<int32_t>(position));
        }
    }
    if (EntryRef chosen = sADMList->GetEntry(list, record.symbolPosition)) sADMEntry->Select(chosen, 1);
    return kNoErr;
}

// The position itself: the trailing empty entry gives the position after the
// last symbol.
void ReadSymbolPopup(DialogRef dialog, DiagramParameters& record) {
    if (ItemRef popup = shell::DialogItem(dialog, kSymbolPopup))
        record.symbolPosition = static_cast<int16_t>(shell::ReadActiveEntryPosition(popup));
}

// ---- the triangle dialog's mode buttons ----------------------------------------

constexpr int32_t kCreateSymbolsButton = 1371;
constexpr int32_t kAssignSymbolsButton = 1372;
constexpr int32_t kStoreClassValuesButton = 1373;

void SelectTriangleMode(ItemRef item, NotifierRef notifier) {
    if (!shell::IsUserChanged(notifier) || item == nullptr || sADMItem == nullptr) return;
    DiagramParameters* record = RecordOf(sADMItem->GetDialog(item));
    if (record == nullptr) return;
    switch (sADMItem->GetID(item)) {
        case kCreateSymbolsButton: record->triangleMode = 0; break;
        case kAssignSymbolsButton: record->triangleMode = 1; break;
        case kStoreClassValuesButton: record->triangleMode = 2; break;
        default: break;
    }
}

ErrorCode InitTriangleButtons(DialogRef dialog, DiagramParameters& record) {
    record.triangleMode = -1;
    for (int32_t button : {kCreateSymbolsButton, kAssignSymbolsButton, kStoreClassValuesButton})
        shell::HookItem(dialog, button, SelectTriangleMode);
    return kNoErr;
}

// ---- the class-symbol check ----------------------------------------------------

// Counts the usable reference symbols (a missing layer is made empty) and
// answers 1, keeping the dialog closed, when they do not fit the class values.
ErrorCode CheckClassSymbols(DialogRef) {
    const LocationTable* table = CurrentLocationTable();
    if (table == nullptr || table->records.empty()) return 1;
    artkit::SymbolLayerListing listing;
    if (const ErrorCode error = artkit::EnsureSymbolReferenceLayer(kClassSymbolCountForm, listing); error != kNoErr) {
        gSubDialogInitError = error;
        return error;
    }
    return ClassSymbolsMismatch(static_cast<int32_t>(listing.names.size()), *table) ? 1 : kNoErr;
}

}  // namespace

// The init procedures by the names of the diagram types.
constexpr DialogInitProc InitSectorDialog = InitFormDialog<16101>;
constexpr DialogInitProc InitWingDialog = InitFormDialog<16102>;
constexpr DialogInitProc InitBarDialog = InitFormDialog<16103>;
constexpr DialogInitProc InitSquareDialog = InitFormDialog<16104>;
constexpr DialogInitProc InitSubdividedBarRowDialog = InitFormDialog<16106>;
constexpr DialogInitProc InitWholeBarRowDialog = InitFormDialog<16107>;
constexpr DialogInitProc InitSubdividedWingDialog = InitFormDialog<16108>;
constexpr DialogInitProc InitRectangleDialog = InitFormDialog<16109>;
constexpr DialogInitProc InitScaledSymbolDialog = InitFormDialog<16110>;
constexpr DialogInitProc InitTriangleDialog = InitFormDialog<16113>;
constexpr DialogInitProc InitAreaColouringDialog = InitFormDialog<16114>;
constexpr DialogInitProc InitAreaComputationDialog = InitFormDialog<16116>;

namespace {

const DiagramSubDialog kSubDialogs[] = {
    {1, 16101, "Sektordiagramm Dialog", 121, InitSectorDialog},
    {2, 16102, "Fluegeldiagramm Dialog", 123, InitWingDialog},
    {3, 16103, "Stabdiagramm Dialog", 125, InitBarDialog},
    {4, 16104, "Quadrat Dialog", 127, InitSquareDialog},
    {6, 16106, "UnterteilteStaebe Dialog", 131, InitSubdividedBarRowDialog},
    {7, 16107, "Stabreihen Dialog", 1311, InitWholeBarRowDialog},
    {8, 16108, "UnterteilteFluegel Dialog", 133, InitSubdividedWingDialog},
    {9, 16109, "Rechteck Dialog", 135, InitRectangleDialog},
    {10, 16110, "Figur Dialog", 140, InitScaledSymbolDialog},
    {12, 16112, "Symbole fuer Klassen", 139, CheckClassSymbols},
    {13, 16113, "Dreieck Dialog", 137, InitTriangleDialog},
    {14, 16114, "Flaechen Dialog", 141, InitAreaColouringDialog},
    {15, 16116, "Area Calculation Dialog", 143, InitAreaComputationDialog},
};

}  // namespace

const DiagramSubDialog* FindDiagramSubDialog(int16_t type) {
    for (const DiagramSubDialog& dialog : kSubDialogs)
        if (dialog.type == type) return &dialog;
    return nullptr;
}

ErrorCode TakeSubDialogInitError() {
    const ErrorCode error = gSubDialogInitError;
    gSubDialogInitError = kNoErr;
    return error;
}

}  // namespace quenlor
