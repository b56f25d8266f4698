// Filter registration, the two filter handlers, the common parameter
// dialog, and the small item procedures that the parameter dialogs share.
//
// A filter module registers its filters at start-up from string list 16000
// (category and title pairs from entry 1, an empty category ends the list).
// "AI Get Parameters" for the module's own filter (entry 0) runs the
// parameter dialog on the parameter block that the host keeps with the
// filter; "AI Go" runs the operation. Lengths in the blocks are in points.
#ifndef CARTO_SHELL_FILTERS_HPP
#define CARTO_SHELL_FILTERS_HPP

#include <shell/module.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// Registers one filter per pair of the title list below the module's
// string-index bound (never more than filterHandles holds): adds the filter
// under the module's internal name with options 0, then asks for its menu
// item's automatic update (1, 0, 0, 2, 0, 0, 0). The first host error is
// returned at once and filterCount stays unwritten; otherwise filterCount
// is the number of filters and the result 0.
ErrorCode RegisterFilters(HostMessage* message);

// Entry 0 of filterHandles: the module's parameter dialog; any other filter: 0.
ErrorCode HandleFilterGetParameters(FilterMessage* message);

// Runs the operation. Without a parameter block (a repeat of the last
// filter before any dialog, or a filter other than entry 0) it runs on a
// temporary block with the module's defaults, disposed afterwards. Answers
// 0 unless the module hands the operation's result on.
ErrorCode HandleFilterGo(FilterMessage* message);

// The common parameter dialog: creates the block with the defaults into the
// message when the host has none yet, keeps a copy, runs the modal dialog
// (resource 16100) with the block as user data, and on any end other than
// OK writes the copy back byte for byte and answers kCancelled. The module's
// own ParameterDialog is used by the first form.
ErrorCode RunParameterDialog(FilterMessage* message);
ErrorCode RunParameterDialog(FilterMessage* message, const ParameterDialog& dialog);

// The common dialog's first step alone, for forms that check something before
// they show their dialog: creates the block with the defaults into the message
// when the host has none yet. The allocation's error, kOutOfMemory when no
// handle came back, otherwise 0 (also when there is a block already or the
// dialog has no block).
ErrorCode EnsureParameterBlock(FilterMessage* message, const ParameterDialog& dialog);

// The parameter block behind the message's handle, or null when there is
// none or it is smaller than minimumSize bytes.
void* ParameterBlock(FilterMessage* message, int32_t minimumSize);
template <class Block>
Block* ParameterBlockAs(FilterMessage* message) {
    return static_cast<Block*>(ParameterBlock(message, static_cast<int32_t>(sizeof(Block))));
}
// A copy of the message's parameter block, or the defaults that
// writeDefaults writes into a zero-filled block when there is none.
template <class Block>
Block ParametersOrDefaults(FilterMessage* message, void (*writeDefaults)(void*)) {
    Block parameters{};
    if (const Block* block = ParameterBlockAs<Block>(message))
        parameters = *block;
    else
        writeDefaults(&parameters);
    return parameters;
}
// A filter's run hook that is nothing but its operation on the parameters:
// Operation (a function or a captureless lambda taking const Block&) on
// ParametersOrDefaults of the message with WriteDefaults, its result the
// hook's. For ModuleHooks::runFilter.
template <class Block, void (*WriteDefaults)(void*), auto Operation>
ErrorCode RunOnParametersOrDefaults(FilterMessage* message) {
    return Operation(ParametersOrDefaults<Block>(message, WriteDefaults));
}

// Asks the live-effect suite for a menu item per title-list pair below entry
// 20, for the reserved live-effect handles of the globals (which nothing
// fills), and stores the number of items made.
ErrorCode RegisterLiveEffectMenuItems(HostMessage* message);

// ---- item procedures -------------------------------------------------------

// True for "ADM User Changed Notifier".
bool IsUserChanged(NotifierRef notifier);

// Notify procedure of popups: reads the active entry's number on a user
// change and drops it; the item's default handling is not called.
void OnUserChanged(ItemRef item, NotifierRef notifier);

// Number of the active entry of the item's list; 0 when the item, its list or
// an active entry is missing.
int32_t ReadActiveEntry(ItemRef item);
// Position (from 0) of the active entry; 0 when there is none.
int32_t ReadActiveEntryPosition(ItemRef item);
// Text of the active entry in at most size - 1 characters; empty when there is none.
void ReadActiveEntryText(ItemRef item, char* text, std::size_t size);

// Notify procedure of a check box: on a user change enables the target item
// of the same dialog when the box is on and disables it when off; other
// notifications are ignored. The target is a template argument because an
// item's notify procedure has no slot for it.
void EnableItemByCheckbox(ItemRef item, NotifierRef notifier, int32_t target);
template <int32_t Target>
void OnCheckboxEnableItem(ItemRef item, NotifierRef notifier) {
    EnableItemByCheckbox(item, notifier, Target);
}
// The form with item 8, which several template modules hook.
void OnCheckboxEnableItem8(ItemRef item, NotifierRef notifier);

// Init procedure of the small notice dialogs: hooks PassToDefaultNotify on
// the dialog's text item (16053 unless the dialog names another, as 151,
// 153, 171, 16051 or 16056) when the dialog has it (they normally do not, so
// OK keeps its default handling). Returns 0. The item id is a template
// argument because a dialog's init procedure has no slot for it.
ErrorCode HookNoticeItem(DialogRef dialog, int32_t itemId);
template <int32_t ItemId = 16053>
ErrorCode InitNoticeDialog(DialogRef dialog) {
    return HookNoticeItem(dialog, ItemId);
}

// ---- init and OK helpers (all safe on items a dialog does not have) --------

ItemRef DialogItem(DialogRef dialog, int32_t itemId);
void HookItem(DialogRef dialog, int32_t itemId, ItemNotifyProc proc);
// A popup: OnUserChanged as notify procedure, entries from a menu resource
// (menuId 0: keep the entries it has), the entry with that number selected,
// the popup made the active item.
void SetUpPopup(DialogRef dialog, int32_t itemId, int32_t menuId, int32_t entryNumber);
// Which layers a layer popup offers: visible and editable ones, except that
// kWithSelectedArtAnyState offers every layer holding selected art, also a
// locked or hidden one (so that the entries count as the layers with
// selected art do).
enum class LayerChoice { kWithSelectedArt, kWithoutSelectedArt, kAny, kWithSelectedArtAnyState };
inline constexpr std::size_t kLayerTitleSize = 101;  // titles are listed with at most 100 characters

// A popup of texts: OnUserChanged as notify procedure, the entries of the
// menu resource (its placeholder), and in front of them one entry per text,
// in order, with its position as number; the entry at position `active`
// selected (none when there is no such entry), the popup made the active item.
void SetUpTextPopup(DialogRef dialog, int32_t itemId, int32_t menuId, const std::vector<std::string>& texts,
                    int32_t active);
// A layer popup: OnUserChanged as notify procedure, the entries of the menu
// resource (its placeholder), and in front of them one entry per layer, top
// layer first, that is visible and editable and holds selected art (or holds
// none, or either), with the layer's title as text and its position as number; the
// entry at position `active` selected (none when there is no such entry, so
// that the placeholder stays shown), the popup made the active item.
void SetUpLayerPopup(DialogRef dialog, int32_t itemId, int32_t menuId, LayerChoice choice, int32_t active);
// An edit field: its text, made the active item with its whole text selected.
void SetUpEditText(DialogRef dialog, int32_t itemId, const char* text);
// A numeric field: its value (points for length fields), active, text selected.
void SetUpEditValue(DialogRef dialog, int32_t itemId, float value);
// The item's text in at most size - 1 characters; empty when there is no such item.
void ReadItemText(DialogRef dialog, int32_t itemId, char* text, std::size_t size);

template <class Block>
Block* DialogBlock(DialogRef dialog) {
    return (dialog != nullptr && sADMDialog != nullptr) ? static_cast<Block*>(sADMDialog->GetUserData(dialog))
                                                         : nullptr;
}
// A copy of the dialog's block, or the defaults when it has none.
template <class Block>
Block DialogBlockOrDefaults(DialogRef dialog, void (*writeDefaults)(void*)) {
    Block parameters{};
    if (const Block* block = DialogBlock<Block>(dialog))
        parameters = *block;
    else
        writeDefaults(&parameters);
    return parameters;
}

}  // namespace shell

#endif
