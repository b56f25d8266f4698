// The parameter dialog 16100 of filter and effect. The effect keeps only
// strength, smoothing and the angle settings; its dialog shows snapping,
// continuity and branches at the values of its record (the filter's
// defaults), and changes to them are neither stored nor used.
#include "kestrin.hpp"

#include <shell/filters.hpp>
#include <shell/suites.hpp>

namespace kestrin {
namespace {

void SetUpNumber(DialogRef dialog, int32_t id, int32_t units, float minimum, float maximum, int32_t precision,
                 float value) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return;
    sADMItem->SetUnits(item, units);
    sADMItem->SetPrecision(item, precision);
    sADMItem->SetMinFloatValue(item, minimum);
    sADMItem->SetMaxFloatValue(item, maximum);
    sADMItem->SetFloatValue(item, value);
}

void SetUpBox(DialogRef dialog, int32_t id, float flag) {
    if (ItemRef item = shell::DialogItem(dialog, id)) sADMItem->SetBooleanValue(item, static_cast<int32_t>(flag) != 0);
}

float ReadNumber(DialogRef dialog, int32_t id, float keep) {
    ItemRef item = shell::DialogItem(dialog, id);
    return item != nullptr ? sADMItem->GetFloatValue(item) : keep;
}

float ReadBox(DialogRef dialog, int32_t id, float keep) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return keep;
    return sADMItem->GetBooleanValue(item) != 0 ? 1.0f : 0.0f;
}

}  // namespace

ErrorCode InitKestrinDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    const auto* stored = static_cast<const KestrinParameters*>(sADMDialog->GetUserData(dialog));
    const KestrinParameters record = stored != nullptr ? *stored : DefaultParameters();
    SetUpNumber(dialog, kTangentItem, kUnitsNone, 0.0f, 1.0f, 2, record.tangentStrength);
    SetUpNumber(dialog, kSmoothingItem, kUnitsNone, 0.0f, 1.0f, 2, record.smoothing);
    SetUpNumber(dialog, kSnapItem, kUnitsMillimetres, 0.0f, kMaxSnapDistance, 2, record.snapDistance);
    SetUpNumber(dialog, kAngleItem, kUnitsNone, kMinAngleLimit, kMaxAngleLimit, 3, record.angleLimit);
    SetUpBox(dialog, kContinuityBox, record.continuity);
    SetUpBox(dialog, kBranchesBox, record.branches);
    SetUpBox(dialog, kAngleCheckBox, record.angleCheck);
    if (ItemRef angle = shell::DialogItem(dialog, kAngleItem)) sADMItem->Enable(angle, record.angleCheck != 0.0f);
    shell::HookItem(dialog, kAngleCheckBox, shell::OnCheckboxEnableItem<kAngleItem>);
    shell::HookItem(dialog, kDialogOK, ReadKestrinDialog);
    return kNoErr;
}

void ReadKestrinDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || sADMDialog == nullptr) return;
    sADMItem->DefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* record = static_cast<KestrinParameters*>(sADMDialog->GetUserData(dialog));
    if (record == nullptr) return;
    record->tangentStrength = ReadNumber(dialog, kTangentItem, record->tangentStrength);
    record->smoothing = ReadNumber(dialog, kSmoothingItem, record->smoothing);
    record->snapDistance = ReadNumber(dialog, kSnapItem, record->snapDistance);
    record->angleLimit = ReadNumber(dialog, kAngleItem, record->angleLimit);
    record->continuity = ReadBox(dialog, kContinuityBox, record->continuity);
    record->branches = ReadBox(dialog, kBranchesBox, record->branches);
    record->angleCheck = ReadBox(dialog, kAngleCheckBox, record->angleCheck);
}

}  // namespace kestrin
