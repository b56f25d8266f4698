// The parameter dialog 16100 of filter and effect. Only the filter marks
// removed points: in an effect's dialog the mark box is disabled and keeps
// the value it was given.
#include "ravisk.hpp"

#include <shell/filters.hpp>
#include <shell/suites.hpp>

namespace ravisk {
namespace {

void SetUpNumber(DialogRef dialog, int32_t id, int32_t units, float maximum, float value) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return;
    sADMItem->SetUnits(item, units);
    sADMItem->SetMinFloatValue(item, 0.0f);
    sADMItem->SetMaxFloatValue(item, maximum);
    sADMItem->SetFloatValue(item, value);
}

ItemRef SetUpBox(DialogRef dialog, int32_t id, int16_t flag) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item != nullptr) sADMItem->SetBooleanValue(item, flag != 0);
    return item;
}

int16_t ReadBox(DialogRef dialog, int32_t id, int16_t keep) {
    ItemRef item = shell::DialogItem(dialog, id);
    if (item == nullptr) return keep;
    return sADMItem->GetBooleanValue(item) != 0 ? 1 : 0;
}

}  // namespace

ErrorCode InitRaviskDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    const auto* stored = static_cast<const RaviskParameters*>(sADMDialog->GetUserData(dialog));
    const RaviskParameters record = stored != nullptr ? *stored : DefaultParameters();
    SetUpNumber(dialog, kDeviationItem, kUnitsMillimetres, kMaxDeviation, record.maxDeviation);
    SetUpNumber(dialog, kAngleItem, kUnitsDegrees, kMaxAngleLimit, record.angleLimit);
    SetUpBox(dialog, kJitterBox, record.jitter);
    SetUpBox(dialog, kAngleLimitBox, record.angleLimitOn);
    shell::HookItem(dialog, kAngleLimitBox, shell::OnCheckboxEnableItem<kAngleItem>);
    if (ItemRef angle = shell::DialogItem(dialog, kAngleItem)) sADMItem->Enable(angle, record.angleLimitOn != 0);
    if (ItemRef mark = SetUpBox(dialog, kMarkBox, record.markRemoved)) sADMItem->Enable(mark, record.effects == 0);
    shell::HookItem(dialog, kDialogOK, ReadRaviskDialog);
    return kNoErr;
}

void ReadRaviskDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || sADMDialog == nullptr) return;
    sADMItem->DefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* record = static_cast<RaviskParameters*>(sADMDialog->GetUserData(dialog));
    if (record == nullptr) return;
    if (ItemRef deviation = shell::DialogItem(dialog, kDeviationItem)) record->maxDeviation = sADMItem->GetFloatValue(deviation);
    if (ItemRef angle = shell::DialogItem(dialog, kAngleItem)) record->angleLimit = sADMItem->GetFloatValue(angle);
    record->angleLimitOn = ReadBox(dialog, kAngleLimitBox, record->angleLimitOn);
    record->jitter = ReadBox(dialog, kJitterBox, record->jitter);
    record->markRemoved = ReadBox(dialog, kMarkBox, record->markRemoved);
}

}  // namespace ravisk
