// Keep Selected by Name: of the selected paths, only those whose own name or
// whose parent's name contains the typed text (case-sensitive, on the first
// 100 characters of each name) stay selected; the others are deselected.
// Other selected art is left as it is, and no geometry changes. The run
// needs the first object of the layer "VRO_SYMBOL_REFERENCES" and does
// nothing at all (no log entry either) when it cannot read it.
#ifndef PIMBREL_PIMBREL_HPP
#define PIMBREL_PIMBREL_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace pimbrel {

// Names and the search text are compared on at most this many bytes with the terminator.
inline constexpr std::size_t kNameSize = 101;

// The filter's parameter block, kept by the host with the filter: the search
// text, zero-terminated.
struct PimbrelParameters {
    char text[kNameSize];
};
static_assert(sizeof(PimbrelParameters) == 101);
static_assert(offsetof(PimbrelParameters, text) == 0);

inline constexpr const char* kDefaultSearchText = "Object Name";
inline constexpr const char* kSymbolReferenceLayer = "VRO_SYMBOL_REFERENCES";
inline constexpr int32_t kSearchTextItem = 4;

struct KeepCounts {
    int32_t selected = 0;  // selected paths looked at
    int32_t kept = 0;      // of them, those that stay selected
};

// 1 when part occurs in text (bytewise, case-sensitive); an empty part
// occurs in every text.
int32_t ContainsText(const char* text, const char* part);

// The operation on the current document. Host errors end the run at once
// (paths already handled keep their new state) and are returned; the log
// entry is appended only after a complete run. Without a selected path the
// result is kSelectionInvalid. The counts are stored when counts is not null.
ErrorCode KeepSelectedByName(const PimbrelParameters& parameters, KeepCounts* counts = nullptr);

// Writes the default search text into a zero-filled block.
void WriteDefaults(void* block);

// The dialog's init procedure and its OK procedure.
ErrorCode InitDialog(DialogRef dialog);
void ReadSearchText(ItemRef item, NotifierRef notifier);

}  // namespace pimbrel

#endif
