// The template plug-in shell: entry, suite acquisition, lifecycle, dispatch,
// the error report and the About box.
//
// The host calls PluginMain for everything. "SP Access" calls (unload,
// reload) are answered without suites; every other call runs inside one
// acquisition of the module's suite table: the start-up, shutdown and About
// calls by the shell, everything else by the module's dispatch. A result
// other than 0, kAlreadyReported, kSuiteNotFound and kCancelled is shown in
// the error box before the suites are released; the result then goes back
// to the host unchanged (32 bits, never narrowed).
//
// What needs the module's SHELL_MODULE description: the lifecycle handlers,
// the template dispatch, the forms of the suite walks without a table, and
// everything in filters.hpp that registers or runs filters. The rest (suite
// walks with an explicit table, the error report, the About box, the item
// procedures, the string routines) also serves a module with a shell of its
// own, and does not bring PluginMain along.
#ifndef CARTO_SHELL_SHELL_HPP
#define CARTO_SHELL_SHELL_HPP

#include <shell/module.hpp>
#include <shell/strings.hpp>
#include <shell/suites.hpp>

#include <sdk/sdk.h>

#include <cstdint>
#include <span>

namespace shell {

// Resource ids of the shell.
inline constexpr int32_t kFilterTitleListId = 16000;  // category and title pairs from entry 1
inline constexpr int32_t kErrorMessageListId = 16050; // code text and message pairs from entry 1
inline constexpr int32_t kAboutDialogId = 16050;
inline constexpr int32_t kErrorDialogId = 16051;
inline constexpr int32_t kParameterDialogId = 16100;

// The error-list search reads at most this many entries.
inline constexpr int32_t kErrorMessageListBound = 200;

// ---- suites ----------------------------------------------------------------

// Acquires every row of the module's suite table when no acquisition is
// open, and counts the acquisition in every case (also after a failure). The
// first row that fails ends the walk with its error; when the dialog
// manager's basic suite is already held, it shows
// "Error: %d, suite: %s, version: %d!" first.
ErrorCode AcquireSuiteTable(const BasicServices* basic, std::span<const SuiteTableEntry> table);
ErrorCode AcquireSuiteTable(const BasicServices* basic);  // the module's own table

// Counts one acquisition off; the last one releases, in table order, the
// rows that the acquisition actually got (duplicates included) and clears
// their variables. Returns the first release error, 0 when nothing was
// released. The count never goes below 0.
ErrorCode ReleaseSuiteTable(const BasicServices* basic, std::span<const SuiteTableEntry> table);
ErrorCode ReleaseSuiteTable(const BasicServices* basic);  // the module's own table

// Forgets every acquisition (the code was reloaded: what was held went with
// the old code) and clears the table's variables.
void ResetSuiteTable(std::span<const SuiteTableEntry> table);

// Acquisitions not yet matched by a release.
int16_t SuiteNesting() noexcept;

// String comparison through the basic services of the current call.
bool IsEqual(const char* a, const char* b);

// ---- lifecycle -------------------------------------------------------------

ErrorCode HandleStartup(HostMessage* message);
ErrorCode HandleShutdown(HostMessage* message);
ErrorCode HandleUnload(HostMessage* message);
ErrorCode HandleReload(HostMessage* message);
ErrorCode HandleAbout(HostMessage* message);

// ---- dispatch --------------------------------------------------------------

// The template's routing: "AI Menu" (Go: kSelectionInvalid, Update: 0),
// "AI Filter" (Get Parameters, Go), "AI File Format" when the module has
// file-format hooks; 0 for everything else. A module with a dispatch of its
// own may call it for the callers it does not handle.
ErrorCode DispatchTemplateMessage(const char* caller, const char* selector, void* message);
ErrorCode HandleMenuGo(MenuMessage* message);
ErrorCode HandleMenuUpdate(MenuMessage* message);

// ---- error report and About box -------------------------------------------

// What the error box shows.
struct ErrorDialogRecord {
    char message[256];
    char code[20];
};
static_assert(sizeof(ErrorDialogRecord) == 276);

// Shows the error box for code: the message that the error list gives for
// it (the "<Others>" message when it lists no such code) and the code as
// decimal text, or as its four characters when the upper 16 bits are
// neither all zeros nor all ones. Silent for 0 and kCancelled, when the
// dialog manager's basic, dialog or item suite is not held, and when the
// list yields no message.
void ReportErrorCode(HostMessage* message, ErrorCode code);

// Builds the record that ReportErrorCode shows; false when there is nothing
// to show.
bool FindErrorMessage(HostMessage* message, ErrorCode code, ErrorDialogRecord* record);

ErrorCode ShowErrorDialog(HostMessage* message, ErrorDialogRecord* record);
ErrorCode InitErrorDialog(DialogRef dialog);
int32_t ShowAboutDialog(HostMessage* message);
ErrorCode InitAboutDialog(DialogRef dialog);

// Hands an item's notification to the dialog manager's default handling
// (OK and Cancel end a modal dialog there).
void PassToDefaultNotify(ItemRef item, NotifierRef notifier);

// ---- template routines that no module calls -------------------------------

// Adds "Shell Menu Item" to the host's "Tool Palettes" group.
ErrorCode AddShellMenuItem(HostMessage* message);
// Disposes of a memory handle when it is not null.
ErrorCode DisposeHandleIfSet(MemHandle handle);
// Adds "<plug-in name>..." to the shared About sub-menu through the kit's
// About helper and keeps the item in the globals.
ErrorCode RegisterAboutMenuItem(HostMessage* message);

}  // namespace shell

#endif
