// The parameter dialog of the regular line pattern: three symbol rows
// (popup and distance), the check boxes that switch rows 2 and 3 and the
// exact closing on, and the default symbol when the document has none.
#include "mirvoll.hpp"

#include <artkit/symbol_layer.hpp>
#include <shell/filters.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <cstring>

namespace mirvoll {
namespace {

void Enable(DialogRef dialog, std::initializer_list<int32_t> items, bool on) {
    for (int32_t id : items)
        if (ItemRef item = shell::DialogItem(dialog, id)) sADMItem->Enable(item, on);
}

void SetUpCheckBox(DialogRef dialog, int32_t id, int16_t value, ItemNotifyProc proc) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return;
    sADMItem->SetUnits(item, kUnitsNone);
    sADMItem->SetIntValue(item, value);
    sADMItem->SetNotifyProc(item, proc);
}

void SetUpNumber(DialogRef dialog, int32_t id, int32_t units, float min, float max, float value) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return;
    sADMItem->SetUnits(item, units);
    sADMItem->SetMinFloatValue(item, min);
    sADMItem->SetMaxFloatValue(item, max);
    sADMItem->SetFloatValue(item, value);
}

// On a user change: the items follow the box (enabled when it is on).
void FollowCheckBox(ItemRef item, NotifierRef notifier, std::initializer_list<int32_t> items) {
    if (item == nullptr || sADMItem == nullptr || !shell::IsUserChanged(notifier)) return;
    Enable(sADMItem->GetDialog(item), items, sADMItem->GetIntValue(item) == 1);
}

// A popup's entry number, with its text into name.
int16_t ReadSymbolEntry(DialogRef dialog, int32_t popupId, char (&name)[101]) {
    ItemRef popup = shell::DialogItem(dialog, popupId);
    shell::ReadActiveEntryText(popup, name, sizeof name);
    return static_cast<int16_t>(shell::ReadActiveEntryPosition(popup));
}

double FloatValue(DialogRef dialog, int32_t id, double otherwise) {
    ItemRef item = shell::DialogItem(dialog, id);
    return item != nullptr ? sADMItem->GetFloatValue(item) : otherwise;
}

int16_t IntValue(DialogRef dialog, int32_t id, int16_t otherwise) {
    ItemRef item = shell::DialogItem(dialog, id);
    return item != nullptr ? static_cast<int16_t>(sADMItem->GetIntValue(item)) : otherwise;
}

}  // namespace

ErrorCode InitLinePatternDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    LinePatternParameters defaults{};
    WriteDefaults(&defaults);
    const auto* block = shell::DialogBlock<LinePatternParameters>(dialog);
    const LinePatternParameters& p = block != nullptr ? *block : defaults;

    SetUpCheckBox(dialog, kUseSymbol2Item, p.useSymbol2, OnUseSymbol2Changed);
    Enable(dialog, {kDistance2Item, kSymbol2Popup}, p.useSymbol2 == 1);
    SetUpCheckBox(dialog, kUseSymbol3Item, p.useSymbol3, OnUseSymbol3Changed);
    Enable(dialog, {kDistance3Item, kSymbol3Popup}, p.useSymbol3 == 1);

    artkit::SymbolLayerListing listing;
    if (ErrorCode err = artkit::EnsureSymbolReferenceLayer(artkit::kBoxWithTickForm, listing)) return err;
    shell::SetUpTextPopup(dialog, kSymbol1Popup, kSymbolMenuId, listing.names, p.symbolEntry1);
    shell::SetUpTextPopup(dialog, kSymbol2Popup, kSymbolMenuId, listing.names, p.symbolEntry2);
    shell::SetUpTextPopup(dialog, kSymbol3Popup, kSymbolMenuId, listing.names, p.symbolEntry3);

    SetUpNumber(dialog, kDistance1Item, kUnitsMillimetres, kMinDistance, kMaxDistance,
                static_cast<float>(p.distance1));
    SetUpNumber(dialog, kDistance2Item, kUnitsMillimetres, kMinDistance, kMaxDistance,
                static_cast<float>(p.distance2));
    SetUpNumber(dialog, kDistance3Item, kUnitsMillimetres, kMinDistance, kMaxDistance,
                static_cast<float>(p.distance3));

    SetUpCheckBox(dialog, kExactClosingItem, p.exactClosing, OnExactClosingChanged);
    Enable(dialog, {kMaxScalingItem}, p.exactClosing == 1);
    SetUpNumber(dialog, kMaxScalingItem, kUnitsNone, kMinScalingPercent, kMaxScalingPercent,
                static_cast<float>(p.maxScalingPercent));
    shell::HookItem(dialog, kDialogOK, ReadLinePatternDialog);
    return kNoErr;
}

void ReadLinePatternDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr) return;
    shell::PassToDefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* p = shell::DialogBlock<LinePatternParameters>(dialog);
    if (p == nullptr) return;
    p->symbolEntry1 = ReadSymbolEntry(dialog, kSymbol1Popup, p->symbolName1);
    p->distance1 = FloatValue(dialog, kDistance1Item, p->distance1);
    p->useSymbol2 = IntValue(dialog, kUseSymbol2Item, p->useSymbol2);
    p->symbolEntry2 = ReadSymbolEntry(dialog, kSymbol2Popup, p->symbolName2);
    p->distance2 = FloatValue(dialog, kDistance2Item, p->distance2);
    p->useSymbol3 = IntValue(dialog, kUseSymbol3Item, p->useSymbol3);
    p->symbolEntry3 = ReadSymbolEntry(dialog, kSymbol3Popup, p->symbolName3);
    p->distance3 = FloatValue(dialog, kDistance3Item, p->distance3);
    p->exactClosing = IntValue(dialog, kExactClosingItem, p->exactClosing);
    p->maxScalingPercent = FloatValue(dialog, kMaxScalingItem, p->maxScalingPercent);
}

void OnUseSymbol2Changed(ItemRef item, NotifierRef notifier) {
    FollowCheckBox(item, notifier, {kDistance2Item, kSymbol2Popup});
}

void OnUseSymbol3Changed(ItemRef item, NotifierRef notifier) {
    FollowCheckBox(item, notifier, {kDistance3Item, kSymbol3Popup});
}

void OnExactClosingChanged(ItemRef item, NotifierRef notifier) { FollowCheckBox(item, notifier, {kMaxScalingItem}); }

}  // namespace mirvoll
