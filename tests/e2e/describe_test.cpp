// plughost describe: the dialogs of every filter, live effect and palette
// of every built module (and of the test plug-in), checked against a
// scripted run of the same dialogs. Running the description as it stands
// must give exactly what pressing OK on the dialog as its init left it
// gives, and each value it names must be the one the dialog shows.
#include "e2e_support.hpp"
#include "text.hpp"

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/runtime.hpp>
#include <host/svg/svg.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using testsupport::runPlughost;

namespace {

using e2e::exampleMap;
using testsupport::contains;

// What the modules of a folder offer to describe, as describe's options and names.
std::vector<std::pair<std::string, std::string>> describable(const std::string& plugins) {
    std::vector<std::pair<std::string, std::string>> out;
    host::Host h;
    h.setDocument(std::make_unique<host::Document>());
    host::Runtime runtime(h);
    runtime.startup(plugins);
    auto named = [&](PluginRef plugin, const std::string& name) {
        const host::Module* m = h.registry().moduleOf(plugin);
        return (m ? m->fileName + ":" : std::string()) + host::displayText(name);
    };
    for (const auto& f : h.registry().filters()) out.emplace_back("--filter", named(f->plugin, f->name));
    for (const auto& e : h.registry().liveEffects()) out.emplace_back("--effect", named(e->plugin, e->name));
    for (const auto& p : h.dialogs().floatingDialogs()) out.emplace_back("--palette", host::displayText(p.name));
    runtime.shutdown();
    return out;
}

// The item fields of the transcript's first dialog block named name: id -> shown text.
std::map<std::string, std::string> dialogFields(const std::string& transcript, const std::string& name) {
    std::map<std::string, std::string> fields;
    size_t at = transcript.find("[dialog] " + name);
    if (at == std::string::npos) return fields;
    at = transcript.find('\n', at);
    while (at != std::string::npos && transcript.compare(at + 1, 4, "    ") == 0) {
        const size_t end = transcript.find('\n', at + 1);
        const std::string line = transcript.substr(at + 5, end - at - 5);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
        at = end;
    }
    return fields;
}

// Checks every action of a described dialog against what the run showed.
void checkValues(const host::DialogScriptEntry& entry, const std::map<std::string, std::string>& fields,
                 const std::string& what) {
    for (const auto& a : entry.actions) {
        const auto it = fields.find(std::to_string(a.item));
        if (a.verb == host::DialogScriptAction::Verb::Press) continue;
        ASSERT_NE(it, fields.end()) << what << ": item " << a.item;
        switch (a.verb) {
            case host::DialogScriptAction::Verb::Set: EXPECT_EQ(it->second, a.value) << what; break;
            case host::DialogScriptAction::Verb::Check:
                EXPECT_EQ(it->second.substr(0, 4), a.on ? "[x] " : "[ ] ") << what << ": item " << a.item;
                break;
            case host::DialogScriptAction::Verb::Pick:
                if (a.text) {
                    EXPECT_EQ(it->second, *a.text) << what;
                }
                break;
            case host::DialogScriptAction::Verb::Press: break;
        }
    }
}

void describeAgainstScriptedRuns(const std::string& plugins) {
    const std::string map = exampleMap();
    const auto targets = describable(plugins);
    for (const auto& [option, name] : targets) {
        const std::string what = option + " " + name;
        SCOPED_TRACE(what);
        testsupport::TempDir dir;
        const std::vector<std::string> common = {"--in", map, "--select", "all", "--plugins", plugins,
                                                 "--no-preferences"};
        std::vector<std::string> args = {"describe", option, name};
        args.insert(args.end(), common.begin(), common.end());
        auto described = runPlughost(args);
        ASSERT_EQ(described.status, 0) << described.err;
        EXPECT_EQ(described.err, "");
        testsupport::writeFile(dir.file("described.json"), described.out);

        // The description is a dialog script the host reads as it stands.
        host::Host reader;
        std::string error;
        ASSERT_TRUE(reader.dialogs().loadScript(described.out, error)) << error << "\n" << described.out;
        const auto& entries = reader.dialogs().scriptEntries();

        const std::string command = option == "--filter" ? "run" : option == "--effect" ? "effect" : "palette";
        std::vector<std::string> run = {command, option, name, "--out", dir.file("out.svg")};
        run.insert(run.end(), common.begin(), common.end());
        std::vector<std::string> scriptedArgs = run;
        scriptedArgs.insert(scriptedArgs.end(), {"--dialogs", dir.file("described.json")});
        auto scripted = runPlughost(scriptedArgs);
        EXPECT_FALSE(contains(scripted.err, "[dialog script]")) << "every action applies: " << scripted.err;
        for (const auto& entry : entries)
            checkValues(entry, dialogFields(scripted.out, *entry.dialog), what);

        if (command == "palette") {
            EXPECT_EQ(entries.size(), 1u);
            continue;
        }
        // Pressing OK on the dialogs as their init left them gives the same run.
        auto plain = runPlughost(run);
        EXPECT_EQ(scripted.status, plain.status);
        EXPECT_EQ(scripted.out, plain.out);
        EXPECT_EQ(scripted.err, plain.err);
    }
}

TEST(Describe, EveryBuiltModuleAgainstAScriptedRun) { describeAgainstScriptedRuns(testsupport::pluginsDir()); }

TEST(Describe, TestPluginAgainstAScriptedRun) { describeAgainstScriptedRuns(e2e::testPluginsDir()); }

// The form a user reads: each item with its kind, text, units and limits.
TEST(Describe, TestPluginFilterAsItsInitLeftIt) {
    auto r = runPlughost({"describe", "--filter", "Move Selection", "--plugins", e2e::testPluginsDir(),
                          "--no-preferences"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "// TestPlugin.so, filter \"Move Selection\": the dialogs of its parameters\n"
              "{\"dialogs\": [\n"
              "  // dialog resource 16100, caption \"Move Selection\", as its init left it\n"
              "  {\"dialog\": \"TestPlugin Plug-in Dialog\", \"resource\": 16100, \"module\": \"TestPlugin.so\", "
              "\"actions\": [\n"
              "    // item 1: button \"OK\"\n"
              "    // item 2: button \"Cancel\"\n"
              "    // item 3: static \"Verschiebung X [mm]:\"\n"
              "    {\"set\": 4, \"value\": \"1.00\"},  // item 4: numeric, millimetres, -1000.00 to 1000.00, 2 decimals\n"
              "    // item 5: static \"Verschiebung Y [mm]:\"\n"
              "    {\"set\": 6, \"value\": \"0.00\"},  // item 6: numeric, millimetres, -1000.00 to 1000.00, 2 decimals\n"
              "    {\"press\": 1}  // OK: the dialog ends with these values\n"
              "  ]}\n"
              "]}\n");
    // Nothing ran after the dialog: no log entry, nothing saved.
    EXPECT_FALSE(contains(r.err, "Verschobene")) << r.err;

    auto palette = runPlughost({"describe", "--palette", "TestPlugin Palette", "--plugins", e2e::testPluginsDir(),
                                "--no-preferences"});
    ASSERT_EQ(palette.status, 0) << palette.err;
    EXPECT_TRUE(contains(palette.out, "{\"set\": 4, \"value\": \"1.0\"}  // item 4: numeric, millimetres, 0.0 to "
                                      "100.0, 1 decimals\n"))
        << palette.out;
    EXPECT_TRUE(contains(palette.out, "floating, as its init left it")) << palette.out;

    auto unknown = runPlughost({"describe", "--effect", "Nope", "--plugins", e2e::testPluginsDir()});
    EXPECT_EQ(unknown.status, 64);
    EXPECT_TRUE(contains(unknown.err, "no live effect \"Nope\"")) << unknown.err;
}

// describe --effect on art that carries the effect: its dialog opens on the
// stored parameters, and the printed script, run as printed, leaves them as
// they are. A stored value with more decimals than the field shows gets no
// action, so that OK keeps it.
TEST(Describe, AnEffectOnArtThatCarriesItShowsItsStoredValues) {
    struct Case {
        float deviation;     // points
        std::string item4;   // what the description says of item 4
    };
    const Case cases[] = {
        {static_cast<float>(0.3 * 2.834647), "{\"set\": 4, \"value\": \"0.30\"},  // item 4: numeric, millimetres"},
        {0.5f, "    // item 4: numeric, millimetres, 0.00 to 35.28, 2 decimals, value \"0.18\", holding more "
               "decimals than it shows: no action, so that OK keeps them\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviation);
        testsupport::TempDir dir;
        std::string error;
        auto doc = host::readSvgFile(exampleMap(), error);
        ASSERT_TRUE(doc) << error;
        host::Art* river = nullptr;
        doc->walk([&](host::Art* a) {
            if (!river && a->type == kPathArt && a->layer && a->layer->title == "Gew\u00e4sser") river = a;
        });
        ASSERT_TRUE(river);
        river->name = "Probe";
        auto stored = std::make_shared<host::Dictionary>();
        stored->set("abweichung") = host::DictEntry{kRealEntry, 0, c.deviation, {}};
        stored->set("points") = host::DictEntry{kIntegerEntry, 7, 0.0f, {}};
        stored->set("dummy") = host::DictEntry{kIntegerEntry, 12345, 0.0f, {}};
        stored->set("effects") = host::DictEntry{kIntegerEntry, 1, 0.0f, {}};
        river->editEffects().push_back({"Zentrov", stored});
        ASSERT_TRUE(host::writeSvgFile(*doc, dir.file("carried.svg"), error)) << error;

        const std::vector<std::string> common = {"--in", dir.file("carried.svg"), "--select", "none", "--select",
                                                 "name:Probe", "--plugins", testsupport::pluginsDir(),
                                                 "--no-preferences"};
        std::vector<std::string> args = {"describe", "--effect", "Zentrov"};
        args.insert(args.end(), common.begin(), common.end());
        const auto described = runPlughost(args);
        ASSERT_EQ(described.status, 0) << described.err;
        EXPECT_TRUE(contains(described.out, c.item4)) << described.out;
        EXPECT_TRUE(contains(described.out, "{\"set\": 5, \"value\": \"7\"},")) << described.out;
        testsupport::writeFile(dir.file("described.json"), described.out);

        std::vector<std::string> run = {"effect", "--effect", "Zentrov", "--out", dir.file("out.svg"), "--dialogs",
                                        dir.file("described.json")};
        run.insert(run.end(), common.begin(), common.end());
        const auto applied = runPlughost(run);
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_FALSE(contains(applied.err, "[dialog script]")) << applied.err;
        // The parameters as the saved files hold them, before and after.
        auto parametersIn = [&](const std::string& file) {
            std::vector<std::pair<std::string, host::DictEntry>> entries;
            auto read = host::readSvgFile(file, error);
            EXPECT_TRUE(read) << error;
            if (read)
                read->walk([&](host::Art* a) {
                    if (a->name == "Probe" && a->effects().size() == 1 && a->effects()[0].parameters)
                        entries = a->effects()[0].parameters->entries;
                });
            return entries;
        };
        const auto before = parametersIn(dir.file("carried.svg"));
        const auto kept = parametersIn(dir.file("out.svg"));
        ASSERT_EQ(before.size(), 4u);
        EXPECT_EQ(before[0].second.real, c.deviation);
        ASSERT_EQ(kept.size(), before.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].first, before[i].first);
            EXPECT_EQ(kept[i].second.type, before[i].second.type) << kept[i].first;
            EXPECT_EQ(kept[i].second.integer, before[i].second.integer) << kept[i].first;
            EXPECT_EQ(kept[i].second.real, before[i].second.real) << kept[i].first;
        }
    }
}

}  // namespace
