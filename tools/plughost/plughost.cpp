// The commands of plughost.
#include "plughost.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

namespace plughost {

namespace {

// A progress line on a terminal, rewritten in place while an operation polls.
class ProgressLine {
public:
    explicit ProgressLine(std::ostream& err) : err_(err), terminal_(isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() { finish(); }
    void show(int32_t current, int32_t maximum, const std::string& text) {
        if (!terminal_) return;
        err_ << "\r" << (text.empty() ? "working" : text);
        if (maximum > 0) err_ << " " << current << "/" << maximum;
        err_ << "\033[K" << std::flush;
        shown_ = true;
    }
    void finish() {
        if (shown_) err_ << "\r\033[K" << std::flush;
        shown_ = false;
    }

private:
    std::ostream& err_;
    bool terminal_;
    bool shown_ = false;
};

std::optional<FloatPoint> parsePoint(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto number = [](std::string_view s, float& v) {
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && ptr == s.data() + s.size() && !s.empty() && std::isfinite(v);
    };
    FloatPoint p{0, 0};
    std::string_view s(text);
    if (!number(s.substr(0, comma), p.x) || !number(s.substr(comma + 1), p.y)) return std::nullopt;
    return p;
}

const char* optionVerbs(int32_t options) {
    static const char* const kVerbs[8] = {"-",          "open",         "export",         "open, export",
                                          "place",      "open, place",  "export, place", "open, export, place"};
    return kVerbs[options & 7];
}

// "Window > Tool Palettes > QOR Dialogs > ..." for a menu item.
std::string menuPath(const host::Registry& registry, const host::MenuItemRecord& item) {
    std::string path = host::displayText(item.text);
    const host::MenuGroupRecord* group = registry.menuGroupByName(item.groupName);
    for (int depth = 0; group && depth < 32; ++depth) {
        if (group->parentItem) {
            path = host::displayText(group->parentItem->text) + " > " + path;
            group = registry.menuGroupByName(group->parentItem->groupName);
        } else {
            path = host::displayText(group->name) + " > " + path;
            group = group->nearGroup.empty() ? nullptr : registry.menuGroupByName(group->nearGroup);
        }
    }
    return path;
}

void printListing(host::Host& h, const std::vector<host::LoadProblem>& problems, std::ostream& out) {
    host::Registry& reg = h.registry();
    std::map<std::string, std::string> problemOf;
    for (const auto& p : problems) problemOf[p.path] = p.reason;
    for (const auto& owned : h.plugins().modules()) {
        const host::Module& m = *owned;
        const PluginRef ref = m.ref();
        out << m.fileName << "  plug-in \"" << host::displayText(reg.pluginName(ref)) << "\"";
        if (!m.started) {
            auto it = problemOf.find(m.path);
            out << "  (not started" << (it != problemOf.end() ? ": " + it->second : std::string()) << ")\n";
            continue;
        }
        out << "\n";
        for (const auto& f : reg.filters())
            if (f->plugin == ref)
                out << "  filter       " << host::displayText(f->category) << " > " << host::displayText(f->title)
                    << "  [" << host::displayText(f->name) << "]\n";
        for (const auto& e : reg.liveEffects())
            if (e->plugin == ref)
                out << "  live effect  " << (e->category.empty() ? "" : host::displayText(e->category) + " > ")
                    << host::displayText(e->title) << "  [" << host::displayText(e->name) << "]\n";
        for (const auto& f : reg.fileFormats())
            if (f->plugin == ref)
                out << "  file format  " << host::displayText(f->name) << "  (." << host::displayText(f->extension)
                    << "; " << optionVerbs(f->options) << ")\n";
        for (const auto& i : reg.menuItems()) {
            if (i->plugin != ref) continue;
            bool madeByHost = false;
            for (const auto& f : reg.filters()) madeByHost |= f->menuItem == i.get();
            for (const auto& e : reg.liveEffects()) madeByHost |= e->menuItem == i.get();
            if (!madeByHost) out << "  menu item    " << menuPath(reg, *i) << "\n";
        }
        for (const auto& t : reg.tools())
            if (t->plugin == ref)
                out << "  tool         " << host::displayText(t->title) << "  [" << host::displayText(t->name)
                    << "]\n";
        for (const auto& d : h.dialogs().floatingDialogs())
            if (d.plugin == ref) out << "  palette      " << host::displayText(d.name) << "\n";
    }
    for (const auto& p : problems)
        if (!h.plugins().byFileName(std::filesystem::path(p.path).filename().string()))
            out << std::filesystem::path(p.path).filename().string() << "  (skipped: " << p.reason << ")\n";
}

int printLog(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string error;
    auto doc = host::readSvgFile(path, error);
    if (!doc) {
        err << "plughost: cannot read " << path << ": " << error << "\n";
        return kExitFailed;
    }
    for (const host::LogEntry& e : host::readMessageLog(*doc->dictionary)) {
        out << "#" << e.number << " " << e.title << "\n";
        for (const auto& line : e.lines) out << "    " << line << "\n";
    }
    return kExitOk;
}

// What a command came to, as an exit status with its message.
int finish(const host::RunResult& result, std::ostream& err) {
    if (result.refusedByHost()) {
        err << "plughost: " << result.problem << "\n";
        return kExitFailed;
    }
    if (result.code == kNoErr) return kExitOk;
    if (result.code == kCancelled) {
        err << "plughost: cancelled ('STOP')\n";
        return kExitCancelled;
    }
    err << "plughost: the module answered '" << host::errorCodeText(result.code) << "'\n";
    return kExitFailed;
}

}  // namespace

std::string defaultPreferencesFile() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return (base / "plughost" / "preferences.json").string();
}

int run(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.command == Command::Log) return printLog(o.logDocument, out, err);

    // Everything the command line names is checked before a module starts.
    std::vector<FloatPoint> points;
    for (const auto& text : o.drag) {
        auto p = parsePoint(text);
        if (!p) {
            err << "plughost: a drag point is X,Y in points, not \"" << text << "\"\n";
            return kExitUsage;
        }
        points.push_back(*p);
    }
    std::unique_ptr<host::Document> input;
    if (!o.in.empty()) {
        std::string error;
        input = host::readSvgFile(o.in, error);
        if (!input) {
            err << "plughost: cannot read " << o.in << ": " << error << "\n";
            return kExitFailed;
        }
    }

    host::HostOptions hostOptions;
    hostOptions.pluginsDir = o.pluginsDir;
    if (!o.noPreferences) {
        hostOptions.preferencesFile = o.preferences.empty() ? defaultPreferencesFile() : o.preferences;
        if (o.preferences.empty() && !hostOptions.preferencesFile.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(hostOptions.preferencesFile).parent_path(), ec);
        }
    }
    host::Host h(hostOptions);
    if (input) h.setDocument(std::move(input));
    if (!o.select.empty()) {
        std::string error;
        if (!host::applySelection(*h.document(), o.select, error)) {
            err << "plughost: " << error << "\n";
            return kExitFailed;
        }
    }
    if (!o.dialogs.empty()) {
        std::string error;
        if (!h.dialogs().loadScriptFile(o.dialogs, error)) {
            err << "plughost: " << error << "\n";
            return kExitFailed;
        }
    }
    ProgressLine progress(err);
    h.user().cancelAfter = o.cancelAfter;
    h.user().progress = [&](int32_t current, int32_t maximum, const std::string& text) {
        progress.show(current, maximum, text);
    };

    host::Runtime runtime(h);
    const std::vector<host::LoadProblem> problems = runtime.startup(o.pluginsDir);

    std::string usage;  // a name the command line gave that names nothing
    host::RunResult result;
    switch (o.command) {
        case Command::List: printListing(h, problems, out); break;
        case Command::Run:
            if (host::FilterRecord* f = runtime.findFilter(o.name, usage)) {
                // The placements first, in the same host run: the module keeps what it read.
                for (const auto& spec : o.place) {
                    const size_t eq = spec.find('=');
                    host::FileFormatRecord* format = runtime.findFileFormat(spec.substr(0, eq), usage);
                    if (!format) break;
                    result = runtime.placeFile(*format, spec.substr(eq + 1));
                    if (result.refusedByHost() || result.code != kNoErr) break;
                }
                if (usage.empty() && !result.refusedByHost() && result.code == kNoErr) result = runtime.runFilter(*f);
            }
            break;
        case Command::Effect:
            if (host::LiveEffectRecord* e = runtime.findLiveEffect(o.name, usage)) result = runtime.applyLiveEffect(*e);
            break;
        case Command::Open:
        case Command::Place:
        case Command::Export:
            if (host::FileFormatRecord* f = runtime.findFileFormat(o.name, usage)) {
                result = o.command == Command::Open    ? runtime.openFile(*f, o.file)
                         : o.command == Command::Place ? runtime.placeFile(*f, o.file)
                                                       : runtime.exportFile(*f, o.file);
            }
            break;
        case Command::Palette:
            if (auto palette = runtime.findPalette(o.name, usage)) result = runtime.drivePalette(*palette);
            break;
        case Command::Tool:
            if (host::ToolRecord* t = runtime.findTool(o.name, usage)) result = runtime.dragTool(*t, points);
            break;
        case Command::Log: break;
    }
    progress.finish();

    // The result is saved before the modules shut down, as the document stood
    // when the command ended.
    const bool succeeded = usage.empty() && !result.refusedByHost() && result.code == kNoErr;
    if (succeeded && !o.out.empty() && h.document()) {
        std::string error;
        if (!host::writeSvgFile(*h.document(), o.out, error)) {
            runtime.shutdown();
            out << h.transcript().text();
            err << "plughost: cannot write " << o.out << ": " << error << "\n";
            return kExitFailed;
        }
    }
    runtime.shutdown();
    if (!o.dialogs.empty()) h.dialogs().reportUnusedScriptEntries();
    out << h.transcript().text();
    for (const auto& p : problems)
        if (o.command != Command::List) err << "plughost: warning: " << p.path << ": " << p.reason << "\n";

    if (!usage.empty()) {
        err << "plughost: " << usage << "\n";
        return kExitUsage;
    }
    return finish(result, err);
}

}  // namespace plughost
