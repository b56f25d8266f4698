// Change Names: renames the selected objects with the rename table that the
// user placed beforehand (file format "Tab separated Excel ASCII text
// file"). For each selected path, compound path, group or symbol, in art
// order, the first rule whose old text occurs in the object's name replaces
// that first occurrence with its new text; renamed objects are deselected,
// the others are (left) selected. Layer titles are never changed. The run
// needs the first object of layer "VRO_SYMBOL_REFERENCES" and does nothing
// without it.
#ifndef TAVIRO_TAVIRO_HPP
#define TAVIRO_TAVIRO_HPP

#include "rename_table.hpp"

#include <shell/module.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace taviro {

// The filter's parameter block, kept by the host with the filter. The
// operation does not read it.
struct ChangeNamesParameters {
    int32_t layerNames;            // check box 6 "Namen von Layers", default 1
    int32_t selectedObjectNames;   // check box 7 "Namen von selektierten Objekten", default 0
    uint8_t reserved[108];
};
static_assert(sizeof(ChangeNamesParameters) == 116);
static_assert(offsetof(ChangeNamesParameters, layerNames) == 0);
static_assert(offsetof(ChangeNamesParameters, selectedObjectNames) == 4);

inline constexpr int32_t kLayerNamesItem = 6;
inline constexpr int32_t kSelectedObjectNamesItem = 7;

void WriteDefaults(void* block);
// The dialog's init procedure and OK procedure.
ErrorCode InitDialog(DialogRef dialog);
void StoreCheckBoxes(ItemRef item, NotifierRef notifier);

// The module's globals: the placed rename table (heap), owned here; null
// before the first successful placement.
struct TaviroGlobals : shell::PluginGlobals {
    RenameTable* renameTable;
};

inline constexpr const char* kFormatName = "Tab separated Excel ASCII text file";
inline constexpr const char* kFormatMenuTitle = "Tab separated Excel text file for Change Name";
inline constexpr const char* kSymbolReferenceLayer = "VRO_SYMBOL_REFERENCES";

// The largest rename table file read: far beyond any real table (99,999
// rules of two 255-character words are about 51 MB; extra TAB columns are
// allowed and take room too).
inline constexpr std::size_t kMaxRenameTableBytes = std::size_t{256} << 20;

// The message-log entry of a rename table that is refused.
inline constexpr const char* kRenameTableErrorTitle = "Read Rename Table Error";

// Reads a rename table file. kFileError, leaving table as it was, when the
// path is not a regular file (a folder, a device, a FIFO), cannot be read or
// holds more than kMaxRenameTableBytes. A file in UTF-16 (a spreadsheet's
// "Unicode text"), whose zero bytes would part every letter, is refused: it
// leaves table as it was, appends the entry kRenameTableErrorTitle that says
// why and answers 0.
ErrorCode ReadRenameTableFile(const char* path, std::unique_ptr<RenameTable>& table);

struct ChangeNamesCounts {
    int32_t stored = 0;   // rules of the table
    int32_t renamed = 0;  // objects renamed
};

// The operation on the current document with the given table (null: no
// table placed, nothing is renamed). Appends the message-log entry and
// answers the dictionary release result (1 counts as 0), or the first host
// error, which ends the run at once. Without the first object of layer
// "VRO_SYMBOL_REFERENCES" it answers 0 and does nothing, not even the log.
ErrorCode ChangeNames(const RenameTable* table, ChangeNamesCounts* counts = nullptr);

}  // namespace taviro

#endif
