// The parameter block and OK procedure shared by the filters whose dialog
// offers two popup choices (popup items 8 and 9): the position of each
// popup's active entry and the text of the first one.
#ifndef CARTO_SHELL_POPUP_CHOICE_HPP
#define CARTO_SHELL_POPUP_CHOICE_HPP

#include <shell/module.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace shell {

struct PopupChoiceParameters {
    int16_t firstEntry;    // position (from 0) of popup 8's active entry
    char firstText[101];   // that entry's text
    int16_t secondEntry;   // position of popup 9's active entry
};
static_assert(sizeof(PopupChoiceParameters) == 106);
static_assert(offsetof(PopupChoiceParameters, firstText) == 2);
static_assert(offsetof(PopupChoiceParameters, secondEntry) == 104);

inline constexpr int32_t kFirstChoiceItem = 8;
inline constexpr int32_t kSecondChoiceItem = 9;

// Both entries 0 and an empty text.
void WritePopupChoiceDefaults(void* block);

// The filter's parameter dialog of that block: "Dellmor Plug-in Dialog"
// (resource 16100) with the module's init procedure.
constexpr ParameterDialog PopupChoiceDialog(DialogInitProc init) {
    return ParameterDialog{.blockSize = static_cast<int32_t>(sizeof(PopupChoiceParameters)),
                           .writeDefaults = WritePopupChoiceDefaults,
                           .dialogName = "Dellmor Plug-in Dialog",
                           .init = init};
}

// The choices of the message's block; the defaults when it has none.
PopupChoiceParameters PopupChoicesOf(FilterMessage* message);

// OK procedure: passes the notification to item 1's default handling (which
// ends the dialog), then stores popup 8's active position and text and popup
// 9's active position into the dialog's block.
void ReadPopupChoices(ItemRef item, NotifierRef notifier);

}  // namespace shell

#endif
