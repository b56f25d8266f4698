// The index of a plug-ins folder: what each module registered when all of
// them were started, written by the build beside the modules. A command
// that names a filter, effect, file format, tool or palette can then start
// only the modules that registered that name, without loading the others
// to find out.
//
// The index is used only while it describes the folder as it is: the same
// files, each with the size and modification time it had when the index
// was written. Anything else (no index, a damaged one, a file added,
// removed, rebuilt or touched since) reads as no index, and every module is
// started as without one.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host::inline loading {

// The file beside the modules; the plug-in manager never takes it for a module.
inline constexpr const char* kModuleIndexFile = "modules.index";

// The kinds of names, each as the runtime's finders compare them.
inline constexpr const char* kIndexedFilter = "filter";        // title and internal name
inline constexpr const char* kIndexedEffect = "live effect";   // title and name
inline constexpr const char* kIndexedFormat = "file format";   // name and menu title
inline constexpr const char* kIndexedTool = "tool";            // name and title
inline constexpr const char* kIndexedPalette = "palette";      // its floating dialog's name
inline constexpr const char* kIndexedPaletteItem = "palette item";  // a menu item of a module with a palette

struct IndexedFile {
    std::string fileName;
    uint64_t size = 0;
    int64_t modified = 0;  // the file's modification time, in the file clock's ticks
    bool started = false;  // a module that started; false also for files that are no modules
    std::vector<std::pair<std::string, std::string>> names;  // kind, name (UTF-8)
};

struct ModuleIndex {
    std::vector<IndexedFile> files;  // every regular file of the folder but the index

    // The file names of the modules that registered a name of kind equal to
    // name or, with qualified (finders that take "MODULE:NAME"), to the text
    // after any of its colons: every module a finder can match, perhaps a few
    // more. Empty when none did.
    std::set<std::string> holding(const std::string& kind, const std::string& name, bool qualified) const;
    // Whether a module file of the folder did not start when the index was
    // made (a command then starts all, so that the failure is reported).
    bool hasModuleThatFailed() const;
};

// The index as text, and back (nullopt for text that is no index).
std::string moduleIndexText(const ModuleIndex& index);
std::optional<ModuleIndex> parseModuleIndex(const std::string& text);

// The files of a plug-ins folder that an index lists: its regular files but
// the index; nullopt when the folder cannot be read.
std::optional<std::set<std::string>> indexedFolderFiles(const std::string& dir);

// Fills in the size and time of each file from the folder; false when a file cannot be read.
bool stampModuleIndex(const std::string& dir, ModuleIndex& index);
// Writes dir/modules.index (through a temporary file); false with a reason.
bool writeModuleIndex(const std::string& dir, const ModuleIndex& index, std::string& error);
// The folder's index when it is there and still describes the folder; else nullopt.
std::optional<ModuleIndex> readCurrentModuleIndex(const std::string& dir);

}  // namespace host::loading
