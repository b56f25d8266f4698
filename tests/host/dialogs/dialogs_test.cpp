// Modal dialogs driven by dialog scripts, with init, notify and OK
// procedures written as a filter module writes them.
#include "fixture.hpp"

#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace dialog_test;
using host::TranscriptEvent;

namespace {

// The parameter block the dialog edits.
struct Params {
    float tolerance = 0.02834647f;  // points
    int16_t mode = 1;
    int32_t mask = 0;
    char name[101] = "Object Name";
    char modeText[101] = "";
};

int gUserChanged = 0;  // notifications of the popup
int gOkCalls = 0;

void OnUserChanged(ItemRef item, NotifierRef notifier) {
    if (sNotifier->IsNotifierType(notifier, kNotifierUserChanged) && sNotifier->GetItem(notifier) == item)
        ++gUserChanged;
}

void PassToDefaultNotify(ItemRef item, NotifierRef notifier) { sItem->DefaultNotify(item, notifier); }

void ReadParams(ItemRef item, NotifierRef notifier) {
    ++gOkCalls;
    sItem->DefaultNotify(item, notifier);
    DialogRef d = sItem->GetDialog(item);
    auto* p = static_cast<Params*>(sDialog->GetUserData(d));
    p->tolerance = sItem->GetFloatValue(sDialog->GetItem(d, 8));
    EntryRef active = sList->GetActiveEntry(sItem->GetList(sDialog->GetItem(d, 9)));
    p->mode = static_cast<int16_t>(sEntry->GetIndex(active));
    sEntry->GetText(active, p->modeText, sizeof p->modeText);
    p->mask = sItem->GetBooleanValue(sDialog->GetItem(d, 7));
    sItem->GetText(sDialog->GetItem(d, 12), p->name, sizeof p->name);
}

ErrorCode InitParams(DialogRef d) {
    auto* p = static_cast<Params*>(sDialog->GetUserData(d));
    ItemRef field = sDialog->GetItem(d, 8);
    sItem->SetUnits(field, kUnitsMillimetres);
    sItem->SetPrecision(field, 3);
    sItem->SetMinFloatValue(field, 0.001f * 2.834647f);
    sItem->SetMaxFloatValue(field, 100.0f * 2.834647f);
    sItem->SetFloatValue(field, p->tolerance);
    sItem->Activate(field, 1);
    sItem->SelectAll(field);

    ItemRef popup = sDialog->GetItem(d, 9);
    sItem->SetNotifyProc(popup, OnUserChanged);
    ListRef list = sItem->GetList(popup);
    sList->SetMenuID(list, 801);
    sEntry->Select(sList->IndexEntry(list, p->mode), 1);

    sItem->SetBooleanValue(sDialog->GetItem(d, 7), p->mask);
    sItem->SetText(sDialog->GetItem(d, 12), p->name);
    sItem->SetNotifyProc(sDialog->GetItem(d, 1), ReadParams);
    return kNoErr;
}

class ModalTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        gUserChanged = 0;
        gOkCalls = 0;
    }
    int32_t run(Params& p, const char* name = "Quarvik Plug-in Dialog") {
        return sDialog->Modal(plugin, name, 16100, kDialogModal, InitParams, &p, 0);
    }
    std::vector<std::string> problems() {
        std::vector<std::string> out;
        for (const auto& e : events(TranscriptEvent::Kind::ScriptProblem)) out.push_back(e.title);
        return out;
    }
};

TEST_F(ModalTest, WithoutScriptOkKeepsWhatTheInitProcedureSet) {
    Params p;
    EXPECT_EQ(run(p), kDialogOK);
    EXPECT_EQ(gOkCalls, 1);
    EXPECT_EQ(gUserChanged, 0);  // nobody touched the popup
    EXPECT_EQ(p.tolerance, 0.02834647f);  // held exactly, not re-read from "0.010"
    EXPECT_EQ(p.mode, 1);
    EXPECT_STREQ(p.modeText, "mit dem Zentrum");
    EXPECT_STREQ(p.name, "Object Name");

    auto dialogs = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    const auto& e = dialogs[0];
    EXPECT_EQ(e.title, "Quarvik Plug-in Dialog");
    EXPECT_EQ(e.resourceId, 16100);
    EXPECT_EQ(e.result, "1");
    ASSERT_TRUE(e.field("8"));
    EXPECT_EQ(*e.field("8"), "0.010");
    EXPECT_EQ(*e.field("9"), "mit dem Zentrum");
    EXPECT_EQ(*e.field("7"), "[ ]  Maske?");
    EXPECT_EQ(*e.field("10"), "fest (disabled)");
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(host.dialogs().liveDialogs(), 0);
}

// Describing: the dialog as its init left it goes to the observer, then it
// is cancelled as a person would; the script is not touched.
// Describing, a dialog without a script entry is handed over as its init
// left it and cancelled; one the script names runs as scripted (the way to
// the dialogs that open after another's OK) and is handed over with its
// entry.
TEST_F(ModalTest, DescribedDialogsAreCancelledAfterTheirInit) {
    script(R"({"dialogs": [{"dialog": "Anderer Dialog", "actions": [{"set": 8, "value": "3"}]}]})");
    std::vector<host::DialogView> seen;
    host.dialogs().setDescribeModal([&](const host::DialogView& v) { seen.push_back(v); });
    Params p;
    EXPECT_EQ(run(p), kDialogCancel);
    EXPECT_EQ(gOkCalls, 0);
    ASSERT_EQ(seen.size(), 1u);
    const host::DialogView& v = seen[0];
    EXPECT_EQ(v.name, "Quarvik Plug-in Dialog");
    EXPECT_EQ(v.resourceId, 16100);
    EXPECT_TRUE(v.modal);
    auto item = [&](int32_t id) -> const host::DialogItemView& {
        for (const auto& i : v.items)
            if (i.id == id) return i;
        throw std::runtime_error("no item " + std::to_string(id));
    };
    const auto& field = item(8);
    EXPECT_EQ(field.kind, kItemEditText);  // made a number field by its units
    EXPECT_EQ(field.text, "0.010");
    EXPECT_EQ(field.units, kUnitsMillimetres);
    EXPECT_EQ(field.precision, 3);
    EXPECT_TRUE(field.numeric);
    ASSERT_TRUE(field.minimum && field.maximum);
    EXPECT_NEAR(*field.minimum, 0.001, 1e-6);  // in the millimetres the field shows
    EXPECT_NEAR(*field.maximum, 100, 1e-4);
    const auto& popup = item(9);
    ASSERT_EQ(popup.entries.size(), 3u);
    EXPECT_EQ(popup.entries[2].text, "mindestens mit einem Punkt");
    EXPECT_EQ(popup.active, 1);
    EXPECT_EQ(popup.text, "mit dem Zentrum");
    EXPECT_FALSE(item(10).enabled);
    EXPECT_FALSE(host.dialogs().scriptEntries()[0].used);

    script(R"({"dialogs": [{"dialog": "Quarvik Plug-in Dialog", "actions": [{"set": 8, "value": "3"}]}]})");
    EXPECT_EQ(run(p), kDialogOK);
    EXPECT_EQ(p.tolerance, static_cast<float>(3 * 2.834647));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].scripted);
    ASSERT_TRUE(seen[1].scripted);
    ASSERT_EQ(seen[1].scripted->actions.size(), 1u);
    EXPECT_EQ(seen[1].scripted->actions[0].value, "3");
    for (const auto& i : seen[1].items) {
        if (i.id == 8) {
            EXPECT_EQ(i.text, "0.010");  // as its init left it
        }
    }
    EXPECT_TRUE(host.dialogs().scriptEntries()[0].used);
    host.dialogs().setDescribeModal({});
}

TEST_F(ModalTest, MillimetreFieldShowsMillimetresAndHoldsPoints) {
    script(R"({"dialogs": [{"dialog": "Quarvik Plug-in Dialog", "actions": [{"set": 8, "value": "12.5"}]}]})");
    Params p;
    EXPECT_EQ(run(p), kDialogOK);
    EXPECT_EQ(p.tolerance, static_cast<float>(12.5 * 2.834647));
    EXPECT_NEAR(p.tolerance, 35.433, 1e-3);
    EXPECT_EQ(*events(TranscriptEvent::Kind::Dialog)[0].field("8"), "12.500");
    EXPECT_TRUE(host.dialogs().allScriptEntriesUsed());
}

// Typed values: a script runs on its own values or not at all. A value
// the field would round to fewer decimals or clamp to its limits (as the
// field shows them) is refused with what the field takes, as a text that is
// no number is: the dialog closes as Cancel closes it, so nothing runs on a
// value that was not asked for.
TEST_F(ModalTest, TypedValuesTheFieldWouldChangeAreRefused) {
    struct Case {
        const char* typed;
        float held;  // points, when taken
        const char* shown;
        const char* problem;  // empty when taken
    } cases[] = {
        {"0,25", static_cast<float>(0.25 * 2.834647), "0.250", ""},  // a comma is a decimal point
        {" 7.123 ", static_cast<float>(7.123 * 2.834647), "7.123", ""},
        {"7.12300", static_cast<float>(7.123 * 2.834647), "7.123", ""},  // zeros change nothing
        {"100", 100.0f * 2.834647f, "100.000", ""},                     // the upper limit itself
        {"0.001", 0.001f * 2.834647f, "0.001", ""},                     // the lower one
        {"500", 0, "0.010", "set item 8 to \"500\": outside the field's limits: it takes 0.001 to 100.000 millimetres"},
        {"-3", 0, "0.010", "outside the field's limits: it takes 0.001 to 100.000 millimetres"},
        {"7.12345", 0, "0.010", "the field takes 3 decimals and would hold 7.123 millimetres"},
        {"0.0004", 0, "0.010", "the field takes 3 decimals and would hold 0.000 millimetres"},
        {"abc", 0, "0.010", "not a number"},
        {"0.5mm", 0, "0.010", "not a number (the field takes millimetres, typed without the unit)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.transcript().clear();
        script(std::string(R"({"dialogs": [{"resource": 16100, "actions": [{"set": 8, "value": ")") + c.typed +
               R"("}]}]})");
        Params p;
        const bool taken = *c.problem == '\0';
        EXPECT_EQ(run(p), taken ? kDialogOK : kDialogCancel);
        if (taken) {
            EXPECT_EQ(p.tolerance, c.held);
        }
        EXPECT_EQ(*events(TranscriptEvent::Kind::Dialog)[0].field("8"), c.shown);
        const auto pr = events(TranscriptEvent::Kind::ScriptProblem);
        ASSERT_EQ(pr.size(), taken ? 0u : 1u);
        if (!taken) {
            EXPECT_TRUE(pr[0].refused);
            EXPECT_NE(pr[0].title.find(c.problem), std::string::npos) << pr[0].title;
        }
    }
}

TEST_F(ModalTest, CheckPickAndTypeFireTheNotifyProcedure) {
    script(R"({"dialogs": [{"dialog": "Quarvik Plug-in Dialog", "actions": [
        {"check": 7, "on": true}, {"pick": 9, "position": 2}, {"set": 12, "value": "Straße"}]},
        {"dialog": "Quarvik Plug-in Dialog", "actions": [{"pick": 9, "text": "komplett"}]}]})");
    Params p;
    EXPECT_EQ(run(p), kDialogOK);
    EXPECT_EQ(p.mask, 1);
    EXPECT_EQ(p.mode, 2);
    EXPECT_STREQ(p.modeText, "mindestens mit einem Punkt");
    EXPECT_STREQ(p.name, "Stra\xDF" "e");  // the module reads Windows-1252
    EXPECT_EQ(gUserChanged, 1);

    Params q;
    EXPECT_EQ(run(q), kDialogOK);
    EXPECT_EQ(q.mode, 0);
    EXPECT_EQ(gUserChanged, 2);
    EXPECT_TRUE(problems().empty());
}

TEST_F(ModalTest, CancelEndsWithItemTwoAndSkipsTheOkProcedure) {
    script(R"({"dialogs": [{"dialog": "Quarvik Plug-in Dialog",
        "actions": [{"set": 8, "value": "3"}, {"press": 2}, {"set": 8, "value": "4"}]}]})");
    Params p;
    EXPECT_EQ(run(p), kDialogCancel);
    EXPECT_EQ(gOkCalls, 0);
    EXPECT_EQ(p.tolerance, 0.02834647f);
    EXPECT_EQ(events(TranscriptEvent::Kind::Dialog)[0].result, "2");
    // The action after Cancel is not applied: the script is refused.
    const auto pr = events(TranscriptEvent::Kind::ScriptProblem);
    ASSERT_EQ(pr.size(), 1u);
    EXPECT_NE(pr[0].title.find("the dialog had ended (Cancel was pressed); 1 action(s) not applied, from \"set item 8"),
              std::string::npos)
        << pr[0].title;
    EXPECT_TRUE(pr[0].refused);
}

// A person cannot act on what is not there or not enabled. What the dialog
// lacks, an item disabled at that moment or an action an item cannot take
// refuses the script: the dialog closes as Cancel closes it and the later
// actions are not applied.
TEST_F(ModalTest, ActionsOnMissingDisabledOrUnfitItemsAreReported) {
    struct Case {
        const char* action;
        const char* problem;
        bool refused;
    } cases[] = {
        {R"({"press": 99})", "item 99 does not exist", true},
        {R"({"set": 10, "value": "x"})", "item 10 is disabled when this action comes", true},
        // The error of a missing entry lists those there are, by position.
        {R"({"pick": 9, "text": "gar nicht"})",
         "no such entry; the entries are 0 \"komplett\", 1 \"mit dem Zentrum\", 2 \"mindestens mit einem Punkt\"", true},
        {R"({"pick": 9, "position": 3})",
         "no such entry; the entries are 0 \"komplett\", 1 \"mit dem Zentrum\", 2 \"mindestens mit einem Punkt\"", true},
        {R"({"check": 8, "on": true})", "only check boxes", true},
        {R"({"set": 12, "value": "ein Name, der zu lang ist"})", "longer than the 20 characters", true},
        {R"({"press": 2004})", "static texts and group boxes cannot be pressed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        host.transcript().clear();
        gUserChanged = 0;
        script(std::string(R"({"dialogs": [{"dialog": "Quarvik Plug-in Dialog", "actions": [)") + c.action +
               R"(, {"pick": 9, "position": 0}]}]})");
        Params p;
        EXPECT_EQ(run(p), c.refused ? kDialogCancel : kDialogOK);
        const auto pr = events(TranscriptEvent::Kind::ScriptProblem);
        ASSERT_EQ(pr.size(), 1u);
        EXPECT_NE(pr[0].title.find(c.problem), std::string::npos) << pr[0].title;
        EXPECT_EQ(pr[0].refused, c.refused);
        // Refused, the later pick is not applied and nothing was notified.
        EXPECT_EQ(gUserChanged, c.refused ? 0 : 1);
        EXPECT_EQ(p.mode, c.refused ? 1 : 0);
    }
}

// Actions run in order against what the procedures made of the dialog: a
// box that enables a field lets the next action type into it.
void OnCheckboxEnableItem10(ItemRef item, NotifierRef notifier) {
    if (!sNotifier->IsNotifierType(notifier, kNotifierUserChanged)) return;
    sItem->Enable(sDialog->GetItem(sItem->GetDialog(item), 10), sItem->GetBooleanValue(item));
}
ErrorCode InitEnabling(DialogRef d) {
    sItem->SetNotifyProc(sDialog->GetItem(d, 7), OnCheckboxEnableItem10);
    return kNoErr;
}

TEST_F(ModalTest, ProceduresChangeWhatLaterActionsFind) {
    script(R"({"dialogs": [{"resource": 16100, "actions": [
        {"set": 10, "value": "vorher"}, {"check": 7, "on": true}, {"set": 10, "value": "nachher"}]}]})");
    EXPECT_EQ(sDialog->Modal(plugin, "", 16100, kDialogModal, InitEnabling, nullptr, 0), kDialogCancel);
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("item 10 is disabled"), std::string::npos);

    // In the order that enables it first, every action is applied.
    host.transcript().clear();
    script(R"({"dialogs": [{"resource": 16100, "actions": [
        {"check": 7, "on": true}, {"set": 10, "value": "nachher"}]}]})");
    EXPECT_EQ(sDialog->Modal(plugin, "", 16100, kDialogModal, InitEnabling, nullptr, 0), kDialogOK);
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(*events(TranscriptEvent::Kind::Dialog)[0].field("10"), "nachher");
}

// The first dialog with something to set is the module's main dialog and
// opens once per run: a second entry for it is refused. An entry for a
// dialog that did not open, or a notice that opened fewer times than it has
// entries, stays a note.
TEST_F(ModalTest, ASecondEntryForTheMainDialogIsRefused) {
    script(R"({"dialogs": [
        {"dialog": "Quarvik Plug-in Dialog", "actions": [{"set": 8, "value": "1"}]},
        {"dialog": "Quarvik Plug-in Dialog", "actions": [{"set": 8, "value": "0.5"}]},
        {"dialog": "Error Dialog", "actions": []}]})");
    Params p;
    EXPECT_EQ(run(p), kDialogOK);
    host.dialogs().reportUnusedScriptEntries();
    const auto pr = events(TranscriptEvent::Kind::ScriptProblem);
    ASSERT_EQ(pr.size(), 2u);
    EXPECT_TRUE(pr[0].refused);
    EXPECT_NE(pr[0].title.find("entry 1 (dialog \"Quarvik Plug-in Dialog\", 1 action): \"Quarvik Plug-in Dialog\" is "
                               "the module's main dialog, which opens once per run"),
              std::string::npos)
        << pr[0].title;
    EXPECT_FALSE(pr[1].refused);
    EXPECT_NE(pr[1].title.find("unused entry 2"), std::string::npos) << pr[1].title;
}

TEST_F(ModalTest, DialogsOfOneNameTakeTheirEntriesInOrder) {
    script(R"({"dialogs": [
        {"dialog": "Quarvik Plug-in Dialog", "actions": [{"set": 8, "value": "1"}]},
        {"dialog": "Error Dialog", "actions": []},
        {"resource": 16100, "module": "Testmodul", "actions": [{"set": 8, "value": "2"}]},
        {"resource": 16100, "module": "Anderes", "actions": [{"press": 2}]},
        {"dialog": "Quarvik Plug-in Dialog", "actions": [{"press": 2}]}]})");
    Params a, b, c;
    EXPECT_EQ(run(a), kDialogOK);
    EXPECT_EQ(run(b), kDialogOK);
    EXPECT_EQ(run(c), kDialogCancel);
    EXPECT_FLOAT_EQ(a.tolerance, 2.834647f);
    EXPECT_FLOAT_EQ(b.tolerance, 2.0f * 2.834647f);

    EXPECT_FALSE(host.dialogs().allScriptEntriesUsed());
    auto unused = host.dialogs().unusedScriptEntries();
    ASSERT_EQ(unused.size(), 2u);
    EXPECT_NE(unused[0].find("entry 1"), std::string::npos);
    EXPECT_NE(unused[1].find("entry 3"), std::string::npos);
    host.dialogs().reportUnusedScriptEntries();
    EXPECT_EQ(problems().size(), 2u);
}

// An OK procedure that forgets the default notify leaves the dialog open; the
// host closes it rather than hang, and says so.
void OkWithoutDefault(ItemRef, NotifierRef) { ++gOkCalls; }
ErrorCode InitForgetful(DialogRef d) {
    sItem->SetNotifyProc(sDialog->GetItem(d, 1), OkWithoutDefault);
    return kNoErr;
}

TEST_F(ModalTest, DialogThatDoesNotEndOnOkIsClosedByTheHost) {
    EXPECT_EQ(sDialog->Modal(plugin, "", 16100, kDialogModal, InitForgetful, nullptr, 0), kDialogOK);
    EXPECT_EQ(gOkCalls, 1);
    auto pr = problems();
    ASSERT_EQ(pr.size(), 1u);
    EXPECT_NE(pr[0].find("did not end"), std::string::npos);
    auto d = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].title, "dialog 16100 \"Select by same Geometry\"");  // no name given
}

ErrorCode InitDisableOk(DialogRef d) {
    sItem->Enable(sDialog->GetItem(d, 1), 0);
    return kNoErr;
}

TEST_F(ModalTest, DisabledOkMeansThePersonCancels) {
    EXPECT_EQ(sDialog->Modal(plugin, "Quarvik Plug-in Dialog", 16100, kDialogModal, InitDisableOk, nullptr, 0),
              kDialogCancel);
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("pressing Cancel"), std::string::npos);
}

ErrorCode InitFails(DialogRef) { return kOutOfMemory; }

TEST_F(ModalTest, MissingResourceOrFailingInitShowsNothing) {
    script(R"({"dialogs": [{"resource": 16055, "actions": []}, {"resource": 16100, "actions": []}]})");
    EXPECT_EQ(sDialog->Modal(plugin, "", 16055, kDialogModal, nullptr, nullptr, 0), -1);
    EXPECT_EQ(sDialog->Modal(plugin, "Quarvik Plug-in Dialog", 16100, kDialogModal, InitFails, nullptr, 0), -1);
    EXPECT_EQ(sDialog->Modal(reinterpret_cast<PluginRef>(uintptr_t{0x77}), "x", 16100, kDialogModal, nullptr,
                             nullptr, 0),
              -1);
    auto notes = events(TranscriptEvent::Kind::Note);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].title.find("no dialog resource 16055"), std::string::npos);
    auto d = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NE(d[0].result.find("'!MEM'"), std::string::npos);
    // Dialogs that were not shown took no script entries.
    EXPECT_EQ(host.dialogs().unusedScriptEntries().size(), 2u);
    EXPECT_EQ(host.dialogs().liveDialogs(), 0);
}

// The template's error report: the module's dialog 16051 named "Error Dialog".
struct ErrorRecord {
    char message[256];
    char code[20];
};

ErrorCode InitErrorDialog(DialogRef d) {
    sItem->SetNotifyProc(sDialog->GetItem(d, 1), PassToDefaultNotify);
    auto* r = static_cast<ErrorRecord*>(sDialog->GetUserData(d));
    sItem->SetText(sDialog->GetItem(d, 2), r->message);
    sItem->SetText(sDialog->GetItem(d, 3), r->code);
    return kNoErr;
}

TEST_F(ModalTest, ErrorBoxIsRecordedWithMessageAndCode) {
    ErrorRecord r{};
    std::strcpy(r.message, "Die Auswahl enth\xE4lt keine Fl\xE4" "chen.");  // Windows-1252 from the module
    std::strcpy(r.code, "!sel");
    EXPECT_EQ(sDialog->Modal(plugin, "Error Dialog", 16051, kDialogModal, InitErrorDialog, &r, 0), kDialogOK);
    auto boxes = events(TranscriptEvent::Kind::ErrorBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                   {"2", "Die Auswahl enthält keine Flächen."}, {"3", "!sel"}}));
    EXPECT_EQ(boxes[0].result, "1");
    EXPECT_TRUE(events(TranscriptEvent::Kind::Dialog).empty());
}

// Whatever its name, a modal dialog of texts, pictures and buttons only is
// a notice with its texts on one line; a dialog with something to set is
// not. Cancel marks the dialog cancelled, OK does not.
TEST_F(ModalTest, DialogsThatOfferNothingToSetAreNotices) {
    ErrorRecord r{};
    std::strcpy(r.message, "Bitte nur ein\nPath selektieren!");
    std::strcpy(r.code, "");
    EXPECT_EQ(sDialog->Modal(plugin, "", 16051, kDialogModal, InitErrorDialog, &r, 0), kDialogOK);
    script(R"({"dialogs": [{"dialog": "Quarvik Plug-in Dialog", "actions": [{"press": 2}]}]})");
    Params p;
    EXPECT_EQ(run(p), kDialogCancel);
    EXPECT_EQ(run(p), kDialogOK);

    auto dialogs = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].title, "dialog 16051 \"Plug-in Error\"");
    EXPECT_TRUE(dialogs[0].notice);
    EXPECT_EQ(dialogs[0].message, "Bitte nur ein Path selektieren!");
    EXPECT_FALSE(dialogs[0].cancelled);
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(dialogs[i].notice) << i;
        EXPECT_EQ(dialogs[i].message, "") << i;
    }
    EXPECT_TRUE(dialogs[1].cancelled);
    EXPECT_FALSE(dialogs[2].cancelled);
}

// A notice: the init procedure hooks an item the dialog lacks; the null
// reference it gets is harmless and OK closes the dialog by default.
ErrorCode InitNoticeDialog(DialogRef d) {
    sItem->SetNotifyProc(sDialog->GetItem(d, 16053), PassToDefaultNotify);
    return kNoErr;
}

TEST_F(ModalTest, NoticeWithAMissingItemClosesWithOk) {
    EXPECT_EQ(sDialog->Modal(plugin, "", 16051, kDialogModal, InitNoticeDialog, nullptr, 0), kDialogOK);
    auto d = events(TranscriptEvent::Kind::Dialog);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(*d[0].field("2"), "Message");
    EXPECT_EQ(*d[0].field("4"), "icon 16051");
}

// A button that opens a second modal dialog from inside the first one's procedure.
int32_t gInnerResult = 0;
void OpenInner(ItemRef, NotifierRef) {
    gInnerResult = sDialog->Modal(reinterpret_cast<PluginRef>(uintptr_t{0x5150}), "Error Dialog", 16051,
                                  kDialogModal, nullptr, nullptr, 0);
}
ErrorCode InitOuter(DialogRef d) {
    sItem->SetNotifyProc(sDialog->GetItem(d, 12), OpenInner);
    return kNoErr;
}

TEST_F(ModalTest, ModalOpenedFromAProcedureTakesItsOwnEntry) {
    script(R"({"dialogs": [{"dialog": "Outer", "actions": [{"set": 12, "value": "a"}, {"press": 2}]},
                           {"dialog": "Error Dialog", "actions": [{"press": 1}]}]})");
    EXPECT_EQ(sDialog->Modal(plugin, "Outer", 16100, kDialogModal, InitOuter, nullptr, 0), kDialogCancel);
    EXPECT_EQ(gInnerResult, kDialogOK);
    const auto& all = host.transcript().events();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, TranscriptEvent::Kind::ErrorBox);  // the inner one ended first
    EXPECT_EQ(all[1].title, "Outer");
    EXPECT_TRUE(host.dialogs().allScriptEntriesUsed());
}

TEST_F(ModalTest, QuestionsAnswerYesUnlessScripted) {
    script(R"({"dialogs": [{"question": "löschen", "answer": "no"}]})");
    EXPECT_EQ(sBasic->QuestionAlert("Wirklich fortfahren?"), 1);
    EXPECT_EQ(sBasic->QuestionAlert("Ebene l\xF6schen?"), 0);
    EXPECT_EQ(sBasic->QuestionAlert("Ebene l\xF6schen?"), 1);  // the entry is used up
    sBasic->ErrorAlert("Error: -1, suite: ADM Basic Suite, version: 2!");
    sBasic->MessageAlert(nullptr);
    auto alerts = events(TranscriptEvent::Kind::Alert);
    ASSERT_EQ(alerts.size(), 5u);
    EXPECT_EQ(alerts[1].fields[0].second, "Ebene löschen?");
    EXPECT_EQ(alerts[1].result, "no");
    EXPECT_EQ(alerts[3].title, "Error");
    EXPECT_EQ(alerts[3].fields[0].second, "Error: -1, suite: ADM Basic Suite, version: 2!");
}

TEST_F(ModalTest, MalformedScriptsAreRefusedAndTheOldOneKept) {
    script(R"({"dialogs": [{"resource": 1, "actions": []}]})");
    const char* bad[] = {
        "not json",
        R"([])",
        R"({"dialogs": {}})",
        R"({"dialogs": [], "extra": 1})",
        R"({"dialogs": [{"actions": []}]})",
        R"({"dialogs": [{"dialog": 5}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"set": 8}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"set": 8, "press": 1, "value": "1"}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"pick": 9}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"pick": 9, "position": 1, "text": "a"}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"press": "1"}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"press": 4294967297}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"check": 1, "on": "yes"}]}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"press": 1, "value": "1"}]}]})",
        R"({"dialogs": [{"question": "x", "answer": "maybe"}]})",
        R"({"dialogs": [{"dialog": "x", "actions": [{"press": 1e400}]}]})",  // beyond a double
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(host.dialogs().loadScript(text, error));
        EXPECT_FALSE(error.empty());
    }
    ASSERT_EQ(host.dialogs().scriptEntries().size(), 1u);
    EXPECT_EQ(host.dialogs().scriptEntries()[0].resource, 1);
    std::string error;
    EXPECT_FALSE(host.dialogs().loadScriptFile("/nonexistent/script.json", error));
}

// A JSON error says where it is, by line and column (counted from 1).
TEST_F(ModalTest, JsonErrorsGiveLineAndColumn) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "line 1, column 2: "},
        {"{\"dialogs\": [\n  {\"dialog\": \"x\",\n   \"actions\": [{\"press\" 1}]}\n]}", "line 3, column 25: "},
        {"{\"dialogs\": [\n", "line 2, column 1: "},
    };
    for (const auto& [text, where] : cases) {
        std::string error;
        EXPECT_FALSE(host.dialogs().loadScript(text, error));
        EXPECT_NE(error.find("not valid JSON: " + std::string(where)), std::string::npos) << error;
    }
}

// Scripts may carry comments, as the ones plughost describe prints do.
TEST_F(ModalTest, CommentsAreAllowed) {
    std::string error;
    ASSERT_TRUE(host.dialogs().loadScript(R"({"dialogs": [  // the parameters
        {"dialog": "Quarvik Plug-in Dialog", /* by name */ "actions": [{"press": 1}]}]})",
                                          error))
        << error;
    EXPECT_EQ(host.dialogs().scriptEntries().size(), 1u);
}

}  // namespace
