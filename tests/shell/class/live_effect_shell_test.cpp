// The live-effect form of the class shell: registration of the effects,
// the parameter dictionary conventions of the effect dialog, and the walk
// of an effect's input art.
#include "shell_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class LiveEffectShellTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        gProbe.kind = Probe::Kind::kLiveEffect;
        host.titleList = {"<First Mac index is 1>", "Data Harmonization", "Effector"};
    }

    void Start() {
        ASSERT_EQ(Startup(), kNoErr);
        ASSERT_EQ(EffectObject()->liveEffectCount, 1);
        effect = EffectObject()->liveEffectHandles[0];
    }

    ErrorCode Edit(fake::Dictionary* dictionary, LiveEffectHandle which = nullptr) {
        LiveEffectEditMessage m{};
        m.effect = which != nullptr ? which : effect;
        m.parameters = fake::HandleOf<DictionaryRef>(dictionary);
        m.context = &host;
        return Call(kCallerLiveEffect, kSelectorEditEffectParameters, m);
    }

    ErrorCode RunEffect(fake::Dictionary* dictionary, fake::Art* art) {
        LiveEffectGoMessage m{};
        m.effect = effect;
        m.parameters = fake::HandleOf<DictionaryRef>(dictionary);
        m.art = fake::HandleOf<ArtHandle>(art);
        return Call(kCallerLiveEffect, kSelectorGoLiveEffect, m);
    }

    // Runs the effect dialog, recording what it showed; answers item.
    void ShowAndAnswer(int32_t item, void (*edit)(TestRecord&) = nullptr) {
        host.onModal = [this, item, edit](void* userData) {
            auto* record = static_cast<TestRecord*>(userData);
            shown = *record;
            if (edit != nullptr) edit(*record);
            return item;
        };
    }

    Strings DictionaryWrites() const {
        Strings writes;
        for (const auto& e : host.events)
            if (e.rfind("SetRealEntry", 0) == 0 || e.rfind("SetIntegerEntry", 0) == 0 ||
                e.rfind("UpdateParameters", 0) == 0)
                writes.push_back(e);
        return writes;
    }

    LiveEffectHandle effect = nullptr;
    TestRecord shown{};
};

TEST_F(LiveEffectShellTest, OnePairRegistersOneFilterAndOneEffect) {
    Start();
    ASSERT_EQ(host.filters.size(), 1u);
    ASSERT_EQ(host.effects.size(), 1u);
    EXPECT_EQ(EffectObject()->filterCount, 1);
    const fake::Effect& e = host.effects[0];
    EXPECT_EQ(e.name, "Effector");
    EXPECT_EQ(e.title, "Effector");
    EXPECT_EQ(e.menuName, "Effector");
    EXPECT_EQ(e.category, "Data Harmonization");
    EXPECT_EQ(host.filters[0].category, "Data Harmonization");
    EXPECT_EQ(host.filters[0].title, "Effector");
    EXPECT_EQ(e.major, 1);
    EXPECT_EQ(e.minor, 0);
    EXPECT_EQ(e.prefersAsInput, 7);
    EXPECT_EQ(e.kind, 2);
    EXPECT_FALSE(e.menuGroupRequested);
    EXPECT_EQ(e.menuItem->autoUpdate, (std::vector<int32_t>{1, 0, 0, 2, 0, 0, 0}));

    // Filters first, effects next, the shutdown notifier last; the live
    // effect suite sits right behind the filter suite.
    Strings order;
    for (const auto& ev : host.events)
        if (ev.rfind("AddFilter", 0) == 0 || ev.rfind("AddLiveEffect ", 0) == 0 || ev.rfind("AddNotifier", 0) == 0)
            order.push_back(ev.substr(0, ev.find(' ')));
    EXPECT_EQ(order, (Strings{"AddNotifier", "AddFilter", "AddLiveEffect", "AddNotifier"}));
    EXPECT_EQ(host.acquired[8], "AI Filter Suite 2");
    EXPECT_EQ(host.acquired[9], "AI Live Effect Suite 4");
    EXPECT_EQ(host.held["AI Live Effect Suite"], 1);
}

TEST_F(LiveEffectShellTest, EffectRegistrationErrorDoesNotStopStartup) {
    host.failing["AddLiveEffect"] = kBadParameter;
    ASSERT_EQ(Startup(), kNoErr);
    EXPECT_EQ(EffectObject()->liveEffectCount, 0);
    EXPECT_EQ(EffectObject()->filterCount, 1);
    EXPECT_NE(EffectObject()->shutdownNotifier, nullptr);
    EXPECT_TRUE(host.errorAlerts.empty());
}

TEST_F(LiveEffectShellTest, NewDictionaryShowsDefaultsAndOkStoresEveryKey) {
    Start();
    fake::Dictionary* dictionary = host.NewDictionary();
    ShowAndAnswer(kDialogOK, [](TestRecord& r) { r.distance = 2.5f; });
    ASSERT_EQ(Edit(dictionary), kNoErr);
    EXPECT_EQ(host.dialogsShown, Strings{"Effector Plug-in Dialog"});
    EXPECT_EQ(shown.distance, 0.5f);
    EXPECT_EQ(shown.count, 10);
    EXPECT_EQ(shown.flag, 1);
    EXPECT_EQ(shown.whole, 1.0f);
    EXPECT_EQ(shown.effects, 1);

    // The parameters, an update, then "effects", and the update again.
    const Strings expected = {"SetRealEntry distanz 2.500000", "SetIntegerEntry anzahl 10",
                              "SetIntegerEntry flag 1",        "SetIntegerEntry ganz 1",
                              "SetRealEntry start 0.000000",   "UpdateParameters context",
                              "SetIntegerEntry effects 1",     "UpdateParameters context"};
    EXPECT_EQ(DictionaryWrites(), expected);

    // Opening again shows what was stored.
    ShowAndAnswer(kDialogOK);
    ASSERT_EQ(Edit(dictionary), kNoErr);
    EXPECT_EQ(shown.distance, 2.5f);
}

TEST_F(LiveEffectShellTest, CancelWritesNothing) {
    Start();
    fake::Dictionary* dictionary = host.NewDictionary();
    dictionary->entries = {{"distanz", 3.0f}, {"anzahl", 4}};
    const auto before = dictionary->entries;
    ShowAndAnswer(kDialogCancel, [](TestRecord& r) { r.distance = 9.0f; });
    EXPECT_EQ(Edit(dictionary), kCancelled);
    EXPECT_EQ(dictionary->entries, before);
    EXPECT_TRUE(DictionaryWrites().empty());
    EXPECT_TRUE(host.errorAlerts.empty());
}

struct ReadCase {
    const char* name;
    std::map<std::string, std::variant<int32_t, float>> entries;
    TestRecord expected;  // as the dialog shows it
};

class EffectReadTest : public LiveEffectShellTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(EffectReadTest, DialogShows) {
    Start();
    fake::Dictionary* dictionary = host.NewDictionary();
    dictionary->entries = GetParam().entries;
    ShowAndAnswer(kDialogCancel);
    ASSERT_EQ(Edit(dictionary), kCancelled);
    const TestRecord& e = GetParam().expected;
    EXPECT_EQ(shown.distance, e.distance);
    EXPECT_EQ(shown.count, e.count);
    EXPECT_EQ(shown.flag, e.flag);
    EXPECT_EQ(shown.whole, e.whole);
    EXPECT_EQ(shown.start, e.start);
    EXPECT_EQ(shown.effects, e.effects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectReadTest,
    ::testing::Values(
        // Without "effects" the flag reads as 1; other missing keys keep their defaults.
        ReadCase{"FirstKeyWithoutEffects", {{"distanz", 2.0f}}, {2.0f, 10, 1, 0, 1.0f, 0.0f, 1}},
        ReadCase{"EveryKey",
                 {{"distanz", 2.0f}, {"anzahl", 3}, {"flag", 0}, {"ganz", 0}, {"start", 5.0f}, {"effects", 0}},
                 {2.0f, 3, 0, 0, 0.0f, 0.0f, 0}},  // "start" is read by runs only
        // Without the first key the dictionary is new, whatever else it holds.
        ReadCase{"NoFirstKey", {{"anzahl", 3}, {"effects", 0}}, {0.5f, 10, 1, 0, 1.0f, 0.0f, 1}},
        // An entry of another type counts as missing.
        ReadCase{"WrongType", {{"distanz", 2.0f}, {"anzahl", 3.5f}}, {2.0f, 10, 1, 0, 1.0f, 0.0f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveEffectShellTest, FloatHeldWholeNumberIsWrittenAsItsIntegerPart) {
    Start();
    fake::Dictionary* dictionary = host.NewDictionary();
    ShowAndAnswer(kDialogOK, [](TestRecord& r) { r.whole = 1.75f; });
    ASSERT_EQ(Edit(dictionary), kNoErr);
    EXPECT_EQ(std::get<int32_t>(dictionary->entries.at("ganz")), 1);
}

TEST_F(LiveEffectShellTest, OtherEffectsGetNoDialog) {
    Start();
    fake::Effect other;
    EXPECT_EQ(Edit(host.NewDictionary(), fake::HandleOf<LiveEffectHandle>(&other)), kNoErr);
    EXPECT_EQ(gProbe.editCalls, 0);
    EXPECT_TRUE(host.dialogsShown.empty());
}

// ---- effect runs ---------------------------------------------------------------------------

class EffectRunTest : public LiveEffectShellTest {
protected:
    void SetUp() override {
        LiveEffectShellTest::SetUp();
        Start();
        parameters = host.NewDictionary();
        parameters->entries = {{"distanz", 2.0f}, {"start", 4.0f}};
    }

    // group "in" { p1, group { p2, compound { p3 }, group { p4 } }, p5 }
    fake::Art* BuildTree() {
        fake::Art* in = host.NewArt(kGroupArt, nullptr, "in");
        host.NewArt(kPathArt, in, "p1");
        fake::Art* g = host.NewArt(kGroupArt, in, "g");
        host.NewArt(kPathArt, g, "p2");
        fake::Art* compound = host.NewArt(kCompoundPathArt, g, "c");
        host.NewArt(kPathArt, compound, "p3");
        fake::Art* inner = host.NewArt(kGroupArt, g, "inner");
        host.NewArt(kPathArt, inner, "p4");
        host.NewArt(kPlacedArt, in, "placed");
        host.NewArt(kPathArt, in, "p5");
        return in;
    }

    fake::Dictionary* parameters = nullptr;
};

TEST_F(EffectRunTest, WalksTheWholeInputDepthFirstPassingCompoundPathsOver) {
    EXPECT_EQ(RunEffect(parameters, BuildTree()), kNoErr);
    EXPECT_EQ(gProbe.visited, (Strings{"p1", "p2", "p4", "p5"}));
    EXPECT_EQ(gProbe.lastRunRecord.distance, 2.0f);
    EXPECT_EQ(gProbe.lastRunRecord.start, 4.0f);  // runs read it
    EXPECT_EQ(gProbe.lastRunRecord.count, 10);
}

TEST_F(EffectRunTest, InputArtOfEachKind) {
    struct Case {
        int16_t type;
        Strings visited;
    };
    for (const Case& c : {Case{kPathArt, {"alone"}}, Case{kCompoundPathArt, {}}, Case{kGroupArt, {}}}) {
        gProbe.visited.clear();
        fake::Art* art = host.NewArt(c.type, nullptr, "alone");
        if (c.type == kCompoundPathArt) host.NewArt(kPathArt, art, "member");
        EXPECT_EQ(RunEffect(parameters, art), kNoErr);
        EXPECT_EQ(gProbe.visited, c.visited) << "art type " << c.type;
    }
}

TEST_F(EffectRunTest, NewDictionaryLeavesTheArtAlone) {
    EXPECT_EQ(RunEffect(host.NewDictionary(), BuildTree()), kNoErr);
    EXPECT_EQ(RunEffect(nullptr, BuildTree()), kNoErr);
    EXPECT_TRUE(gProbe.visited.empty());
}

TEST_F(EffectRunTest, AVisitMayRemoveThePathItWorksOn) {
    gProbe.visit = [](ArtHandle path) {
        fake::Art* art = fake::ObjectOf<fake::Art>(path);
        auto& siblings = art->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), art));
        art->parent = nullptr;
        art->disposed = true;
        return kNoErr;
    };
    EXPECT_EQ(RunEffect(parameters, BuildTree()), kNoErr);
    EXPECT_EQ(gProbe.visited, (Strings{"p1", "p2", "p4", "p5"}));
    EXPECT_EQ(gProbe.lastRunResult, kNoErr);
}

TEST_F(EffectRunTest, AnErrorEndsTheWalkAndNeverReachesTheHost) {
    gProbe.visit = [](ArtHandle path) {
        return fake::ObjectOf<fake::Art>(path)->name == "p2" ? kBadParameter : kNoErr;
    };
    EXPECT_EQ(RunEffect(parameters, BuildTree()), kNoErr);
    EXPECT_EQ(gProbe.visited, (Strings{"p1", "p2"}));
    EXPECT_EQ(gProbe.lastRunResult, kBadParameter);
    EXPECT_TRUE(host.errorAlerts.empty());
}

TEST_F(EffectRunTest, CancelAnswersStopToTheModuleOnly) {
    host.cancelled = true;
    EXPECT_EQ(RunEffect(parameters, BuildTree()), kNoErr);
    EXPECT_EQ(gProbe.visited.size(), 4u);
    EXPECT_EQ(gProbe.lastRunResult, kCancelled);
}

TEST_F(EffectRunTest, EffectHandlesSurviveUnloadAndReload) {
    ASSERT_EQ(Unload(), kNoErr);
    std::memset(globals, 0xAB, sizeof(void*));
    ASSERT_EQ(Reload(), kNoErr);
    EXPECT_EQ(EffectObject()->liveEffectHandles[0], effect);
    EXPECT_EQ(EffectObject()->liveEffectCount, 1);
    EXPECT_EQ(EffectObject()->filterCount, 1);
    EXPECT_EQ(RunEffect(parameters, BuildTree()), kNoErr);
    EXPECT_EQ(gProbe.visited.size(), 4u);
}

}  // namespace
