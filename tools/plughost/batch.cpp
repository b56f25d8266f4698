// plughost batch: a whole workflow in one host run, so that what the
// modules hold (placed tables, palette lists, live effects) lives from one
// step to the next. The script is checked whole, its names against the
// started modules, before the first step runs; then the steps run in order
// and the first one that fails ends the batch with its exit status.
#include "move.hpp"
#include "session.hpp"
#include "suggest.hpp"
#include "summary.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/input_file.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/runtime/stream_target.hpp>
#include <host/svg/svg.hpp>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

namespace plughost {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class StepKind { Open, Place, Select, Filter, Move, Effect, Export, Palette, Tool, Save };

constexpr std::array<const char*, 10> kStepNames = {"open",   "place",  "select",  "filter", "move",
                                                    "effect", "export", "palette", "tool",   "save"};

// The keys each kind of step takes besides its own.
std::vector<std::string> extraKeys(StepKind kind) {
    switch (kind) {
        case StepKind::Open:
        case StepKind::Place:
        case StepKind::Export:
        case StepKind::Filter:
        case StepKind::Effect: return {"dialogs"};
        case StepKind::Palette: return {"actions", "dialogs"};
        case StepKind::Tool: return {"drag", "dialogs"};
        case StepKind::Select:
        case StepKind::Move:
        case StepKind::Save: return {};
    }
    return {};
}

// One action of a palette step: a dialog action, or a selection between presses.
struct PaletteAction {
    std::optional<std::vector<std::string>> select;
    host::DialogScriptAction action;
};

struct Step {
    StepKind kind = StepKind::Open;
    size_t index = 0;
    std::string name;  // filter, effect, palette, tool, or the file format of open, place, export
    std::string file;  // open, place, export, save: the path from the script's folder
    bool svg = false;  // open: an SVG document rather than a file format's data file
    std::vector<std::string> select;
    FloatPoint by{0, 0};
    std::vector<FloatPoint> drag;
    std::optional<std::string> dialogs;  // the step's dialog script, as JSON text
    std::vector<PaletteAction> actions;
    // Found once the modules have started.
    host::FilterRecord* filter = nullptr;
    host::LiveEffectRecord* effect = nullptr;
    host::FileFormatRecord* format = nullptr;
    host::ToolRecord* tool = nullptr;

    const char* kindName() const { return kStepNames[static_cast<size_t>(kind)]; }
    std::string formatKey() const { return std::string(kindName()) + ".format"; }
};

// "step 3 "filter" (index 2), key "dialogs": " — where a refusal is.
std::string at(size_t index, const std::string& kind, const std::string& key) {
    std::string where = "step " + std::to_string(index + 1);
    if (!kind.empty()) where += " \"" + kind + "\"";
    where += " (index " + std::to_string(index) + ")";
    if (!key.empty()) where += ", key \"" + key + "\"";
    return where + ": ";
}

std::string list(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) text += (i ? ", \"" : "\"") + words[i] + "\"";
    return text;
}

bool validSelection(const std::string& spec) {
    return spec == "all" || spec == "none" || (spec.rfind("layer:", 0) == 0 && spec.size() > 6) ||
           (spec.rfind("name:", 0) == 0 && spec.size() > 5);
}

// Reads the steps of a script and checks each value; the first problem is
// thrown as a Refusal naming the step, its index and the key.
struct Refusal {
    std::string text;
};

class ScriptReader {
public:
    ScriptReader(fs::path folder, host::DialogManager& dialogs) : folder_(std::move(folder)), dialogs_(dialogs) {}

    std::vector<Step> read(const json& root) {
        if (!root.is_object() || !root.contains("steps"))
            throw Refusal{"a batch script is an object with a \"steps\" list"};
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "steps")
                throw Refusal{"unknown key \"" + it.key() + "\" in the script (it holds \"steps\")"};
        const json& list = root["steps"];
        if (!list.is_array()) throw Refusal{"\"steps\" must be a list of steps"};
        std::vector<Step> steps;
        bool documentOpen = false;
        for (size_t i = 0; i < list.size(); ++i) {
            Step step = readStep(list[i], i);
            if (step.kind != StepKind::Open && !documentOpen)
                throw Refusal{at(i, step.kindName(), step.kindName()) +
                              "no document is open yet; a step \"open\" must come first"};
            documentOpen = true;
            steps.push_back(std::move(step));
        }
        checkReads(steps);
        return steps;
    }

private:
    // Every file a step opens or places that no earlier step saves or
    // exports is there and readable now, before any step runs.
    static void checkReads(const std::vector<Step>& steps) {
        auto named = [](const std::string& file) {
            std::string target, error;
            return host::saveTargetOf(file, target, error) ? target : file;
        };
        std::set<std::string> written;
        for (const Step& step : steps) {
            if (step.kind == StepKind::Save || step.kind == StepKind::Export) {
                written.insert(step.file);
                written.insert(named(step.file));
            }
            if (step.kind != StepKind::Open && step.kind != StepKind::Place) continue;
            if (written.count(step.file) || written.count(named(step.file))) continue;
            std::string error;
            const size_t limit = step.svg ? host::svg::SvgReadLimits{}.maxFileBytes : host::Runtime::kMaxFormatFileBytes;
            if (!readableInput(step.file, limit, error))
                throw Refusal{at(step.index, step.kindName(),
                                 step.svg ? std::string(step.kindName()) : std::string(step.kindName()) + ".file") +
                              "cannot read " + error};
        }
    }

    Step readStep(const json& s, size_t i) {
        if (!s.is_object()) throw Refusal{at(i, "", "") + "a step is an object such as {\"open\": \"map.svg\"}"};
        Step step;
        step.index = i;
        std::vector<std::string> kinds;
        std::vector<std::string> others;
        for (auto it = s.begin(); it != s.end(); ++it) {
            auto known = std::find(kStepNames.begin(), kStepNames.end(), it.key());
            if (known != kStepNames.end()) {
                kinds.push_back(it.key());
                step.kind = static_cast<StepKind>(known - kStepNames.begin());
            } else {
                others.push_back(it.key());
            }
        }
        const std::vector<std::string> names(kStepNames.begin(), kStepNames.end());
        if (kinds.empty()) {
            for (const auto& key : others)
                if (std::string near = nearest(key, names); !near.empty())
                    throw Refusal{at(i, "", key) + "unknown step \"" + key + "\"; did you mean \"" + near + "\"?"};
            throw Refusal{at(i, "", others.empty() ? "" : others.front()) + "unknown step; a step is one of " +
                          list(names)};
        }
        if (kinds.size() > 1)
            throw Refusal{at(i, kinds.front(), kinds[1]) + "a step does one thing; this one names both \"" +
                          kinds.front() + "\" and \"" + kinds[1] + "\""};
        const std::vector<std::string> extras = extraKeys(step.kind);
        for (const auto& key : others)
            if (std::find(extras.begin(), extras.end(), key) == extras.end()) {
                const std::string near = nearest(key, extras);
                throw Refusal{at(i, step.kindName(), key) + "unknown key for a step \"" + step.kindName() + "\"" +
                              (extras.empty() ? std::string(" (it takes no other key)")
                                              : " (it also takes " + list(extras) + ")") +
                              (near.empty() ? "" : "; did you mean \"" + near + "\"?")};
            }
        const json& value = s[step.kindName()];
        const std::string key = step.kindName();
        auto refuse = [&](const std::string& k, const std::string& why) {
            throw Refusal{at(i, step.kindName(), k) + why};
        };
        auto text = [&](const json& v, const std::string& k) {
            if (!v.is_string() || v.get<std::string>().empty()) refuse(k, "must be a text that is not empty");
            return v.get<std::string>();
        };
        switch (step.kind) {
            case StepKind::Open:
                if (value.is_string()) {
                    step.svg = true;
                    step.file = path(text(value, key));
                    break;
                }
                [[fallthrough]];
            case StepKind::Place:
            case StepKind::Export: {
                if (!value.is_object())
                    refuse(key, step.kind == StepKind::Open
                                    ? "is an SVG file, or {\"format\": NAME, \"file\": DATA FILE}"
                                    : "is {\"format\": NAME, \"file\": DATA FILE}");
                for (auto it = value.begin(); it != value.end(); ++it)
                    if (it.key() != "format" && it.key() != "file")
                        refuse(key + "." + it.key(), "unknown key (it takes \"format\" and \"file\")");
                if (!value.contains("format")) refuse(key + ".format", "is missing");
                if (!value.contains("file")) refuse(key + ".file", "is missing");
                step.name = text(value["format"], key + ".format");
                step.file = path(text(value["file"], key + ".file"));
                if (step.kind == StepKind::Export) writable(step.file, key + ".file", i, step);
                break;
            }
            case StepKind::Select:
                step.select = selection(value, i, step, key);
                break;
            case StepKind::Filter:
            case StepKind::Effect:
            case StepKind::Palette:
            case StepKind::Tool: step.name = text(value, key); break;
            case StepKind::Move: {
                if (!value.is_object() || !value.contains("by") || value.size() != 1)
                    refuse(key, "is {\"by\": [DX, DY]} in points");
                const auto p = point(value["by"]);
                if (!p) refuse(key + ".by", "is [DX, DY]: two numbers, in points");
                step.by = *p;
                break;
            }
            case StepKind::Save:
                step.file = path(text(value, key));
                writable(step.file, key, i, step);
                break;
        }
        if (step.kind == StepKind::Tool) {
            if (!s.contains("drag")) refuse("drag", "is missing: [[X, Y], ...] in points, press to release");
            const json& d = s["drag"];
            if (!d.is_array() || d.empty()) refuse("drag", "is [[X, Y], ...] in points, at least one point");
            for (size_t k = 0; k < d.size(); ++k) {
                const auto p = point(d[k]);
                if (!p) refuse("drag", "point " + std::to_string(k) + " is not [X, Y] (two numbers)");
                step.drag.push_back(*p);
            }
        }
        if (step.kind == StepKind::Palette) {
            if (!s.contains("actions")) refuse("actions", "is missing: the palette's actions");
            const json& a = s["actions"];
            if (!a.is_array() || a.empty()) refuse("actions", "is a list of at least one action");
            for (size_t k = 0; k < a.size(); ++k) {
                PaletteAction action;
                const std::string where = "actions[" + std::to_string(k) + "]";
                if (a[k].is_object() && a[k].contains("select")) {
                    if (a[k].size() != 1) refuse(where, "a selection action holds \"select\" alone");
                    action.select = selection(a[k]["select"], i, step, where);
                } else {
                    std::string error;
                    if (!host::parseDialogScriptAction(a[k].dump(), action.action, error))
                        refuse(where, error + " (an action is \"set\", \"check\", \"pick\", \"press\" or \"select\")");
                }
                step.actions.push_back(std::move(action));
            }
        }
        if (s.contains("dialogs")) step.dialogs = dialogScript(s["dialogs"], i, step);
        return step;
    }

    std::string path(const std::string& value) const {
        const fs::path p(value);
        return (p.is_absolute() ? p : folder_ / p).lexically_normal().string();
    }

    void writable(const std::string& file, const std::string& key, size_t i, const Step& step) const {
        std::string error;
        if (!writableFolderFor(file, error)) throw Refusal{at(i, step.kindName(), key) + error};
    }

    static std::optional<FloatPoint> point(const json& v) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
        const double x = v[0].get<double>();
        const double y = v[1].get<double>();
        constexpr double kLimit = 1e30;  // within the host's float coordinates
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLimit || std::fabs(y) > kLimit)
            return std::nullopt;
        return FloatPoint{static_cast<float>(x), static_cast<float>(y)};
    }

    static std::vector<std::string> selection(const json& v, size_t i, const Step& step, const std::string& key) {
        std::vector<std::string> specs;
        if (v.is_string()) {
            specs.push_back(v.get<std::string>());
        } else if (v.is_array() && !v.empty()) {
            for (const auto& e : v) {
                if (!e.is_string()) throw Refusal{at(i, step.kindName(), key) + "a selection is a list of texts"};
                specs.push_back(e.get<std::string>());
            }
        } else {
            throw Refusal{at(i, step.kindName(), key) + "is a selection or a list of them (all, none, layer:TITLE, name:TEXT)"};
        }
        for (const auto& spec : specs)
            if (!validSelection(spec))
                throw Refusal{at(i, step.kindName(), key) + "a selection is all, none, layer:TITLE or name:TEXT, not \"" +
                              spec + "\""};
        return specs;
    }

    // The step's dialog script, inline or from a file, checked by the dialog manager.
    std::string dialogScript(const json& v, size_t i, const Step& step) {
        std::string script;
        if (v.is_array()) {
            script = json{{"dialogs", v}}.dump();
        } else if (v.is_string() && !v.get<std::string>().empty()) {
            const std::string file = path(v.get<std::string>());
            std::string cause;
            if (!host::readInputFile(file, host::kMaxScriptBytes, script, cause))
                throw Refusal{at(i, step.kindName(), "dialogs") + "cannot read the dialog script " + file + ": " +
                              cause};
        } else {
            throw Refusal{at(i, step.kindName(), "dialogs") +
                          "is a list of dialog-script entries, or a dialog script's file"};
        }
        std::string error;
        const bool loaded = dialogs_.loadScript(script, error);
        dialogs_.clearScript();
        if (!loaded) throw Refusal{at(i, step.kindName(), "dialogs") + error};
        return script;
    }

    fs::path folder_;
    host::DialogManager& dialogs_;
};

// Whether the step's dialog script fits the dialogs of the module that
// runs it (their names and items); refused naming the step when not.
void checkStepScript(host::Host& h, const Step& step, PluginRef plugin,
                     const std::optional<host::FloatingDialogInfo>& palette) {
    std::vector<host::DialogScriptEntry> entries;
    if (step.dialogs) {
        std::string error;
        h.dialogs().loadScript(*step.dialogs, error);  // read once already
        entries = h.dialogs().scriptEntries();
        h.dialogs().clearScript();
        if (std::string problem = checkDialogScript(h, entries, {plugin}); !problem.empty())
            throw Refusal{at(step.index, step.kindName(), "dialogs") + problem};
    }
    if (palette && !step.actions.empty()) {
        // The palette's own actions, each as an entry for its dialog.
        for (size_t k = 0; k < step.actions.size(); ++k) {
            if (step.actions[k].select) continue;
            host::DialogScriptEntry entry;
            entry.resource = palette->resourceId;
            entry.actions.push_back(step.actions[k].action);
            const std::string problem = checkDialogScript(h, {entry}, {plugin});
            const size_t why = problem.find("): ");
            if (!problem.empty())
                throw Refusal{at(step.index, step.kindName(), "actions[" + std::to_string(k) + "]") + "the palette \"" +
                              palette->name + "\"" + (why == std::string::npos ? ": " + problem : problem.substr(why + 1))};
        }
    }
}

// Finds what each step names among the started modules.
void resolve(host::Host& h, host::Runtime& runtime, std::vector<Step>& steps) {
    for (Step& step : steps) {
        std::string error;
        const std::string key = step.kindName();
        std::optional<host::FloatingDialogInfo> palette;
        switch (step.kind) {
            case StepKind::Open:
            case StepKind::Place:
            case StepKind::Export: {
                if (step.svg) break;
                step.format = runtime.findFileFormat(step.name, error);
                if (!step.format) throw Refusal{at(step.index, key, step.formatKey()) + withSuggestion(error, h, runtime)};
                const int32_t option = step.kind == StepKind::Open    ? kFileFormatOpen
                                       : step.kind == StepKind::Place ? kFileFormatPlace
                                                                      : kFileFormatExport;
                if (!(step.format->options & option))
                    throw Refusal{at(step.index, key, step.formatKey()) + "the file format \"" + step.name +
                                  "\" cannot " + key + " files"};
                checkStepScript(h, step, step.format->plugin, palette);
                break;
            }
            case StepKind::Filter:
                step.filter = runtime.findFilter(step.name, error);
                if (!step.filter) throw Refusal{at(step.index, key, key) + withSuggestion(error, h, runtime)};
                checkStepScript(h, step, step.filter->plugin, palette);
                break;
            case StepKind::Effect:
                step.effect = runtime.findLiveEffect(step.name, error);
                if (!step.effect) throw Refusal{at(step.index, key, key) + withSuggestion(error, h, runtime)};
                checkStepScript(h, step, step.effect->plugin, palette);
                break;
            case StepKind::Palette:
                palette = runtime.findPalette(step.name, error);
                if (!palette) throw Refusal{at(step.index, key, key) + withSuggestion(error, h, runtime)};
                checkStepScript(h, step, palette->plugin, palette);
                break;
            case StepKind::Tool:
                step.tool = runtime.findTool(step.name, error);
                if (!step.tool) throw Refusal{at(step.index, key, key) + withSuggestion(error, h, runtime)};
                checkStepScript(h, step, step.tool->plugin, palette);
                break;
            case StepKind::Select:
            case StepKind::Move:
            case StepKind::Save: break;
        }
    }
}

class BatchRun {
public:
    BatchRun(host::Host& h, host::Runtime& runtime, Reporter& report, ProgressLine& progress)
        : h_(h), runtime_(runtime), report_(report), progress_(progress) {}

    host::RunResult run(const Step& step) {
        selected_.reset();
        switch (step.kind) {
            case StepKind::Open: {
                if (!step.svg) return runtime_.openFile(*step.format, step.file);
                std::string error;
                auto doc = host::readSvgFile(step.file, error);
                if (!doc) return {kFileError, "cannot read " + error};
                for (const std::string& w : doc->warnings) report_.warning(step.file + ": " + w);
                h_.setDocument(std::move(doc));
                return {};
            }
            case StepKind::Place: {
                const size_t mark = h_.transcript().events().size();
                host::RunResult placed = runtime_.placeFile(*step.format, step.file);
                if (placed.refusedByHost() || placed.code != kNoErr) return placed;
                if (std::string failed = placementFailure(h_, mark, step.file, "the batch stops here"); !failed.empty())
                    return {kFileError, failed};
                return placed;
            }
            case StepKind::Export: return runtime_.exportFile(*step.format, step.file);
            case StepKind::Select: return select(step.select);
            case StepKind::Filter: return summarised([&] { return runtime_.runFilter(*step.filter); });
            case StepKind::Effect: return summarised([&] { return runtime_.applyLiveEffect(*step.effect); });
            case StepKind::Move: {
                const size_t moved = moveSelection(h_, step.by);
                h_.forgetUndo();  // the move is one action, ended here
                runtime_.runLiveEffects();  // moved art shows its effects' output anew
                if (moved == 0) report_.warning("nothing is selected that can move; nothing moved");
                return {};
            }
            case StepKind::Palette: return palette(step);
            case StepKind::Tool: return summarised([&] { return runtime_.dragTool(*step.tool, step.drag); });
            case StepKind::Save: {
                std::string error;
                if (!host::writeSvgFile(*h_.document(), step.file, error))
                    return {kFileError, "cannot write " + error};
                return {};
            }
        }
        return {};
    }

private:
    host::RunResult select(const std::vector<std::string>& specs) {
        std::string error;
        if (!host::applySelection(*h_.document(), specs, error)) return {kBadParameter, error};
        return {};
    }

    // An operation with its change summary; host calls that failed for want
    // of memory meanwhile are told there and fail the step.
    template <class Operation>
    host::RunResult summarised(Operation operation) {
        const DocumentState before(h_.document());
        selected_ = before.selectedCount();
        const HostCallFailures failures(h_);
        host::RunResult result = operation();
        progress_.finish();
        if (!result.refusedByHost()) {
            ChangeSummary summary = compare(before, DocumentState(h_.document()));
            summary.hostCallsFailed = failures.count();
            report_.summary(summary);
        }
        return withHostCallFailures(result, failures.count());
    }

    host::RunResult palette(const Step& step) {
        std::string error;
        auto target = runtime_.findPalette(step.name, error);
        if (!target) return {kNotFound, error};
        DocumentState before(h_.document());
        selected_ = before.selectedCount();
        const HostCallFailures all(h_);
        HostCallFailures failures(h_);
        h_.dialogs().setFloatingActionObserver([&](const host::DialogScriptAction& action) {
            if (action.verb != host::DialogScriptAction::Verb::Press) return;
            progress_.finish();
            DocumentState after(h_.document());
            ChangeSummary summary = compare(before, after);
            summary.hostCallsFailed = failures.count();
            failures.restart();
            report_.summary(summary);
            before = std::move(after);
        });
        host::RunResult result;
        std::vector<host::DialogScriptAction> pending;
        auto drive = [&] {
            if (pending.empty()) return;
            result = runtime_.drivePalette(*target, pending);
            pending.clear();
        };
        for (const PaletteAction& a : step.actions) {
            if (!a.select) {
                pending.push_back(a.action);
                continue;
            }
            drive();
            if (result.refusedByHost()) break;
            result = select(*a.select);
            if (result.refusedByHost()) break;
            before = DocumentState(h_.document());
        }
        if (!result.refusedByHost()) drive();
        h_.dialogs().setFloatingActionObserver({});
        return withHostCallFailures(result, all.count());
    }

public:
    // The art selected when the last step's operation began, for the steps
    // that work on the selection.
    std::optional<size_t> selectedAtStart() const { return selected_; }

private:
    host::Host& h_;
    host::Runtime& runtime_;
    Reporter& report_;
    ProgressLine& progress_;
    std::optional<size_t> selected_;
};

// The script's text, bounded like every script; nullopt with the cause.
std::optional<std::string> readScript(const std::string& source, std::istream& in, std::string& cause) {
    std::string text;
    const bool read = source == "-" ? host::readInputStream(in, host::kMaxScriptBytes, text, cause)
                                    : host::readInputFile(source, host::kMaxScriptBytes, text, cause);
    if (!read) return std::nullopt;
    return text;
}

}  // namespace

int runBatch(const Options& o, std::istream& in, Reporter& report, std::ostream& err) {
    const std::string source = o.script == "-" ? std::string("standard input") : o.script;
    std::string cause;
    const std::optional<std::string> text = readScript(o.script, in, cause);
    if (!text) {
        report.error("cannot read the batch script " + source + ": " + cause);
        return kExitUsage;
    }
    json root;
    try {
        root = json::parse(*text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        report.error(source + ": not valid JSON: " + host::jsonSyntaxError(*text, e.byte, e.what()));
        return kExitUsage;
    } catch (const json::exception& e) {
        report.error(source + ": not valid JSON: " + host::jsonReaderError(e.what()));
        return kExitUsage;
    }
    if (std::string problem; !preferencesReadable(o, problem)) {
        report.error("cannot read " + problem);
        return kExitUsage;
    }

    host::Host h(hostOptions(o, report));
    if (!h.preferencesProblem().empty()) {
        report.error(h.preferencesProblem());
        return kExitFailed;
    }
    const fs::path folder = o.script == "-" ? fs::current_path() : fs::absolute(o.script).parent_path();
    std::vector<Step> steps;
    try {
        steps = ScriptReader(folder, h.dialogs()).read(root);
    } catch (const Refusal& r) {
        report.error(source + ": " + r.text);
        return kExitUsage;
    }

    for (const Step& step : steps)
        if ((step.kind == StepKind::Save || step.kind == StepKind::Export) && isStandardOutput(step.file))
            report.keepOutputForDocuments();

    ProgressLine progress(err);
    h.user().cancelAfter = o.cancelAfter;
    h.user().progress = [&](int32_t current, int32_t maximum, const std::string& t) {
        progress.show(current, maximum, t);
    };
    host::Runtime runtime(h);
    for (const auto& p : runtime.startup(o.pluginsDir))
        if (looksLikeModule(h, p)) report.warning(p.path + ": " + p.reason);
    try {
        resolve(h, runtime, steps);
    } catch (const Refusal& r) {
        runtime.shutdown();
        report.error(source + ": " + r.text);
        return kExitUsage;
    }

    BatchRun batch(h, runtime, report, progress);
    int status = kExitOk;
    for (const Step& step : steps) {
        report.setPrefix("[" + std::to_string(step.index + 1) + "] ");
        const size_t mark = h.transcript().events().size();
        std::string error;
        if (step.dialogs)
            h.dialogs().loadScript(*step.dialogs, error);  // checked before the run
        else
            h.dialogs().clearScript();
        host::RunResult result;
        const uint64_t refusalsBefore = h.refusalCount();
        const int64_t pollsBefore = h.user().polls;
        try {
            result = batch.run(step);
        } catch (const std::bad_alloc&) {
            h.dialogs().setFloatingActionObserver({});
            result = outOfMemory();
        }
        progress.finish();
        if (step.dialogs) h.dialogs().reportUnusedScriptEntries();
        report.transcript(h.transcript(), mark);
        reportHostRefusal(h, refusalsBefore, result, report);
        if (scriptRefused(h, mark)) {
            report.error("the dialog script does not fit the dialog; the batch stops here");
            status = kExitUsage;
            break;
        }
        if (stoppedByCancelCheck(h, pollsBefore, result)) {
            status = finishCancelled(h, report, "the batch stops here");
            break;
        }
        status = finish(result, report,
                        result.code == kCancelled ? ownStop(h, mark, batch.selectedAtStart()) : std::string());
        if (status != kExitOk) break;
        // What the step wrote to standard output reached it before the next
        // step runs: a reader that went away stops the batch here.
        if (!report.outputReached("the batch stops here")) {
            status = kExitFailed;
            break;
        }
    }
    report.setPrefix("");
    const size_t mark = h.transcript().events().size();
    runtime.shutdown();
    report.transcript(h.transcript(), mark);
    return status;
}

}  // namespace plughost
