// The commands of plughost, apart from the command-line parsing: each one
// builds a host, starts the modules, does its work on the document and
// prints what the modules showed. Exit statuses: 0 the module answered 0,
// 2 it answered 'STOP', 1 any other answer or an error of the host (an
// unreadable file, a refused command), 64 a usage error (an option or a
// batch script that names nothing or gives a wrong value, an --out or
// --plugins folder that does not exist or cannot be used).
//
// Results (what the modules showed, listings, logs, descriptions) go to
// standard output; errors, warnings (dialog-script problems, modules that
// did not load) and the one-line change summary that follows every filter,
// effect, palette press and tool drag go to standard error. --quiet keeps
// only the errors and the summaries of the commands that run modules on a
// document.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace plughost {

enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitCancelled = 2, kExitUsage = 64 };

enum class Command { List, Run, Effect, Open, Place, Export, Palette, Tool, Log, Batch, Describe };

// What describe describes.
enum class DescribeTarget { Filter, Effect, Palette };

struct Options {
    Command command = Command::List;
    std::string pluginsDir;
    std::string preferences;  // empty: the user's configuration folder
    bool noPreferences = false;
    size_t maxObjects = 0;  // 0: the document's own limit
    bool quiet = false;
    bool verbose = false;  // list: also the files in the plug-ins folder that are no modules
    std::vector<std::string> select;
    int64_t cancelAfter = -1;
    std::string in;
    std::string out;
    std::string dialogs;
    std::string name;  // filter, effect, format, palette or tool
    std::string file;  // the data file of open, place and export
    std::vector<std::string> place;  // run: FORMAT=FILE, placed in order before the filter
    std::vector<std::string> drag;
    std::string logDocument;
    std::string script;  // batch: the script's path, "-" for standard input
    DescribeTarget describe = DescribeTarget::Filter;
};

// Runs one command; results go to out, errors, warnings and summaries to
// err; a batch script "-" is read from in.
int run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);

// The default preferences file: $XDG_CONFIG_HOME/plughost/preferences.json,
// else ~/.config/plughost/preferences.json; empty when neither can be found.
std::string defaultPreferencesFile();

}  // namespace plughost
