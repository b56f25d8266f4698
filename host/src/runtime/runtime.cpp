// The host runtime: module start-up and shutdown, notifier broadcasts, and
// the commands a person would choose in the application.
#include <host/dialogs/dialogs.hpp>
#include <host/loading/module_index.hpp>
#include <host/model/document.hpp>
#include <host/model/live_effects.hpp>
#include <host/suites/handles.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/input_file.hpp>
#include <host/runtime/memory.hpp>
#include <host/runtime/runtime.hpp>
#include <host/runtime/stream_target.hpp>
#include <host/runtime/temporary_files.hpp>
#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unistd.h>

namespace host::inline runtime {

namespace {

constexpr int32_t kMaxLogLines = 1000;

// Parses a whole decimal text of digits (no sign, no leading zero but "0").
bool parseNumber(std::string_view text, int32_t& value) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Whether name names the module: its file name, with or without ".so", or
// its plug-in name.
bool namesModule(const Registry& registry, const Module* m, const std::string& name) {
    if (!m) return false;
    std::string stem = m->fileName;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, ".so") == 0) stem.resize(stem.size() - 3);
    return m->fileName == name || stem == name || displayText(registry.pluginName(m->ref())) == name ||
           m->properties.pluginName == name;
}

// Finds records by the first of fields that matches name; "MODULE:NAME"
// narrows the search to one module (see namesModule).
template <class Record>
std::vector<Record*> matchRecords(const Registry& registry, const std::vector<std::unique_ptr<Record>>& records,
                                  const std::string& name,
                                  const std::vector<std::string Record::*>& fields) {
    auto matches = [&](const std::string& wanted, auto&& moduleFilter) {
        for (auto field : fields) {
            std::vector<Record*> found;
            for (const auto& r : records)
                if (displayText((*r).*field) == wanted && moduleFilter(*r)) found.push_back(r.get());
            if (!found.empty()) return found;
        }
        return std::vector<Record*>{};
    };
    std::vector<Record*> found = matches(name, [](const Record&) { return true; });
    if (!found.empty()) return found;
    // "MODULE:NAME"
    for (size_t colon = name.find(':'); colon != std::string::npos; colon = name.find(':', colon + 1)) {
        const std::string module = name.substr(0, colon);
        const std::string rest = name.substr(colon + 1);
        found = matches(rest, [&](const Record& r) {
            return namesModule(registry, registry.moduleOf(r.plugin), module);
        });
        if (!found.empty()) return found;
    }
    return {};
}

template <class Record>
Record* pickOne(const Registry& registry, const std::vector<Record*>& found, const std::string& what,
                const std::string& name, std::string& error) {
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        error = "no " + what + " \"" + name + "\" (plughost list shows what the modules registered)";
        return nullptr;
    }
    error = "more than one " + what + " \"" + name + "\"; name the module as MODULE:NAME:";
    for (Record* r : found) {
        Module* m = registry.moduleOf(r->plugin);
        error += " " + (m ? m->fileName : std::string("?")) + ":" + name;
    }
    return nullptr;
}

// The art an effect goes on: the outermost selected art of the kinds it takes.
std::vector<Art*> effectTargets(Document& doc, const LiveEffectRecord& effect) {
    const int32_t takes = effect.prefersAsInput ? effect.prefersAsInput
                                                : (kEffectInputGroup | kEffectInputPath | kEffectInputCompound);
    std::vector<Art*> targets;
    doc.walk([&](Art* a) {
        if (!(a->attrs & kArtSelected)) return;
        for (Art* p = a->parent; p && p->parent; p = p->parent)
            if (p->attrs & kArtSelected) return;  // inside selected art that is a target or holds one
        const int32_t bit = a->type == kGroupArt           ? kEffectInputGroup
                            : a->type == kPathArt          ? kEffectInputPath
                            : a->type == kCompoundPathArt ? kEffectInputCompound
                                                           : 0;
        if (bit & takes) targets.push_back(a);
    });
    return targets;
}

// The art's instance of the effect, or null.
EffectInstance* instanceOn(Art& art, const LiveEffectRecord& effect) {
    if (art.effects().empty()) return nullptr;
    for (EffectInstance& e : art.editEffects())
        if (e.effectName == effect.name && e.parameters) return &e;
    return nullptr;
}

// The parameters of the first target that carries the effect: what its
// dialog opens on. Null when no target carries it (a new instance).
const Dictionary* storedParameters(const std::vector<Art*>& targets, const LiveEffectRecord& effect) {
    for (Art* art : targets)
        if (const EffectInstance* existing = instanceOn(*art, effect)) return existing->parameters.get();
    return nullptr;
}

}  // namespace

// ---- message log ----------------------------------------------------------

int32_t lastLogEntryNumber(const Dictionary& dictionary) {
    const DictEntry* e = dictionary.find("ActuellMessages");
    if (!e || e->type != kIntegerEntry || e->integer < 0) return -1;
    return e->integer;
}

std::vector<LogEntry> readMessageLog(const Dictionary& dictionary) {
    std::vector<LogEntry> log;
    const int32_t last = lastLogEntryNumber(dictionary);
    if (last < 0) return log;
    std::unordered_map<std::string, const DictEntry*> strings;
    for (const auto& [key, entry] : dictionary.entries)
        if (entry.type == kStringEntry) strings.emplace(key, &entry);
    static constexpr std::string_view kTitle = "PlugInMessage0";
    // Titles are the keys "PlugInMessage0<n>": line keys never start with a 0.
    std::vector<int32_t> numbers;
    for (const auto& [key, entry] : strings) {
        int32_t n = 0;
        if (startsWith(key, kTitle) && parseNumber(std::string_view(key).substr(kTitle.size()), n) && n <= last)
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    for (int32_t n : numbers) {
        LogEntry entry;
        entry.number = n;
        const std::string suffix = std::to_string(n);
        entry.title = windows1252ToUtf8(strings.at(std::string(kTitle) + suffix)->string);
        int32_t count = kMaxLogLines;
        if (auto it = strings.find("PlugInMessageN" + suffix); it != strings.end()) {
            entry.lineCount = windows1252ToUtf8(it->second->string);
            int32_t parsed = 0;
            if (parseNumber(it->second->string, parsed)) count = std::min(parsed, kMaxLogLines);
        }
        for (int32_t k = 1; k <= count; ++k) {
            auto it = strings.find("PlugInMessage" + std::to_string(k) + suffix);
            if (it != strings.end()) entry.lines.push_back(windows1252ToUtf8(it->second->string));
        }
        log.push_back(std::move(entry));
    }
    return log;
}

std::string errorCodeText(ErrorCode code) {
    const uint32_t u = static_cast<uint32_t>(code);
    const uint32_t upper = u >> 16;
    if (upper == 0 || upper == 0xFFFF) return std::to_string(code);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((u >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// ---- selection ------------------------------------------------------------

bool applySelection(Document& document, const std::vector<std::string>& specs, std::string& error) {
    auto clear = [&] { document.walk([](Art* a) { a->attrs &= ~kArtSelected; }); };
    auto selectEditable = [&](Art* a) {
        if (document.isEditable(a)) a->attrs |= kArtSelected;
    };
    // Check every spec before anything changes.
    for (const auto& spec : specs) {
        if (spec == "all" || spec == "none") continue;
        if (startsWith(spec, "layer:")) {
            if (!document.layerByTitle(spec.substr(6))) {
                error = "no layer titled \"" + spec.substr(6) + "\"";
                return false;
            }
            continue;
        }
        if (startsWith(spec, "name:") && spec.size() > 5) {
            // A name that no art carries selects nothing: said, as a missing
            // layer is. Art out of the modules' reach counts: the reader has
            // said that it keeps such art as read.
            const std::string name = spec.substr(5);
            bool named = false;
            document.walk([&](Art* a) { named = named || a->name == name; });
            if (!named)
                document.walkWithContent([&](Art* a) { named = named || (a->outOfReach() && a->name == name); });
            if (!named) {
                error = "no art named \"" + name + "\"";
                return false;
            }
            continue;
        }
        error = "a selection is all, none, layer:TITLE or name:TEXT, not \"" + spec + "\"";
        return false;
    }
    clear();
    for (const auto& spec : specs) {
        if (spec == "all") {
            document.walk(selectEditable);
        } else if (spec == "none") {
            clear();
        } else if (startsWith(spec, "layer:")) {
            Document::walkLayer(*document.layerByTitle(spec.substr(6)), selectEditable);
        } else {
            const std::string name = spec.substr(5);
            std::vector<Art*> named;
            document.walk([&](Art* a) {
                if (a->name == name) named.push_back(a);
            });
            for (Art* a : named)
                if (document.isEditable(a)) Document::setSelected(a, true);
        }
    }
    // A named group selects its members, but not those locked or hidden.
    document.normaliseSelection();
    return true;
}

// ---- runtime --------------------------------------------------------------

Runtime::Runtime(Host& host) : host_(host) {}

Runtime::~Runtime() { shutdown(); }

std::vector<LoadProblem> Runtime::startup() { return startup(host_.options().pluginsDir); }

std::vector<LoadProblem> Runtime::startup(const std::string& pluginsDir) { return startModules(pluginsDir, nullptr); }

std::vector<LoadProblem> Runtime::startup(const std::string& pluginsDir, const std::set<std::string>& only) {
    return startModules(pluginsDir, &only);
}

std::vector<LoadProblem> Runtime::startModules(const std::string& pluginsDir, const std::set<std::string>* only) {
    std::vector<LoadProblem> problems = host_.plugins().scan(pluginsDir);
    running_ = true;
    for (const auto& owned : host_.plugins().modules()) {
        Module& m = *owned;
        if (m.started || (only && !only->count(m.fileName))) continue;
        std::string error;
        if (!host_.plugins().load(m, error)) {
            problems.push_back({m.path, error});
            continue;
        }
        HostMessage message{};
        const ErrorCode result = call(m, kCallerInterface, kSelectorStartup, &message);
        if (result != kNoErr) {
            problems.push_back({m.path, "start-up answered " + errorCodeText(result) + "; the module is left out"});
            host_.dialogs().destroyFloatingDialogs(m.ref());
            host_.registry().forgetPlugin(m.ref());
            continue;
        }
        m.started = true;
        started_.push_back(&m);
    }
    broadcast(kNotifierApplicationStarted);
    updateMenus();
    return problems;
}

void Runtime::shutdown() {
    if (!running_) return;
    broadcast(kNotifierApplicationShutdown);
    for (Module* m : started_) {
        HostMessage message{};
        call(*m, kCallerInterface, kSelectorShutdown, &message);
        m->started = false;
    }
    started_.clear();
    // Whatever a module left open goes while its code is still there.
    host_.dialogs().destroyAllFloatingDialogs();
    host_.registry().disposeKeptHandles();
    running_ = false;
}

void Runtime::failSuiteCall(const std::string& function, int64_t nthCall, ErrorCode code) {
    host_.failSuiteCall(function, nthCall, code);
}

Module* Runtime::startedModule(PluginRef plugin) const {
    Module* m = host_.registry().moduleOf(plugin);
    return m && m->started ? m : nullptr;
}

void Runtime::broadcast(const std::string& type, void* notifyData) {
    // A notifier added while the broadcast runs does not get this one.
    std::vector<NotifierRecord*> targets;
    for (const auto& n : host_.registry().notifiers())
        if (n->type == type) targets.push_back(n.get());
    for (NotifierRecord* n : targets) {
        NotifierHandle handle = Registry::handle(n);
        if (!host_.registry().notifier(handle) || !n->active) continue;
        Module* m = startedModule(n->plugin);
        if (!m) continue;
        NotifierMessage message{};
        message.notifier = handle;
        message.type = n->type.c_str();
        message.notifyData = notifyData;
        call(*m, kCallerNotifier, kSelectorNotify, &message.d);
    }
}

void Runtime::updateMenus() {
    std::vector<MenuItemRecord*> targets;
    for (const auto& i : host_.registry().menuItems())
        if (i->options & kMenuItemWantsUpdate) targets.push_back(i.get());
    for (MenuItemRecord* i : targets) {
        MenuItemHandle handle = Registry::handle(i);
        if (!host_.registry().menuItem(handle)) continue;
        Module* m = startedModule(i->plugin);
        if (!m) continue;
        MenuMessage message{};
        message.menuItem = handle;
        call(*m, kCallerMenu, kSelectorUpdate, &message.d);
    }
}

ErrorCode Runtime::call(Module& module, const char* caller, const char* selector, HostMessage* message) {
    if (!module.loaded()) {
        const ErrorCode reloaded = host_.plugins().reload(module);
        if (reloaded != kNoErr) return reloaded;
    }
    // A document that came in since the last call: its log so far is old news.
    if (Document* d = host_.document(); d && d->serial != logDocument_) {
        logDocument_ = d->serial;
        loggedUpTo_ = lastLogEntryNumber(*d->dictionary);
    }
    const size_t mark = host_.transcript().events().size();
    const ErrorCode result = host_.plugins().call(module, caller, selector, message);
    syncLog(mark);
    return result;
}

void Runtime::syncLog(size_t mark) {
    Document* d = host_.document();
    if (!d) return;
    if (d->serial != logDocument_) {
        logDocument_ = d->serial;
        loggedUpTo_ = -1;  // a document made during the call: all of its log is new
    }
    const int32_t last = lastLogEntryNumber(*d->dictionary);
    if (last <= loggedUpTo_) {
        loggedUpTo_ = std::min(loggedUpTo_, last);
        return;
    }
    std::vector<TranscriptEvent> added;
    for (const LogEntry& e : readMessageLog(*d->dictionary)) {
        if (e.number <= loggedUpTo_) continue;
        TranscriptEvent event;
        event.kind = TranscriptEvent::Kind::LogEntry;
        event.title = e.title;
        for (const auto& line : e.lines) event.fields.emplace_back("", line);
        added.push_back(std::move(event));
    }
    loggedUpTo_ = last;
    if (added.empty()) return;
    // The entries go before the error boxes that closed the call.
    std::vector<TranscriptEvent> events = host_.transcript().events();
    size_t at = events.size();
    while (at > mark && events[at - 1].kind == TranscriptEvent::Kind::ErrorBox) --at;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    host_.transcript().clear();
    for (auto& e : events) host_.transcript().add(std::move(e));
}

RunResult Runtime::unloadModule(Module& module) {
    if (host_.registry().accessRefs(module.ref()) > 0)
        return {kBadParameter, module.fileName + " holds access to itself and stays loaded"};
    return {host_.plugins().unload(module), {}};
}

RunResult Runtime::reloadModule(Module& module) { return {host_.plugins().reload(module), {}}; }

// ---- finding commands -----------------------------------------------------

FilterRecord* Runtime::findFilter(const std::string& name, std::string& error) const {
    auto found = matchRecords(host_.registry(), host_.registry().filters(), name,
                              {&FilterRecord::title, &FilterRecord::name});
    return pickOne(host_.registry(), found, "filter", name, error);
}

LiveEffectRecord* Runtime::findLiveEffect(const std::string& name, std::string& error) const {
    auto found = matchRecords(host_.registry(), host_.registry().liveEffects(), name,
                              {&LiveEffectRecord::title, &LiveEffectRecord::name});
    return pickOne(host_.registry(), found, "live effect", name, error);
}

FileFormatRecord* Runtime::findFileFormat(const std::string& name, std::string& error) const {
    auto found = matchRecords(host_.registry(), host_.registry().fileFormats(), name,
                              {&FileFormatRecord::name, &FileFormatRecord::title});
    return pickOne(host_.registry(), found, "file format", name, error);
}

ToolRecord* Runtime::findTool(const std::string& name, std::string& error) const {
    auto found = matchRecords(host_.registry(), host_.registry().tools(), name,
                              {&ToolRecord::name, &ToolRecord::title});
    return pickOne(host_.registry(), found, "tool", name, error);
}

std::vector<std::pair<std::string, std::string>> Runtime::registeredNames(const Module& module) const {
    const Registry& registry = host_.registry();
    const PluginRef plugin = module.ref();
    std::vector<std::pair<std::string, std::string>> names;
    auto add = [&](const char* kind, const std::string& text) { names.emplace_back(kind, displayText(text)); };
    for (const auto& f : registry.filters())
        if (f->plugin == plugin) add(kIndexedFilter, f->title), add(kIndexedFilter, f->name);
    for (const auto& e : registry.liveEffects())
        if (e->plugin == plugin) add(kIndexedEffect, e->title), add(kIndexedEffect, e->name);
    for (const auto& f : registry.fileFormats())
        if (f->plugin == plugin) add(kIndexedFormat, f->name), add(kIndexedFormat, f->title);
    for (const auto& t : registry.tools())
        if (t->plugin == plugin) add(kIndexedTool, t->name), add(kIndexedTool, t->title);
    bool palette = false;
    for (const auto& d : host_.dialogs().floatingDialogs())
        if (d.plugin == plugin) add(kIndexedPalette, d.name), palette = true;
    // findPalette's second way: a menu item of a module that has a palette.
    if (palette)
        for (const auto& i : registry.menuItems())
            if (i->plugin == plugin) add(kIndexedPaletteItem, i->name), add(kIndexedPaletteItem, i->text);
    return names;
}

// ---- commands -------------------------------------------------------------

void Runtime::keepFilterParameters(FilterRecord& filter, MemHandle parameters) {
    // The module may have made the handle; a value that is no live handle is not kept.
    if (parameters && !host_.memory().isHandle(parameters)) parameters = nullptr;
    filter.parameters = parameters;
}

RunResult Runtime::filterParameters(FilterRecord& filter) {
    Module* m = startedModule(filter.plugin);
    if (!m) return {kBadParameter, "the filter's module is not running"};
    if (!host_.document()) return {kNoDocument, "no document is open"};
    FilterMessage message{};
    message.filter = Registry::handle(&filter);
    message.parameters = filter.parameters;
    const ErrorCode result = call(*m, kCallerFilter, kSelectorGetParameters, &message.d);
    keepFilterParameters(filter, message.parameters);
    return {result, {}};
}

RunResult Runtime::runFilter(FilterRecord& filter) {
    RunResult parameters = filterParameters(filter);
    if (parameters.code != kNoErr) return parameters;
    Module* m = startedModule(filter.plugin);
    if (!m) return {kBadParameter, "the filter's module is not running"};
    ErrorCode result = kNoErr;
    FilterMessage go{};
    go.filter = Registry::handle(&filter);
    go.parameters = filter.parameters;
    result = call(*m, kCallerFilter, kSelectorGo, &go.d);
    keepFilterParameters(filter, go.parameters);
    runLiveEffects();
    return {result, {}};
}

RunResult Runtime::applyLiveEffect(LiveEffectRecord& effect) {
    Module* m = startedModule(effect.plugin);
    if (!m) return {kBadParameter, "the effect's module is not running"};
    Document* doc = host_.document();
    if (!doc) return {kNoDocument, "no document is open"};
    const std::vector<Art*> targets = effectTargets(*doc, effect);
    if (targets.empty()) return {kSelectionInvalid, "nothing is selected that the effect takes"};

    // Art that carries the effect already has its instance edited: the
    // dialog starts from the first such instance's parameters, and OK
    // replaces the parameters of each instance instead of adding another.
    auto parameters = std::make_shared<Dictionary>();
    const Dictionary* stored = storedParameters(targets, effect);
    if (stored) parameters->entries = stored->entries;
    if (const ErrorCode result = editEffect(*m, effect, parameters, stored == nullptr); result != kNoErr)
        return {result, {}};

    for (Art* art : targets) {
        Document* current = host_.document();
        if (!current || !current->isLive(art)) continue;  // the module removed it meanwhile
        auto own = std::make_shared<Dictionary>();
        own->entries = parameters->entries;
        if (EffectInstance* existing = instanceOn(*art, effect))
            existing->parameters = own;
        else
            art->editEffects().push_back({effect.name, own});
    }
    // The effects run on copies of the art as drawn.
    return {runLiveEffects(), {}};
}

ErrorCode Runtime::runLiveEffects() {
    Document* doc = host_.document();
    if (!doc) return kNoErr;
    std::vector<Art*> owners;
    doc->walk([&](Art* a) {
        if (ownsEffectOutput(*a))
            owners.push_back(a);
        else
            a->setEffectOutput(nullptr);  // its effects went, or it went into art that carries effects
    });
    ErrorCode first = kNoErr;
    for (Art* art : owners) {
        if (host_.document() != doc || !doc->isLive(art)) continue;
        const uint64_t input = effectInputHash(*art);
        if (art->effectOutput() && art->effectOutput()->input == input) continue;
        const ErrorCode r = runEffectsOn(*doc, *art, input);
        if (r != kNoErr && first == kNoErr) first = r;
    }
    return first;
}

ErrorCode Runtime::runEffectsOn(Document& doc, Art& art, uint64_t input) {
    art.setEffectOutput(nullptr);
    Layer* layer = art.layer;
    if (!layer || !layer->root) return kBadParameter;
    // The copy goes on top of the art's layer, outside any group, so that the
    // effects see the layer the art is on and nothing else beside it. A
    // locked or hidden layer is opened for the run: the effects change only
    // the copy.
    const bool visible = layer->visible, editable = layer->editable;
    layer->visible = layer->editable = true;
    Art* copy = doc.duplicateArt(&art, kPlaceInsideOnTop, layer->root.get());
    if (!copy) {
        layer->visible = visible, layer->editable = editable;
        return kOutOfMemory;
    }
    // Effects of art inside the copy first (deepest first), then its own, each
    // art's in the order they were attached.
    std::vector<Art*> order;
    std::function<void(Art*)> collect = [&](Art* a) {
        a->attrs &= ~(kArtSelected | kArtFullySelected | kArtLocked | kArtHidden);
        a->clearSegmentSelection();
        for (const auto& c : a->children) collect(c.get());
        if (!a->effects().empty()) order.push_back(a);
    };
    collect(copy);
    ErrorCode first = kNoErr;
    bool complete = true;
    for (Art* target : order) {
        for (const EffectInstance& instance : target->effects()) {
            LiveEffectRecord* record = nullptr;
            for (const auto& e : host_.registry().liveEffects())
                if (e->name == instance.effectName) record = e.get();
            Module* m = record ? startedModule(record->plugin) : nullptr;
            if (!m || !instance.parameters) {
                TranscriptEvent note;
                note.kind = TranscriptEvent::Kind::Note;
                note.title = "the live effect \"" + displayText(instance.effectName) +
                             "\" is not available here: " + (art.name.empty() ? std::string("its art") : "\"" + art.name + "\"") +
                             " is shown as drawn";
                host_.transcript().add(std::move(note));
                complete = false;
                break;
            }
            DictionaryRef ref = retainDictionary(instance.parameters);
            LiveEffectGoMessage go{};
            go.effect = Registry::handle(record);
            go.parameters = ref;
            go.art = toHandle(target);
            const ErrorCode r = call(*m, kCallerLiveEffect, kSelectorGoLiveEffect, &go.d);
            releaseDictionary(ref);
            if (r != kNoErr && first == kNoErr) first = r;
            if (host_.document() != &doc || !doc.isLive(target)) {
                complete = false;
                break;
            }
        }
        if (!complete) break;
    }
    if (host_.document() == &doc && doc.isLive(copy)) {
        std::vector<const Art*> drawn;
        effectPaths(art, drawn);
        auto output = std::make_shared<EffectOutput>();
        output->paths = effectPathGeometry(*copy);
        output->input = input;
        // An effect that changed what the art is made of has no output that the art can show.
        if (complete && output->paths.size() == drawn.size()) {
            art.setEffectOutput(std::move(output));
        } else if (complete) {
            TranscriptEvent note;
            note.kind = TranscriptEvent::Kind::Note;
            note.title = "the live effects of " + (art.name.empty() ? std::string("art") : "\"" + art.name + "\"") +
                         " changed which paths it has: it is shown as drawn";
            host_.transcript().add(std::move(note));
        }
        doc.disposeArt(copy);
    }
    layer->visible = visible, layer->editable = editable;
    return first;
}

ErrorCode Runtime::editEffect(Module& module, LiveEffectRecord& effect, const std::shared_ptr<Dictionary>& parameters,
                              bool isNew) {
    DictionaryRef ref = retainDictionary(parameters);
    void* context = host_.registry().openEditContext();
    LiveEffectEditMessage edit{};
    edit.effect = Registry::handle(&effect);
    edit.parameters = ref;
    edit.context = context;
    edit.isNew = isNew ? 1 : 0;
    const ErrorCode result = call(module, kCallerLiveEffect, kSelectorEditEffectParameters, &edit.d);
    host_.registry().closeEditContext(context);
    releaseDictionary(ref);
    return result;
}

RunResult Runtime::editEffectParameters(LiveEffectRecord& effect) {
    Module* m = startedModule(effect.plugin);
    if (!m) return {kBadParameter, "the effect's module is not running"};
    // On a copy of what the selected art carries, as applyLiveEffect would
    // edit it; the art keeps its own.
    auto parameters = std::make_shared<Dictionary>();
    const Dictionary* stored = nullptr;
    if (Document* doc = host_.document()) stored = storedParameters(effectTargets(*doc, effect), effect);
    if (stored) parameters->entries = stored->entries;
    return {editEffect(*m, effect, parameters, stored == nullptr), {}};
}

RunResult Runtime::fileFormatCalls(FileFormatRecord& format, int32_t option, const std::string& given, bool check) {
    Module* m = startedModule(format.plugin);
    if (!m) return {kBadParameter, "the file format's module is not running"};
    const char* verb = option == kFileFormatOpen ? "open" : option == kFileFormatPlace ? "place" : "export";
    if (!(format.options & option))
        return {kBadParameter, "the file format \"" + displayText(format.name) + "\" cannot " + verb + " files"};
    // Only a regular file of at most kMaxFormatFileBytes is handed to a
    // module, checked without blocking (a FIFO with no writer would hold the
    // run); the module reads it with its own limit.
    // An export through a symbolic link writes the file the link names
    // (the module replaces that file beside itself, and the link stays).
    std::string path = given;
    if (option == kFileFormatExport) {
        std::string error;
        if (!saveTargetOf(given, path, error)) return {kFileError, "cannot write " + error};
    }
    std::string cause;
    if (option != kFileFormatExport && openInputFile(path, kMaxFormatFileBytes, cause) != InputStatus::Ok)
        return {kFileError, "cannot read " + path + ": " + cause};

    // An existing device or FIFO is never renamed over: the module writes a
    // file in the temporary folder whose bytes are then copied to it.
    std::string standIn;
    std::optional<PendingTemporaryFile> pending;
    if (option == kFileFormatExport && isStreamTarget(path)) {
        standIn = streamTemporaryPattern(path);
        const int fd = mkstemp(standIn.data());
        if (fd < 0)
            return {kFileError, "cannot write " + path + ": cannot create a file in the temporary folder: " +
                                    std::strerror(errno)};
        ::close(fd);
        pending.emplace(standIn);
    }
    const std::string& written = standIn.empty() ? path : standIn;
    FilePathHandle file = newFilePath(written);
    auto message = [&] {
        FileFormatMessage msg{};
        msg.fileFormat = Registry::handle(&format);
        msg.option = option;
        msg.filePath = written.c_str();
        msg.file = file;
        msg.parameters = format.parameters;
        return msg;
    };
    auto keep = [&](const FileFormatMessage& msg) {
        format.parameters = msg.parameters && host_.memory().isHandle(msg.parameters) ? msg.parameters : nullptr;
    };
    ErrorCode result = kNoErr;
    if (check) {
        FileFormatMessage msg = message();
        result = call(*m, kCallerFileFormat, kSelectorCheck, &msg.d);
        keep(msg);
        // The check answers 0 or 1 for a file it takes.
        if (result != kNoErr && result != kAlreadyReported) {
            disposeFilePath(file);
            return {result, {}};
        }
        host_.setDocument(std::make_unique<Document>());
    }
    FileFormatMessage parameters = message();
    result = call(*m, kCallerFileFormat, kSelectorGetParameters, &parameters.d);
    keep(parameters);
    if (result == kNoErr) {
        FileFormatMessage go = message();
        result = call(*m, kCallerFileFormat, kSelectorGo, &go.d);
        keep(go);
    }
    disposeFilePath(file);
    if (!standIn.empty()) {
        std::string error;
        const bool copied = result != kNoErr || copyToStreamTarget(standIn, path, error);
        ::unlink(standIn.c_str());
        if (!copied) return {kFileError, "cannot write " + error};
    }
    if (option != kFileFormatExport) runLiveEffects();
    return {result, {}};
}

RunResult Runtime::openFile(FileFormatRecord& format, const std::string& path) {
    return fileFormatCalls(format, kFileFormatOpen, path, true);
}

RunResult Runtime::placeFile(FileFormatRecord& format, const std::string& path) {
    if (!host_.document()) return {kNoDocument, "no document is open"};
    return fileFormatCalls(format, kFileFormatPlace, path, false);
}

RunResult Runtime::exportFile(FileFormatRecord& format, const std::string& path) {
    if (!host_.document()) return {kNoDocument, "no document is open"};
    return fileFormatCalls(format, kFileFormatExport, path, false);
}

RunResult Runtime::chooseMenuItem(MenuItemRecord& item) {
    Module* m = startedModule(item.plugin);
    if (!m) return {kBadParameter, "the menu item's module is not running"};
    MenuMessage message{};
    message.menuItem = Registry::handle(&item);
    const ErrorCode result = call(*m, kCallerMenu, kSelectorGo, &message.d);
    runLiveEffects();
    return {result, {}};
}

std::optional<FloatingDialogInfo> Runtime::findPalette(const std::string& name, std::string& error) const {
    const std::vector<FloatingDialogInfo> palettes = host_.dialogs().floatingDialogs();
    for (const auto& p : palettes)
        if (displayText(p.name) == name) return p;
    // A palette's menu item names it too: the module's floating dialog.
    for (const auto& item : host_.registry().menuItems()) {
        if (displayText(item->name) != name && displayText(item->text) != name) continue;
        for (const auto& p : palettes)
            if (p.plugin == item->plugin) return p;
    }
    std::string known;
    for (const std::string& p : paletteNames()) known += (known.empty() ? "" : ", ") + ("\"" + p + "\"");
    error = "no palette \"" + name + "\"" +
            (known.empty() ? " (no palette is open)" : " (open palettes: " + known + ")");
    return std::nullopt;
}

std::vector<std::string> Runtime::paletteNames() const {
    std::vector<std::string> names;
    for (const auto& p : host_.dialogs().floatingDialogs()) {
        std::string title;
        for (const auto& item : host_.registry().menuItems()) {
            if (item->plugin != p.plugin) continue;
            const MenuGroupRecord* group = host_.registry().menuGroupByName(item->groupName);
            const std::string text = displayText(item->text);
            // Not the About item, not the item that hides the palette.
            if ((group && group->hostGroup) || text.empty() || text.rfind("Hide ", 0) == 0 ||
                text.find("...") != std::string::npos)
                continue;
            title = text;
            break;
        }
        names.push_back(title.empty() ? displayText(p.name) : title);
    }
    return names;
}

void Runtime::showPalette(const FloatingDialogInfo& target) {
    if (target.visible) return;
    for (const auto& item : host_.registry().menuItems())
        if (item->plugin == target.plugin && (item->options & kMenuItemWantsUpdate)) {
            chooseMenuItem(*item);
            break;
        }
}

RunResult Runtime::drivePaletteOnce(const std::function<bool(std::string&)>& drive) {
    // Palette actions run outside any call: the log they add is followed here.
    if (Document* d = host_.document(); d && d->serial != logDocument_) {
        logDocument_ = d->serial;
        loggedUpTo_ = lastLogEntryNumber(*d->dictionary);
    }
    const size_t mark = host_.transcript().events().size();
    std::string error;
    const bool driven = drive(error);
    syncLog(mark);
    runLiveEffects();
    if (!driven) return {kNotFound, error};
    return {};
}

RunResult Runtime::drivePalette(const FloatingDialogInfo& target) {
    DialogManager& dialogs = host_.dialogs();
    showPalette(target);
    auto pending = [&] {
        for (const auto& e : dialogs.scriptEntries())
            if (e.kind == DialogScriptEntry::Kind::Dialog && !e.used && (e.dialog || e.resource) &&
                (!e.dialog || *e.dialog == target.name) && (!e.resource || *e.resource == target.resourceId) &&
                (!e.module || namesModule(host_.registry(), host_.registry().moduleOf(target.plugin), *e.module)))
                return true;
        return false;
    };
    if (!pending())
        return {kNotFound, "the dialog script has no entry for the palette's dialog \"" +
                               displayText(target.name) + "\""};
    RunResult result;
    while (pending()) {
        if (!dialogs.findFloating(target.name)) break;  // its own procedures closed it
        result = drivePaletteOnce([&](std::string& error) { return dialogs.driveFloating(target.name, error); });
        if (result.refusedByHost()) break;
    }
    updateMenus();
    return result;
}

RunResult Runtime::drivePalette(const FloatingDialogInfo& target, const std::vector<DialogScriptAction>& actions) {
    DialogManager& dialogs = host_.dialogs();
    showPalette(target);
    const DialogRef dialog = dialogs.findFloating(target.name);
    if (!dialog) return {kNotFound, "the palette \"" + displayText(target.name) + "\" is gone"};
    RunResult result =
        drivePaletteOnce([&](std::string& error) { return dialogs.driveFloating(dialog, actions, error); });
    updateMenus();
    return result;
}

RunResult Runtime::dragTool(ToolRecord& tool, const std::vector<FloatPoint>& points) {
    Module* m = startedModule(tool.plugin);
    if (!m) return {kBadParameter, "the tool's module is not running"};
    if (!host_.document()) return {kNoDocument, "no document is open"};
    if (points.empty()) return {kBadParameter, "a drag needs at least one point"};
    auto event = [&](const char* selector, FloatPoint at) {
        ToolMessage message{};
        message.tool = Registry::handle(&tool);
        message.cursor = at;
        message.pressure = 1.0f;
        return call(*m, kCallerTool, selector, &message.d);
    };
    if (ToolRecord* previous = host_.registry().selectedTool(); previous != &tool) {
        if (previous) {
            if (Module* pm = startedModule(previous->plugin)) {
                ToolMessage message{};
                message.tool = Registry::handle(previous);
                message.cursor = points.front();
                call(*pm, kCallerTool, kSelectorDeselectTool, &message.d);
            }
        }
        host_.registry().setSelectedTool(&tool);
        if (ErrorCode r = event(kSelectorSelectTool, points.front()); r != kNoErr) return {r, {}};
    }
    event(kSelectorTrackCursor, points.front());
    host_.beginUndoableAction();
    ErrorCode result = event(kSelectorMouseDown, points.front());
    for (size_t i = 1; i < points.size() && result == kNoErr; ++i) result = event(kSelectorMouseDrag, points[i]);
    const ErrorCode up = event(kSelectorMouseUp, points.back());
    host_.forgetUndo();  // the release ends the action
    runLiveEffects();
    return {result != kNoErr ? result : up, {}};
}

}  // namespace host::runtime
