// plughost: loads the plug-in modules, opens an SVG map, runs a filter, live
// effect, file format, palette, tool or a whole batch of them on it and
// saves the result.
#include "plughost.hpp"
#include "suggest.hpp"

#include <host/runtime/huge_heap.hpp>
#include <host/runtime/stream_target.hpp>
#include <host/runtime/temporary_files.hpp>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#ifndef PLUGHOST_DEFAULT_PLUGINS_DIR
#define PLUGHOST_DEFAULT_PLUGINS_DIR "plugins"
#endif
#ifndef PLUGHOST_VERSION
#define PLUGHOST_VERSION "0"
#endif

namespace {

using plughost::Command;
using plughost::Options;

// A count of polls, 1 to 9223372036854775807, as written: the text itself
// is read, so that a number beyond 64 bits is refused like any other out of
// range, never taken as a value it does not say.
CLI::Validator pollCount() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int64_t value = 0;
            const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(begin, end, value);
            if (ec == std::errc() && ptr == end && value >= 1) return {};
            return "Value " + text + " not in range 1 to " + std::to_string(INT64_MAX);
        },
        "INT in [1 - " + std::to_string(INT64_MAX) + "]");
}

// The options every command that starts the modules takes.
void addHost(CLI::App& sub, Options& o) {
    sub.add_option("--plugins", o.pluginsDir, "folder of the plug-in modules")->capture_default_str();
    sub.add_option("--preferences", o.preferences,
                   "preferences file (default: plughost/preferences.json in the user's configuration folder)");
    sub.add_flag("--no-preferences", o.noPreferences, "keep preferences for this run only");
    sub.add_option("--max-objects", o.maxObjects,
                   "the most objects the document may hold; creating more fails with the host's memory error "
                   "(default and at most 4000000, what the SVG reader takes)")
        ->check(CLI::Range(size_t{1}, size_t{4'000'000}));
}

// And those of the commands that work on a document.
void addDocument(CLI::App& sub, Options& o, bool dialogs = true) {
    addHost(sub, o);
    sub.add_option("--select", o.select,
                   "replace the selection read from the file: all, none, layer:TITLE or name:TEXT (repeatable; a "
                   "layer or name that nothing carries is refused)")
        ->take_all()
        ->allow_extra_args(false)
        ->check(
            [](const std::string& spec) -> std::string {
                if (spec == "all" || spec == "none") return {};
                if (spec.rfind("layer:", 0) == 0 && spec.size() > 6) return {};
                if (spec.rfind("name:", 0) == 0 && spec.size() > 5) return {};
                return "a selection is all, none, layer:TITLE or name:TEXT, not \"" + spec + "\"";
            },
            "SPEC");
    sub.add_option("--cancel-after", o.cancelAfter,
                   "the cancel check answers yes from its N-th poll; a run it stopped is cancelled (exit 2, nothing "
                   "saved)")
        ->check(pollCount());
    if (dialogs) sub.add_option("--dialogs", o.dialogs, "dialog script (JSON)");
}

// --place FORMAT=FILE, for the commands that run a filter's dialogs.
void addPlacements(CLI::App& sub, Options& o, const std::string& before) {
    sub.add_option("--place", o.place,
                   "place FILE with file format FORMAT (name or menu title) before " + before +
                       ", in the same host run, so that the module still holds what it read (a rename table, "
                       "statistic data); repeatable, in order; a placement that does not answer 0, or whose module "
                       "reports in the message log that it could not read the file, ends the command")
        ->check(
            [](const std::string& spec) -> std::string {
                const size_t eq = spec.find('=');
                if (eq != std::string::npos && eq > 0 && eq + 1 < spec.size()) return {};
                return "a placement is FORMAT=FILE, not \"" + spec + "\"";
            },
            "FORMAT=FILE");
}

std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* opt : app.get_options()) {
        for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
        for (const auto& s : opt->get_snames()) names.push_back("-" + s);
    }
    return names;
}

// The first word the command line gave that names nothing, with what it
// may have meant; empty when there is none.
std::string unknownWord(CLI::App& app) {
    std::vector<std::string> globals = optionNames(app);
    for (CLI::App* sub : app.get_subcommands()) {
        for (const std::string& word : sub->remaining()) {
            std::vector<std::string> names = optionNames(*sub);
            names.insert(names.end(), globals.begin(), globals.end());
            if (word.rfind("-", 0) == 0)
                return "unknown option " + word + " for " + sub->get_name() + plughost::didYouMean(word, names);
            return "unexpected argument \"" + word + "\" for " + sub->get_name();
        }
    }
    for (const std::string& word : app.remaining()) {
        // A subcommand's unknown options fall through to here.
        if (word.rfind("-", 0) == 0) {
            std::string after;
            for (CLI::App* sub : app.get_subcommands()) {
                std::vector<std::string> names = optionNames(*sub);
                globals.insert(globals.end(), names.begin(), names.end());
                after = " for " + sub->get_name();
            }
            return "unknown option " + word + after + plughost::didYouMean(word, globals);
        }
        std::vector<std::string> commands;
        for (const CLI::App* sub : app.get_subcommands({})) commands.push_back(sub->get_name());
        return "unknown command " + word + plughost::didYouMean(word, commands);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // A standard descriptor the shell closed (>&-) stays closed for what the
    // run writes, and no file the run opens takes its number.
    host::holdStandardDescriptors();
    // Whole sheets are read into many small blocks: huge pages behind the
    // heap spare most of the page faults.
    host::preferHugePageHeap(size_t{1} << 30);
    Options o;
    o.pluginsDir = PLUGHOST_DEFAULT_PLUGINS_DIR;

    CLI::App app{"plughost: runs the cartographic plug-in modules on SVG maps"};
    app.require_subcommand(1);
    app.allow_extras();
    app.fallthrough();
    app.set_version_flag("--version", "plughost " PLUGHOST_VERSION);
    app.add_flag("--quiet,-q", o.quiet, "print only errors, error boxes, alerts and the change summaries");
    // The options every command that starts the modules takes are taken
    // before the command too (plughost --plugins DIR run ...).
    app.add_option("--plugins", o.pluginsDir, "folder of the plug-in modules (also after the command)");
    app.add_option("--preferences", o.preferences, "preferences file (also after the command)");
    app.add_flag("--no-preferences", o.noPreferences, "keep preferences for this run only (also after the command)");
    app.add_option("--max-objects", o.maxObjects, "the most objects the document may hold (also after the command)")
        ->check(CLI::Range(size_t{1}, size_t{4'000'000}));

    CLI::App* list = app.add_subcommand("list", "list the modules and what they registered");
    addHost(*list, o);
    list->add_flag("--verbose", o.verbose, "also name the files of the plug-ins folder that are no modules");

    CLI::App* run = app.add_subcommand("run", "run a filter (its parameter dialog, then the filter) and save");
    run->add_option("--filter", o.name, "filter title or internal name (MODULE:NAME picks one module)")->required();
    run->add_option("--in", o.in, "input SVG")->required();
    run->add_option("--out", o.out, "output SVG, written when the filter answered 0")->required();
    addPlacements(*run, o, "the filter");
    addDocument(*run, o);

    CLI::App* effect = app.add_subcommand("effect", "apply a live effect to the selected art and save");
    effect->add_option("--effect", o.name, "live effect title or name")->required();
    effect->add_option("--in", o.in, "input SVG")->required();
    effect->add_option("--out", o.out, "output SVG, written when the effect answered 0")->required();
    addDocument(*effect, o);

    auto fileFormat = [&](const char* name, const char* help) {
        CLI::App* sub = app.add_subcommand(name, help);
        sub->add_option("--format", o.name, "file format name or menu title")->required();
        sub->add_option("--file", o.file, "the data file")->required();
        sub->add_option("--in", o.in, "input SVG (default: a new document)");
        sub->add_option("--out", o.out, "output SVG, written when the format answered 0");
        addDocument(*sub, o);
        return sub;
    };
    CLI::App* open = fileFormat("open", "open a data file as a new document");
    CLI::App* place = fileFormat("place", "place a data file into the document");
    CLI::App* exportCmd = fileFormat(
        "export",
        "export the data a module holds to a file; a module holds what was read in the same host run: "
        "place it with --place, or export in a batch after the steps that read and change it");
    addPlacements(*exportCmd, o, "the export");

    CLI::App* palette = app.add_subcommand("palette", "drive a floating palette with a dialog script and save");
    palette->add_option("--palette", o.name, "palette: its dialog name or its window-menu item")->required();
    palette->add_option("--in", o.in, "input SVG")->required();
    palette->add_option("--out", o.out, "output SVG")->required();
    addDocument(*palette, o);
    palette->get_option("--dialogs")->required();

    CLI::App* tool = app.add_subcommand("tool", "drag with a tool and save");
    tool->add_option("--tool", o.name, "tool name or title")->required();
    tool->add_option("--in", o.in, "input SVG")->required();
    tool->add_option("--out", o.out, "output SVG")->required();
    tool->add_option("--drag", o.drag, "points X,Y in document points: press, drags, release at the last")
        ->required()
        ->expected(1, -1);
    addDocument(*tool, o);

    CLI::App* log = app.add_subcommand("log", "print a document's message log, newest last");
    log->add_option("document", o.logDocument, "SVG document")->required();

    CLI::App* batch = app.add_subcommand("batch", "run the steps of a batch script (JSON) in one host run");
    batch->add_option("script", o.script, "the script; - reads it from standard input")->required();
    addHost(*batch, o);
    batch->add_option("--cancel-after", o.cancelAfter,
                      "the cancel check answers yes from its N-th poll; the step it stopped is cancelled and the "
                      "batch stops (exit 2)")
        ->check(pollCount());

    CLI::App* describe =
        app.add_subcommand("describe", "print the dialogs of a filter, live effect or palette as a dialog script");
    std::string describeFilter, describeEffect, describePalette;
    auto* dFilter = describe->add_option("--filter", describeFilter, "filter title or internal name");
    auto* dEffect = describe->add_option("--effect", describeEffect, "live effect title or name");
    auto* dPalette = describe->add_option("--palette", describePalette, "palette: dialog name or window-menu item");
    dFilter->excludes(dEffect)->excludes(dPalette);
    dEffect->excludes(dPalette);
    describe->add_option("--in", o.in, "the document the dialogs' init sees (default: a new document)");
    addPlacements(*describe, o, "the dialogs");
    addDocument(*describe, o, false);
    describe->add_option("--dialogs", o.dialogs,
                         "dialog script (JSON): a dialog it has an entry for runs as scripted, for example to "
                         "reach the dialogs that open after another's OK; the others are described");

    std::string unknown;
    try {
        app.parse(argc, argv);
        unknown = unknownWord(app);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // A mistyped option or command explains the rest (a required option "missing").
        unknown = unknownWord(app);
        if (unknown.empty()) unknown = e.what();
    }
    if (!unknown.empty()) {
        std::cerr << "plughost: " << unknown << "\n";
        std::cerr << "Run with --help for more information.\n";
        return plughost::kExitUsage;
    }

    if (describe->parsed()) {
        if (dFilter->count() + dEffect->count() + dPalette->count() != 1) {
            std::cerr << "plughost: describe needs one of --filter, --effect, --palette\n";
            return plughost::kExitUsage;
        }
        o.describe = dFilter->count()   ? plughost::DescribeTarget::Filter
                     : dEffect->count() ? plughost::DescribeTarget::Effect
                                        : plughost::DescribeTarget::Palette;
        o.name = dFilter->count() ? describeFilter : dEffect->count() ? describeEffect : describePalette;
    }

    const std::pair<CLI::App*, Command> commands[] = {
        {list, Command::List},       {run, Command::Run},     {effect, Command::Effect},
        {open, Command::Open},       {place, Command::Place}, {exportCmd, Command::Export},
        {palette, Command::Palette}, {tool, Command::Tool},   {log, Command::Log},
        {batch, Command::Batch},     {describe, Command::Describe}};
    for (const auto& [sub, command] : commands)
        if (sub->parsed()) o.command = command;
    // A document being saved when the run is stopped leaves no partial file.
    host::removeTemporaryFilesOnSignals();
    return plughost::run(o, std::cin, std::cout, std::cerr);
}
