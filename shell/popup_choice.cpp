#include <shell/filters.hpp>
#include <shell/popup_choice.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <cstring>

namespace shell {

void WritePopupChoiceDefaults(void* block) {
    auto* p = static_cast<PopupChoiceParameters*>(block);
    p->firstEntry = 0;
    std::memset(p->firstText, 0, sizeof p->firstText);
    p->secondEntry = 0;
}

PopupChoiceParameters PopupChoicesOf(FilterMessage* message) {
    return ParametersOrDefaults<PopupChoiceParameters>(message, WritePopupChoiceDefaults);
}

void ReadPopupChoices(ItemRef item, NotifierRef notifier) {
    PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = DialogBlock<PopupChoiceParameters>(dialog);
    if (!block) return;
    ItemRef first = DialogItem(dialog, kFirstChoiceItem);
    block->firstEntry = static_cast<int16_t>(ReadActiveEntryPosition(first));
    ReadActiveEntryText(first, block->firstText, sizeof block->firstText);
    block->secondEntry = static_cast<int16_t>(ReadActiveEntryPosition(DialogItem(dialog, kSecondChoiceItem)));
}

}  // namespace shell
