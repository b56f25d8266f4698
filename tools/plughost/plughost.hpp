// The commands of plughost, apart from the command-line parsing: each one
// builds a host, starts the modules, does its work on the document and
// prints what the modules showed. Exit statuses: 0 the module answered 0,
// 2 it answered 'STOP', 1 any other answer or an error of the host (an
// unreadable file, a refused command), 64 a usage error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace plughost {

enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitCancelled = 2, kExitUsage = 64 };

enum class Command { List, Run, Effect, Open, Place, Export, Palette, Tool, Log };

struct Options {
    Command command = Command::List;
    std::string pluginsDir;
    std::string preferences;  // empty: the user's configuration folder
    bool noPreferences = false;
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
};

// Runs one command; messages go to out (the transcript, listings) and err.
int run(const Options& options, std::ostream& out, std::ostream& err);

// The default preferences file: $XDG_CONFIG_HOME/plughost/preferences.json,
// else ~/.config/plughost/preferences.json; empty when neither can be found.
std::string defaultPreferencesFile();

}  // namespace plughost
