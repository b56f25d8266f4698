// plughost: loads the plug-in modules, opens an SVG map, runs a filter, live
// effect, file format, palette or tool on it and saves the result.
#include "plughost.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

#ifndef PLUGHOST_DEFAULT_PLUGINS_DIR
#define PLUGHOST_DEFAULT_PLUGINS_DIR "plugins"
#endif

namespace {

using plughost::Command;
using plughost::Options;

// The options every command that starts the modules takes.
void addCommon(CLI::App& sub, Options& o, bool document) {
    sub.add_option("--plugins", o.pluginsDir, "folder of the plug-in modules")->capture_default_str();
    sub.add_option("--preferences", o.preferences,
                   "preferences file (default: plughost/preferences.json in the user's configuration folder)");
    sub.add_flag("--no-preferences", o.noPreferences, "keep preferences for this run only");
    if (!document) return;
    sub.add_option("--select", o.select,
                   "replace the selection read from the file: all, none, layer:TITLE or name:TEXT (repeatable)")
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
    sub.add_option("--cancel-after", o.cancelAfter, "the cancel check answers yes from its N-th poll")
        ->check(CLI::Range(int64_t{1}, INT64_MAX));
    sub.add_option("--dialogs", o.dialogs, "dialog script (JSON)");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.pluginsDir = PLUGHOST_DEFAULT_PLUGINS_DIR;

    CLI::App app{"plughost: runs the cartographic plug-in modules on SVG maps"};
    app.require_subcommand(1);

    CLI::App* list = app.add_subcommand("list", "list the modules and what they registered");
    addCommon(*list, o, false);

    CLI::App* run = app.add_subcommand("run", "run a filter (its parameter dialog, then the filter) and save");
    run->add_option("--filter", o.name, "filter title or internal name (MODULE:NAME picks one module)")->required();
    run->add_option("--in", o.in, "input SVG")->required();
    run->add_option("--out", o.out, "output SVG, written when the filter answered 0")->required();
    run->add_option("--place", o.place,
                    "place FILE with file format FORMAT (name or menu title) before the filter, in the same "
                    "host run, so that the module still holds what it read (a rename table); repeatable, in "
                    "order; a placement that does not answer 0 ends the command")
        ->check(
            [](const std::string& spec) -> std::string {
                const size_t eq = spec.find('=');
                if (eq != std::string::npos && eq > 0 && eq + 1 < spec.size()) return {};
                return "a placement is FORMAT=FILE, not \"" + spec + "\"";
            },
            "FORMAT=FILE");
    addCommon(*run, o, true);

    CLI::App* effect = app.add_subcommand("effect", "apply a live effect to the selected art and save");
    effect->add_option("--effect", o.name, "live effect title or name")->required();
    effect->add_option("--in", o.in, "input SVG")->required();
    effect->add_option("--out", o.out, "output SVG, written when the effect answered 0")->required();
    addCommon(*effect, o, true);

    auto fileFormat = [&](const char* name, const char* help, bool inRequired) {
        CLI::App* sub = app.add_subcommand(name, help);
        sub->add_option("--format", o.name, "file format name or menu title")->required();
        sub->add_option("--file", o.file, "the data file")->required();
        auto* in = sub->add_option("--in", o.in, "input SVG (default: a new document)");
        if (inRequired) in->required();
        sub->add_option("--out", o.out, "output SVG, written when the format answered 0");
        addCommon(*sub, o, true);
        return sub;
    };
    CLI::App* open = fileFormat("open", "open a data file as a new document", false);
    CLI::App* place = fileFormat("place", "place a data file into the document", false);
    CLI::App* exportCmd = fileFormat("export", "export the document's data to a file", false);

    CLI::App* palette = app.add_subcommand("palette", "drive a floating palette with a dialog script and save");
    palette->add_option("--palette", o.name, "palette: its dialog name or its window-menu item")->required();
    palette->add_option("--in", o.in, "input SVG")->required();
    palette->add_option("--out", o.out, "output SVG")->required();
    addCommon(*palette, o, true);
    palette->get_option("--dialogs")->required();

    CLI::App* tool = app.add_subcommand("tool", "drag with a tool and save");
    tool->add_option("--tool", o.name, "tool name or title")->required();
    tool->add_option("--in", o.in, "input SVG")->required();
    tool->add_option("--out", o.out, "output SVG")->required();
    tool->add_option("--drag", o.drag, "points X,Y in document points: press, drags, release at the last")
        ->required()
        ->expected(1, -1);
    addCommon(*tool, o, true);

    CLI::App* log = app.add_subcommand("log", "print a document's message log, newest last");
    log->add_option("document", o.logDocument, "SVG document")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "plughost: " << e.what() << "\n";
        std::cerr << "Run with --help for more information.\n";
        return plughost::kExitUsage;
    }

    const std::pair<CLI::App*, Command> commands[] = {
        {list, Command::List},   {run, Command::Run},         {effect, Command::Effect},
        {open, Command::Open},   {place, Command::Place},     {exportCmd, Command::Export},
        {palette, Command::Palette}, {tool, Command::Tool},   {log, Command::Log}};
    for (const auto& [sub, command] : commands)
        if (sub->parsed()) o.command = command;
    return plughost::run(o, std::cout, std::cerr);
}
