// The commands of plughost.
#include "describe.hpp"
#include "plughost.hpp"
#include "session.hpp"
#include "suggest.hpp"
#include "summary.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/loading/module_index.hpp>
#include <host/model/document.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/input_file.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/runtime/stream_target.hpp>
#include <host/svg/svg.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace plughost {

namespace fs = std::filesystem;

// ---- Reporter, progress, shared checks ------------------------------------------

void Reporter::lines(std::ostream& to, const std::string& lead, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        errno = 0;
        // Names come from scripts and command lines as given: NUL, control
        // characters and bytes that are no UTF-8 show escaped.
        to << prefix_ << lead << escapedText(std::string_view(text).substr(start, end - start)) << "\n";
        if (&to == &out_) noteOutputCause();
        start = end + 1;
    }
}

void Reporter::noteOutputCause() {
    if (!out_ && !outCause_) outCause_ = errno;
}

void Reporter::flushOutput() {
    errno = 0;
    out_.flush();
    noteOutputCause();
}

bool Reporter::outputReached(const std::string& then) {
    if (outputLostSaid_) return false;
    flushOutput();
    if (out_) return true;
    outputLostSaid_ = true;
    const std::string why = host::standardOutputProblem(outCause_);
    error("cannot write standard output" + (why.empty() ? std::string() : ": " + why) +
          (then.empty() ? std::string() : "; " + then));
    return false;
}

void Reporter::result(const std::string& text) {
    if (!quiet_) lines(documentsOnOut_ ? err_ : out_, "", text);
}

void Reporter::warning(const std::string& text) {
    if (!quiet_) lines(err_, "plughost: warning: ", text);
}

void Reporter::note(const std::string& text) {
    if (!quiet_) lines(err_, "", text);
}

void Reporter::error(const std::string& text) { lines(err_, "plughost: ", text); }

void Reporter::summary(const ChangeSummary& summary) { lines(err_, "", summary.line()); }

void Reporter::transcript(const host::Transcript& transcript, size_t from) {
    const auto& events = transcript.events();
    for (size_t i = from; i < events.size(); ++i) {
        const auto kind = events[i].kind;
        if (kind == host::TranscriptEvent::Kind::ScriptProblem && events[i].refused)
            error(events[i].text());  // the script does not fit: an error, also when quiet
        else if (kind == host::TranscriptEvent::Kind::ScriptProblem)
            warning(events[i].text());
        else if (quiet_ && events[i].notice)
            lines(err_, "", events[i].text());  // what the module tells the user: quiet keeps it, on standard error
        else
            result(events[i].text());
    }
    flushOutput();
}

ProgressLine::ProgressLine(std::ostream& err) : err_(err), terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(int32_t current, int32_t maximum, const std::string& text) {
    if (!terminal_) return;
    err_ << "\r" << (text.empty() ? "working" : text);
    if (maximum > 0) err_ << " " << current << "/" << maximum;
    err_ << "\033[K" << std::flush;
    shown_ = true;
}

void ProgressLine::finish() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
}

host::HostOptions hostOptions(const Options& o, Reporter& report) {
    host::HostOptions options;
    options.warn = [&report](const std::string& text) { report.warning(text); };
    options.pluginsDir = o.pluginsDir;
    if (o.maxObjects > 0) options.maxArt = o.maxObjects;
    if (!o.noPreferences) {
        options.preferencesFile = o.preferences.empty() ? defaultPreferencesFile() : o.preferences;
        if (o.preferences.empty() && !options.preferencesFile.empty()) {
            std::error_code ec;
            fs::create_directories(fs::path(options.preferencesFile).parent_path(), ec);
        }
    }
    return options;
}

host::RunResult withHostCallFailures(host::RunResult result, size_t failed) {
    if (failed == 0 || result.refusedByHost() || result.code != kNoErr) return result;
    return {kOutOfMemory, "the module answered 0, but " + std::to_string(failed) +
                              (failed == 1 ? " host call" : " host calls") +
                              " failed: out of memory; nothing is saved"};
}

host::RunResult outOfMemory() { return {kOutOfMemory, "out of memory"}; }

std::string withSuggestion(const std::string& error, host::Host& h, const host::Runtime& runtime) {
    const size_t open = error.find('"');
    const size_t close = open == std::string::npos ? open : error.find('"', open + 1);
    if (error.rfind("no ", 0) != 0 || close == std::string::npos) return error;
    const std::string kind = error.substr(3, open - 4);
    const std::string name = error.substr(open + 1, close - open - 1);
    const host::Registry& reg = h.registry();
    std::vector<std::string> names;
    if (kind == "filter")
        for (const auto& f : reg.filters()) names.push_back(host::displayText(f->title));
    else if (kind == "live effect")
        for (const auto& e : reg.liveEffects()) names.push_back(host::displayText(e->title));
    else if (kind == "tool")
        for (const auto& t : reg.tools()) names.push_back(host::displayText(t->title));
    else if (kind == "file format")
        for (const auto& f : reg.fileFormats()) names.push_back(host::displayText(f->name));
    else if (kind == "palette")
        names = runtime.paletteNames();
    else
        return error;
    return error + didYouMean(name, names);
}

std::string ownStop(host::Host& h, size_t fromEvent, std::optional<size_t> selected) {
    const host::UserServices& user = h.user();
    if (user.cancelAfter >= 0 && user.polls >= user.cancelAfter) return {};
    const auto& events = h.transcript().events();
    const host::TranscriptEvent* notice = nullptr;
    for (size_t i = fromEvent; i < events.size(); ++i) {
        if (events[i].cancelled) return {};
        if (events[i].notice && !events[i].message.empty()) notice = &events[i];
    }
    std::string text = "the module stopped ('STOP')";
    if (selected) text += *selected == 0 ? " with nothing selected" : " with " + std::to_string(*selected) + " art selected";
    if (notice) text += std::string(selected ? "," : "") + " after its notice \"" + notice->message + "\"";
    return text + "; nothing was cancelled";
}

int finish(const host::RunResult& result, Reporter& report, const std::string& ownStop) {
    if (result.refusedByHost()) {
        report.error(result.problem);
        return kExitFailed;
    }
    if (result.code == kNoErr) return kExitOk;
    if (result.code == kCancelled) {
        report.error(ownStop.empty() ? "cancelled ('STOP')" : ownStop);
        return kExitCancelled;
    }
    if (result.code == kAlreadyReported) {
        report.error("the module answered '" + host::errorCodeText(result.code) + "' (an error it has shown)");
        return kExitFailed;
    }
    report.error("the module answered '" + host::errorCodeText(result.code) + "'");
    return kExitFailed;
}

std::string placementFailure(const host::Host& h, size_t fromEvent, const std::string& file, const std::string& then) {
    const auto& events = h.transcript().events();
    static const std::string kError = "Error";
    for (size_t i = fromEvent; i < events.size(); ++i) {
        const std::string& title = events[i].title;
        if (events[i].kind == host::TranscriptEvent::Kind::LogEntry && title.size() >= kError.size() &&
            title.compare(title.size() - kError.size(), kError.size(), kError) == 0)
            return "the placement of " + file + " failed: its module reported \"" + title +
                   "\" in the message log; " + then;
    }
    return {};
}

bool scriptRefused(const host::Host& h, size_t fromEvent) {
    const auto& events = h.transcript().events();
    for (size_t i = fromEvent; i < events.size(); ++i)
        if (events[i].kind == host::TranscriptEvent::Kind::ScriptProblem && events[i].refused) return true;
    return false;
}

bool cancelCheckAnsweredYes(const host::Host& h, int64_t since) {
    const host::UserServices& user = h.user();
    return user.cancelAfter >= 0 && user.polls >= user.cancelAfter && user.polls > since;
}

bool stoppedByCancelCheck(const host::Host& h, int64_t since, const host::RunResult& result) {
    return !result.refusedByHost() && (result.code == kNoErr || result.code == kCancelled) &&
           cancelCheckAnsweredYes(h, since);
}

int finishCancelled(const host::Host& h, Reporter& report, const std::string& then) {
    report.error("cancelled: the cancel check answered yes (--cancel-after " + std::to_string(h.user().cancelAfter) +
                 "); " + then);
    return kExitCancelled;
}

bool writableFolderFor(const std::string& given, std::string& error) {
    // A save through a symbolic link writes the file the link names.
    std::string file;
    if (!host::saveTargetOf(given, file, error)) {
        error = "cannot write " + error;
        return false;
    }
    // Standard output (a descriptor's name) is written where it points.
    if (host::descriptorTarget(file) >= 0) {
        std::string why;
        if (host::descriptorWritable(host::descriptorTarget(file), why)) return true;
        error = "cannot write " + host::targetName(file) + ": " + why;
        return false;
    }
    std::error_code ec;
    // A folder cannot be written over: said before anything runs, not after.
    if (fs::is_directory(file, ec)) {
        error = "cannot write " + file + ": " + file + " is a folder, not a file";
        return false;
    }
    if (!fs::path(file).has_filename()) {
        error = "cannot write " + file + ": it names a folder, not a file";
        return false;
    }
    // A device or FIFO is written to as it is, from the temporary folder.
    if (host::isStreamTarget(file)) return true;
    fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) folder = ".";
    if (struct stat st {}; ::stat(folder.c_str(), &st) != 0 && errno == ELOOP) {
        error = "cannot write " + file + ": the folder " + folder.string() + " is a loop of symbolic links";
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        // The nearest part of the path that exists says why.
        fs::path existing = folder;
        while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec)) && existing.has_parent_path() &&
               existing.parent_path() != existing)
            existing = existing.parent_path();
        if (!existing.empty() && fs::exists(existing, ec) && !fs::is_directory(existing, ec))
            error = "cannot write " + file + ": " + existing.string() + " is a file, not a folder";
        else
            error = "cannot write " + file + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    // Permissions alone do not tell (root passes them; a read-only or
    // special file system does not take files): a file is made and removed.
    std::string probe = (folder / ".plughost-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        error = "cannot write " + file + ": the folder " + folder.string() + " cannot be written (" +
                std::strerror(errno) + ")";
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool isStandardOutput(const std::string& path) {
    if (host::descriptorTarget(path) == STDOUT_FILENO) return true;
    struct stat target {}, own {};
    return ::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &own) == 0 && target.st_dev == own.st_dev &&
           target.st_ino == own.st_ino;
}

bool readableInput(const std::string& file, size_t maxBytes, std::string& error) {
    std::string cause;
    if (host::openInputFile(file, maxBytes, cause) == host::InputStatus::Ok) return true;
    error = file + ": " + (cause.empty() ? std::string(std::strerror(ENOENT)) : cause);
    return false;
}

bool preferencesReadable(const Options& o, std::string& error) {
    if (o.noPreferences || o.preferences.empty()) return true;
    std::error_code ec;
    if (!fs::exists(o.preferences, ec)) return true;  // an empty store, to be made
    return readableInput(o.preferences, host::kMaxPreferencesBytes, error);
}

bool looksLikeModule(host::Host& h, const host::LoadProblem& p) {
    const fs::path path(p.path);
    if (path.extension() == ".so") return true;
    for (const auto& m : h.plugins().modules())
        if (m->path == p.path) return true;
    std::error_code ec;
    return !fs::is_regular_file(path, ec);
}

bool pluginsFolderExists(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    error = "the plug-ins folder " + dir + " does not exist";
    return false;
}

namespace {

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

void printListing(host::Host& h, const std::vector<host::LoadProblem>& problems, bool verbose, std::ostream& out) {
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
    for (const auto& p : problems) {
        if (h.plugins().byFileName(fs::path(p.path).filename().string())) continue;
        if (verbose || looksLikeModule(h, p))
            out << fs::path(p.path).filename().string() << "  (skipped: " << p.reason << ")\n";
    }
}

int printLog(const std::string& path, Reporter& report, std::ostream& out) {
    std::string error;
    if (!readableInput(path, host::svg::SvgReadLimits{}.maxFileBytes, error)) {
        report.error("cannot read " + error);
        return kExitUsage;
    }
    auto doc = host::readSvgFile(path, error);
    if (!doc) {
        report.error("cannot read " + error);
        return kExitFailed;
    }
    const std::vector<host::LogEntry> log = host::readMessageLog(*doc->dictionary);
    if (log.empty() && !report.quiet()) report.error(path + " has no message log");
    for (const host::LogEntry& e : log) {
        out << "#" << e.number << " " << e.title << "\n";
        for (const auto& line : e.lines) out << "    " << line << "\n";
    }
    return kExitOk;
}

// The placements of --place, in order, in this host run; stops at a format
// that names nothing (usage set) or a placement that does not answer 0.
host::RunResult placeFiles(const Options& o, host::Host& h, host::Runtime& runtime, std::string& usage) {
    host::RunResult result;
    for (const auto& spec : o.place) {
        const size_t eq = spec.find('=');
        host::FileFormatRecord* format = runtime.findFileFormat(spec.substr(0, eq), usage);
        if (!format) break;
        const size_t mark = h.transcript().events().size();
        result = runtime.placeFile(*format, spec.substr(eq + 1));
        if (result.refusedByHost() || result.code != kNoErr) break;
        if (std::string failed = placementFailure(h, mark, spec.substr(eq + 1), "nothing is saved");
            !failed.empty())
            return {kFileError, failed};
    }
    return result;
}

// The modules of the file formats that --place names (those found).
std::vector<PluginRef> placementPlugins(const Options& o, host::Runtime& runtime) {
    std::vector<PluginRef> plugins;
    for (const auto& spec : o.place) {
        std::string error;
        if (host::FileFormatRecord* f = runtime.findFileFormat(spec.substr(0, spec.find('=')), error))
            plugins.push_back(f->plugin);
    }
    return plugins;
}

// Whether the dialog script of --dialogs fits the dialogs of the modules
// that run; usage gets the problem when it does not.
bool scriptFits(const Options& o, host::Host& h, std::vector<PluginRef> plugins, std::string& usage) {
    if (o.dialogs.empty()) return true;
    const std::string problem = checkDialogScript(h, h.dialogs().scriptEntries(), plugins);
    if (problem.empty()) return true;
    usage = o.dialogs + ": " + problem;
    return false;
}

// describe: the dialogs a filter's parameters, an effect's parameters or a
// palette show, as a dialog script, without saving anything. The files of
// --place are placed first, as run does, so that a module's dialogs see
// what it read; the dialogs the script has entries for run as scripted.
int describe(const Options& o, host::Host& h, host::Runtime& runtime, Reporter& report, std::ostream& out) {
    std::string usage;
    if (!o.place.empty()) {
        const host::RunResult placed = placeFiles(o, h, runtime, usage);
        if (!usage.empty()) {
            report.error(withSuggestion(usage, h, runtime));
            return kExitUsage;
        }
        if (placed.refusedByHost() || placed.code != kNoErr) return finish(placed, report);
    }
    std::vector<DescribedDialog> dialogs;
    auto moduleOf = [&](PluginRef plugin) {
        const host::Module* m = h.registry().moduleOf(plugin);
        return m ? m->fileName : std::string();
    };
    h.dialogs().setDescribeModal([&](const host::DialogView& v) { dialogs.push_back({v, moduleOf(v.plugin)}); });
    std::string heading;
    host::RunResult result;
    switch (o.describe) {
        case DescribeTarget::Filter:
            if (host::FilterRecord* f = runtime.findFilter(o.name, usage)) {
                std::vector<PluginRef> plugins = placementPlugins(o, runtime);
                plugins.push_back(f->plugin);
                if (!scriptFits(o, h, plugins, usage)) break;
                heading = moduleOf(f->plugin) + ", filter \"" + host::displayText(f->title) +
                          "\": the dialogs of its parameters";
                result = runtime.filterParameters(*f);
            }
            break;
        case DescribeTarget::Effect:
            if (host::LiveEffectRecord* e = runtime.findLiveEffect(o.name, usage)) {
                std::vector<PluginRef> plugins = placementPlugins(o, runtime);
                plugins.push_back(e->plugin);
                if (!scriptFits(o, h, plugins, usage)) break;
                heading = moduleOf(e->plugin) + ", live effect \"" + host::displayText(e->title) +
                          "\": the dialogs of its parameters";
                result = runtime.editEffectParameters(*e);
            }
            break;
        case DescribeTarget::Palette:
            if (auto p = runtime.findPalette(o.name, usage)) {
                heading = moduleOf(p->plugin) + ", palette \"" + host::displayText(p->name) + "\"";
                if (auto v = h.dialogs().describe(p->dialog)) dialogs.push_back({*v, moduleOf(p->plugin)});
            }
            break;
    }
    h.dialogs().setDescribeModal({});
    if (!usage.empty()) {
        report.error(withSuggestion(usage, h, runtime));
        return kExitUsage;
    }
    if (result.refusedByHost()) {
        report.error(result.problem);
        return kExitFailed;
    }
    out << describeDialogs(heading, dialogs);
    return kExitOk;
}

// The modules that a command needs, when the plug-ins folder's index tells
// without loading any: those that registered the names the command gives
// (for run also the formats of its placements). Nullopt, start them all:
// a command that names no module (list, batch), no index or one that no
// longer describes the folder, a module that did not start when the index
// was made, or a name that no module registered (all are started so that
// the command reports it as without an index).
std::optional<std::set<std::string>> modulesFor(const Options& o, const host::Document* document) {
    const bool named = o.command == Command::Run || o.command == Command::Effect || o.command == Command::Open ||
                       o.command == Command::Place || o.command == Command::Export ||
                       o.command == Command::Palette || o.command == Command::Tool ||
                       o.command == Command::Describe;
    if (!named) return std::nullopt;
    const std::optional<host::ModuleIndex> index = host::readCurrentModuleIndex(o.pluginsDir);
    if (!index || index->hasModuleThatFailed()) return std::nullopt;
    std::set<std::string> wanted;
    auto need = [&](const char* kind, const std::string& name, bool qualified = true) {
        const std::set<std::string> found = index->holding(kind, name, qualified);
        wanted.insert(found.begin(), found.end());
        return !found.empty();
    };
    // A palette is found by its dialog's name, else by a menu item of a module with a palette.
    auto needPalette = [&] { return need(host::kIndexedPalette, o.name, false) ||
                                    need(host::kIndexedPaletteItem, o.name, false); };
    bool found = false;
    switch (o.command) {
        case Command::Run:
            found = need(host::kIndexedFilter, o.name);
            for (const auto& spec : o.place) found = need(host::kIndexedFormat, spec.substr(0, spec.find('='))) && found;
            break;
        case Command::Effect: found = need(host::kIndexedEffect, o.name); break;
        case Command::Open:
        case Command::Place: found = need(host::kIndexedFormat, o.name); break;
        case Command::Export:
            found = need(host::kIndexedFormat, o.name);
            for (const auto& spec : o.place) found = need(host::kIndexedFormat, spec.substr(0, spec.find('='))) && found;
            break;
        case Command::Palette: found = needPalette(); break;
        case Command::Tool: found = need(host::kIndexedTool, o.name); break;
        case Command::Describe:
            found = o.describe == DescribeTarget::Filter   ? need(host::kIndexedFilter, o.name)
                    : o.describe == DescribeTarget::Effect ? need(host::kIndexedEffect, o.name)
                                                           : needPalette();
            for (const auto& spec : o.place) found = need(host::kIndexedFormat, spec.substr(0, spec.find('='))) && found;
            break;
        case Command::List:
        case Command::Log:
        case Command::Batch: break;
    }
    if (!found) return std::nullopt;
    // The live effects that the document's art carries run again when their art changes.
    if (document)
        document->walk([&](host::Art* a) {
            for (const host::EffectInstance& e : a->effects()) need(host::kIndexedEffect, e.effectName);
        });
    return wanted;
}

}  // namespace

std::string defaultPreferencesFile() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        return {};
    }
    return (base / "plughost" / "preferences.json").string();
}

namespace {

int runCommand(const Options& o, std::istream& in, std::ostream& out, std::ostream& err, Reporter& report) {
    if (o.command == Command::Log) return printLog(o.logDocument, report, out);

    // Everything the command line names is checked before a module starts.
    std::string problem;
    if (!pluginsFolderExists(o.pluginsDir, problem) || (!o.out.empty() && !writableFolderFor(o.out, problem))) {
        report.error(problem);
        return kExitUsage;
    }
    if (!o.out.empty() && isStandardOutput(o.out)) report.keepOutputForDocuments();
    if (o.command == Command::Batch) return runBatch(o, in, report, err);
    // Every file the command reads is there and readable before anything
    // runs; one that is not is a usage error, as in a batch script.
    std::vector<std::pair<std::string, size_t>> reads;
    if (!o.in.empty()) reads.push_back({o.in, host::svg::SvgReadLimits{}.maxFileBytes});
    if ((o.command == Command::Open || o.command == Command::Place) && !o.file.empty())
        reads.push_back({o.file, host::Runtime::kMaxFormatFileBytes});
    for (const auto& spec : o.place)
        if (const size_t eq = spec.find('='); eq != std::string::npos)
            reads.push_back({spec.substr(eq + 1), host::Runtime::kMaxFormatFileBytes});
    for (const auto& [file, limit] : reads)
        if (!readableInput(file, limit, problem)) {
            report.error("cannot read " + problem);
            return kExitUsage;
        }
    if (!o.dialogs.empty() && !readableInput(o.dialogs, host::kMaxScriptBytes, problem)) {
        report.error("cannot read the dialog script " + problem);
        return kExitUsage;
    }
    if (!preferencesReadable(o, problem)) {
        report.error("cannot read " + problem);
        return kExitUsage;
    }
    std::vector<FloatPoint> points;
    for (const auto& text : o.drag) {
        auto p = parsePoint(text);
        if (!p) {
            report.error("a drag point is X,Y in points, not \"" + text + "\"");
            return kExitUsage;
        }
        points.push_back(*p);
    }
    std::unique_ptr<host::Document> input;
    if (!o.in.empty()) {
        std::string error;
        input = host::readSvgFile(o.in, error);
        if (!input) {
            report.error("cannot read " + error);
            return kExitFailed;
        }
        for (const std::string& w : input->warnings) report.warning(o.in + ": " + w);
    }

    host::Host h(hostOptions(o, report));
    if (!h.preferencesProblem().empty()) {
        report.error(h.preferencesProblem());
        return kExitFailed;
    }
    if (input)
        h.setDocument(std::move(input));
    else if (o.command == Command::Describe)
        h.setDocument(std::make_unique<host::Document>());
    if (!o.select.empty()) {
        std::string error;
        if (!host::applySelection(*h.document(), o.select, error)) {
            report.error(error);
            return kExitFailed;
        }
    }
    if (!o.dialogs.empty()) {
        std::string error;
        if (!h.dialogs().loadScriptFile(o.dialogs, error)) {
            report.error(error);
            return kExitUsage;  // as a batch script's dialogs
        }
    }
    ProgressLine progress(err);
    h.user().cancelAfter = o.cancelAfter;
    h.user().progress = [&](int32_t current, int32_t maximum, const std::string& text) {
        progress.show(current, maximum, text);
    };

    host::Runtime runtime(h);
    const std::optional<std::set<std::string>> only = modulesFor(o, h.document());
    const std::vector<host::LoadProblem> problems =
        only ? runtime.startup(o.pluginsDir, *only) : runtime.startup(o.pluginsDir);
    auto warnAboutModules = [&] {
        for (const auto& p : problems)
            if (looksLikeModule(h, p)) report.warning(p.path + ": " + p.reason);
    };
    if (o.command == Command::List) {
        printListing(h, problems, o.verbose, out);
        return kExitOk;
    }
    if (o.command == Command::Describe) {
        int status = describe(o, h, runtime, report, out);
        runtime.shutdown();
        if (!o.dialogs.empty()) h.dialogs().reportUnusedScriptEntries();
        // The modules' message-log entries (a placed file's) as they are;
        // other notes and script problems as warnings.
        for (const auto& e : h.transcript().events()) {
            if (e.kind == host::TranscriptEvent::Kind::LogEntry)
                report.note(e.text());
            else if (e.kind == host::TranscriptEvent::Kind::ScriptProblem && e.refused)
                report.error(e.text());
            else if (e.kind != host::TranscriptEvent::Kind::Dialog && e.kind != host::TranscriptEvent::Kind::ErrorBox)
                report.warning(e.text());
        }
        warnAboutModules();
        if (status == kExitOk && scriptRefused(h, 0)) {
            report.error("the dialog script does not fit the dialog");
            status = kExitUsage;
        }
        return status;
    }

    std::string usage;  // a name the command line gave that names nothing
    host::RunResult result;
    // Where the operation began: the transcript's first event of it and the
    // art it found selected (for a stop that is the module's own).
    size_t operationEvents = 0;
    std::optional<size_t> operationSelected;
    // Memory that runs out anywhere in the operation, its summary or the
    // save ends the command: nothing is saved.
    const uint64_t refusalsBefore = h.refusalCount();
    // The cancel check answered yes: the user stopped the run.
    bool cancelled = false;
    // The dialog script did not fit a dialog that opened: nothing ran on other values.
    bool refused = false;
    // An export without placements that the module refused: it may hold no data.
    bool exportFailedAlone = false;
    try {
    // The change summary of an operation on the document, with the host
    // calls that failed for want of memory meanwhile.
    HostCallFailures failures(h);
    size_t failed = 0;
    // A filter's state before is taken after its placements, just before it runs.
    DocumentState before = o.command == Command::Run ? DocumentState() : DocumentState(h.document());
    auto summarise = [&] {
        progress.finish();
        DocumentState after(h.document());
        ChangeSummary summary = compare(before, after);
        summary.hostCallsFailed = failures.count();
        failed += summary.hostCallsFailed;
        failures.restart();
        report.summary(summary);
        before = std::move(after);
    };

    switch (o.command) {
        case Command::Run:
            if (host::FilterRecord* f = runtime.findFilter(o.name, usage)) {
                std::vector<PluginRef> plugins = placementPlugins(o, runtime);
                plugins.push_back(f->plugin);
                if (!scriptFits(o, h, plugins, usage)) break;
                // The placements first, in the same host run: the module keeps what it read.
                result = placeFiles(o, h, runtime, usage);
                if (usage.empty() && !result.refusedByHost() && result.code == kNoErr) {
                    before = DocumentState(h.document());
                    failed += failures.count();
                    failures.restart();
                    operationEvents = h.transcript().events().size();
                    operationSelected = before.selectedCount();
                    result = runtime.runFilter(*f);
                    if (!result.refusedByHost()) summarise();
                }
            }
            break;
        case Command::Effect:
            if (host::LiveEffectRecord* e = runtime.findLiveEffect(o.name, usage)) {
                if (!scriptFits(o, h, {e->plugin}, usage)) break;
                operationSelected = before.selectedCount();
                result = runtime.applyLiveEffect(*e);
                if (!result.refusedByHost()) summarise();
            }
            break;
        case Command::Open:
        case Command::Place:
            if (host::FileFormatRecord* f = runtime.findFileFormat(o.name, usage)) {
                if (!scriptFits(o, h, {f->plugin}, usage)) break;
                result = o.command == Command::Open ? runtime.openFile(*f, o.file) : runtime.placeFile(*f, o.file);
            }
            break;
        case Command::Export:
            if (host::FileFormatRecord* f = runtime.findFileFormat(o.name, usage)) {
                std::vector<PluginRef> plugins = placementPlugins(o, runtime);
                plugins.push_back(f->plugin);
                if (!scriptFits(o, h, plugins, usage)) break;
                // What a module exports it read in this host run: the placements first.
                result = placeFiles(o, h, runtime, usage);
                if (usage.empty() && !result.refusedByHost() && result.code == kNoErr) {
                    result = runtime.exportFile(*f, o.file);
                    exportFailedAlone = o.place.empty() && !result.refusedByHost() && result.code != kNoErr &&
                                        result.code != kCancelled;
                }
            }
            break;
        case Command::Palette:
            if (auto palette = runtime.findPalette(o.name, usage)) {
                if (!scriptFits(o, h, {palette->plugin}, usage)) break;
                h.dialogs().setFloatingActionObserver([&](const host::DialogScriptAction& action) {
                    if (action.verb == host::DialogScriptAction::Verb::Press) summarise();
                });
                result = runtime.drivePalette(*palette);
                h.dialogs().setFloatingActionObserver({});
            }
            break;
        case Command::Tool:
            if (host::ToolRecord* t = runtime.findTool(o.name, usage)) {
                if (!scriptFits(o, h, {t->plugin}, usage)) break;
                operationSelected = before.selectedCount();
                result = runtime.dragTool(*t, points);
                if (!result.refusedByHost()) summarise();
            }
            break;
        case Command::List:
        case Command::Log:
        case Command::Batch:
        case Command::Describe: break;
    }
    progress.finish();
    result = withHostCallFailures(result, failed + failures.count());
    cancelled = usage.empty() && stoppedByCancelCheck(h, 0, result);
    // A second entry for the main dialog refuses the script: known before
    // anything is saved.
    if (!o.dialogs.empty() && usage.empty()) h.dialogs().reportUnusedScriptEntries();
    refused = scriptRefused(h, 0);

    // The result is saved before the modules shut down, as the document stood
    // when the command ended.
    const bool succeeded =
        usage.empty() && !cancelled && !refused && !result.refusedByHost() && result.code == kNoErr;
    if (succeeded && !o.out.empty() && h.document()) {
        std::string error;
        if (!host::writeSvgFile(*h.document(), o.out, error)) {
            runtime.shutdown();
            report.transcript(h.transcript(), 0);
            report.error("cannot write " + error);
            return kExitFailed;
        }
    }
    } catch (const std::bad_alloc&) {
        progress.finish();
        h.dialogs().setFloatingActionObserver({});
        runtime.shutdown();
        report.transcript(h.transcript(), 0);
        report.error("out of memory; nothing is saved");
        return kExitFailed;
    }
    // Suggested while the palettes are still open.
    if (!usage.empty()) usage = withSuggestion(usage, h, runtime);
    runtime.shutdown();
    report.transcript(h.transcript(), 0);
    reportHostRefusal(h, refusalsBefore, result, report);
    warnAboutModules();

    if (!usage.empty()) {
        report.error(usage);
        return kExitUsage;
    }
    if (refused) {
        report.error("the dialog script does not fit the dialog; nothing is saved");
        return kExitUsage;
    }
    if (cancelled) return finishCancelled(h, report, "nothing is saved");
    const int status = finish(result, report,
                              result.code == kCancelled ? ownStop(h, operationEvents, operationSelected)
                                                        : std::string());
    if (exportFailedAlone)
        report.error("the modules started afresh for this export and hold only what it placed: a table a "
                     "module exports is read in the same host run (--place FORMAT=FILE, or a batch whose "
                     "steps place, change and export it)");
    return status;
}

}  // namespace

int run(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    Reporter report(out, err, o.quiet);
    const int status = runCommand(o, in, out, err, report);
    // What the run wrote to standard output reached it, or the run says so.
    if (!report.outputReached()) return status == kExitOk ? kExitFailed : status;
    return status;
}

}  // namespace plughost
