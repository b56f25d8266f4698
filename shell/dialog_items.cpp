// Item procedures and the init and OK helpers of the parameter dialogs.
// Every routine tolerates a dialog without the item it names, an item
// without a list and a list without an active entry.
#include <shell/filters.hpp>
#include <shell/shell.hpp>

namespace shell {

namespace {

EntryRef ActiveEntry(ItemRef item) {
    if (item == nullptr || sADMItem == nullptr || sADMList == nullptr) return nullptr;
    ListRef list = sADMItem->GetList(item);
    return list != nullptr ? sADMList->GetActiveEntry(list) : nullptr;
}

}  // namespace

void PassToDefaultNotify(ItemRef item, NotifierRef notifier) {
    if (item != nullptr && sADMItem != nullptr && sADMItem->DefaultNotify != nullptr) sADMItem->DefaultNotify(item, notifier);
}

bool IsUserChanged(NotifierRef notifier) {
    return notifier != nullptr && sADMNotifier != nullptr &&
           sADMNotifier->IsNotifierType(notifier, kNotifierUserChanged) != 0;
}

void OnUserChanged(ItemRef item, NotifierRef notifier) {
    if (IsUserChanged(notifier)) (void)ReadActiveEntry(item);
}

int32_t ReadActiveEntry(ItemRef item) {
    EntryRef entry = ActiveEntry(item);
    return (entry != nullptr && sADMEntry != nullptr) ? sADMEntry->GetID(entry) : 0;
}

int32_t ReadActiveEntryPosition(ItemRef item) {
    EntryRef entry = ActiveEntry(item);
    return (entry != nullptr && sADMEntry != nullptr) ? sADMEntry->GetIndex(entry) : 0;
}

void ReadActiveEntryText(ItemRef item, char* text, std::size_t size) {
    if (text == nullptr || size == 0) return;
    text[0] = '\0';
    EntryRef entry = ActiveEntry(item);
    if (entry == nullptr || sADMEntry == nullptr) return;
    sADMEntry->GetText(entry, text, static_cast<int32_t>(size));
    text[size - 1] = '\0';
}

void EnableItemByCheckbox(ItemRef item, NotifierRef notifier, int32_t target) {
    if (!IsUserChanged(notifier) || item == nullptr || sADMItem == nullptr) return;
    const int32_t on = sADMItem->GetBooleanValue(item);
    if (ItemRef other = DialogItem(sADMItem->GetDialog(item), target); other != nullptr) sADMItem->Enable(other, on != 0);
}

void OnCheckboxEnableItem8(ItemRef item, NotifierRef notifier) { EnableItemByCheckbox(item, notifier, 8); }

ErrorCode HookNoticeItem(DialogRef dialog, int32_t itemId) {
    HookItem(dialog, itemId, PassToDefaultNotify);
    return kNoErr;
}

ItemRef DialogItem(DialogRef dialog, int32_t itemId) {
    if (dialog == nullptr || sADMDialog == nullptr) return nullptr;
    return sADMDialog->GetItem(dialog, itemId);
}

void HookItem(DialogRef dialog, int32_t itemId, ItemNotifyProc proc) {
    if (ItemRef item = DialogItem(dialog, itemId); item != nullptr && sADMItem != nullptr)
        sADMItem->SetNotifyProc(item, proc);
}

void SetUpPopup(DialogRef dialog, int32_t itemId, int32_t menuId, int32_t entryNumber) {
    ItemRef item = DialogItem(dialog, itemId);
    if (item == nullptr || sADMItem == nullptr) return;
    sADMItem->SetNotifyProc(item, OnUserChanged);
    if (ListRef list = sADMItem->GetList(item); list != nullptr && sADMList != nullptr) {
        if (menuId != 0) sADMList->SetMenuID(list, menuId);
        if (EntryRef entry = sADMList->GetEntry(list, entryNumber); entry != nullptr && sADMEntry != nullptr)
            sADMEntry->Select(entry, 1);
    }
    sADMItem->Activate(item, 1);
}

void SetUpTextPopup(DialogRef dialog, int32_t itemId, int32_t menuId, const std::vector<std::string>& texts,
                    int32_t active) {
    ItemRef popup = DialogItem(dialog, itemId);
    if (popup == nullptr || sADMItem == nullptr || sADMList == nullptr || sADMEntry == nullptr) return;
    sADMItem->SetNotifyProc(popup, OnUserChanged);
    if (ListRef list = sADMItem->GetList(popup)) {
        sADMList->SetMenuID(list, menuId);
        int32_t position = 0;
        for (const std::string& text : texts) {
            if (EntryRef entry = sADMList->InsertEntry(list, position)) {
                sADMEntry->SetText(entry, text.c_str());
                sADMEntry->SetID(entry, position);
                ++position;
            }
        }
        if (EntryRef chosen = sADMList->IndexEntry(list, active)) sADMEntry->Select(chosen, 1);
    }
    sADMItem->Activate(popup, 1);
}

void SetUpLayerPopup(DialogRef dialog, int32_t itemId, int32_t menuId, LayerChoice choice, int32_t active) {
    if (DialogItem(dialog, itemId) == nullptr || sLayer == nullptr) return;
    std::vector<std::string> titles;
    LayerHandle layer = nullptr;
    for (ErrorCode err = sLayer->GetFirstLayer(&layer); err == kNoErr && layer;
         err = sLayer->GetNextLayer(layer, &layer)) {
        int32_t editable = 0, visible = 0, hasSelected = 0;
        sLayer->GetLayerEditable(layer, &editable);
        sLayer->GetLayerVisible(layer, &visible);
        sLayer->LayerHasSelectedArt(layer, &hasSelected);
        if (choice == LayerChoice::kWithSelectedArtAnyState) {
            if (hasSelected == 0) continue;
        } else {
            if (!editable || !visible) continue;
            if (choice != LayerChoice::kAny && (hasSelected != 0) != (choice == LayerChoice::kWithSelectedArt))
                continue;
        }
        char title[kLayerTitleSize];
        if (sLayer->GetLayerTitle(layer, title, static_cast<int32_t>(sizeof title)) != kNoErr) continue;
        titles.emplace_back(title);
    }
    SetUpTextPopup(dialog, itemId, menuId, titles, active);
}

void SetUpEditText(DialogRef dialog, int32_t itemId, const char* text) {
    ItemRef item = DialogItem(dialog, itemId);
    if (item == nullptr || sADMItem == nullptr) return;
    sADMItem->SetText(item, text != nullptr ? text : "");
    sADMItem->Activate(item, 1);
    sADMItem->SelectAll(item);
}

void SetUpEditValue(DialogRef dialog, int32_t itemId, float value) {
    ItemRef item = DialogItem(dialog, itemId);
    if (item == nullptr || sADMItem == nullptr) return;
    sADMItem->SetFloatValue(item, value);
    sADMItem->Activate(item, 1);
    sADMItem->SelectAll(item);
}

void ReadItemText(DialogRef dialog, int32_t itemId, char* text, std::size_t size) {
    if (text == nullptr || size == 0) return;
    text[0] = '\0';
    ItemRef item = DialogItem(dialog, itemId);
    if (item == nullptr || sADMItem == nullptr) return;
    sADMItem->GetText(item, text, static_cast<int32_t>(size));
    text[size - 1] = '\0';
}

}  // namespace shell
