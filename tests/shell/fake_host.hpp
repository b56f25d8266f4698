// A small in-process stand-in for the host, enough to drive the shell, the
// parameter dialogs and the selection routines: basic services with a suite
// registry, memory handles and blocks, string lists, a scripted modal
// dialog manager, the filter, menu, live-effect and user suites, and a flat
// list of art for the matching-art, art-set and path suites. Everything the
// shell did is recorded for the tests to read. One FakeHost is current at a
// time (the C function tables reach it through FakeHost::current).
#pragma once

#include <sdk/sdk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fake {

struct FakeDialog;

struct FakeList;

struct FakeEntry {
    int32_t id = 0;
    std::string text;
    FakeList* list = nullptr;
};

struct FakeList {
    std::vector<std::unique_ptr<FakeEntry>> entries;
    int32_t active = -1;  // position of the active entry, -1 for none
};

struct FakeItem {
    FakeDialog* dialog = nullptr;
    int32_t id = 0;
    int32_t kind = kItemStaticText;
    std::string text;
    float value = 0.0f;
    int32_t boolean = 0;
    bool enabled = true;
    bool active = false;
    bool allSelected = false;
    ItemNotifyProc notify = nullptr;
    std::unique_ptr<FakeList> list;  // popups and list boxes
};

struct FakeDialog {
    std::string name;
    int32_t id = 0;
    void* userData = nullptr;
    std::map<int32_t, std::unique_ptr<FakeItem>> items;
    int32_t endedWith = 0;

    FakeItem* item(int32_t itemId);
    // A person's action on an item: its notify procedure (or the default
    // handling) with "ADM User Changed Notifier".
    void press(int32_t itemId);
    void type(int32_t itemId, const std::string& text);  // sets the text without notifying
    void tick(int32_t itemId, bool on);                  // sets a check box and notifies
    void pick(int32_t itemId, int32_t position);         // activates a list entry and notifies
};

struct ItemSpec {
    int32_t id;
    int32_t kind;
    std::string text;
};

// What a modal dialog showed when it ended.
struct ShownDialog {
    std::string name;
    int32_t id = 0;
    std::map<int32_t, std::string> texts;  // item texts at the end
    int32_t result = 0;
};

struct ArtRecord {
    int16_t type = kPathArt;
    bool selected = false;
    int16_t segments = 0;
    ErrorCode segmentError = kNoErr;  // the path suite's answer for this art
};

struct FilterRecord {
    std::string name;
    std::string category;
    std::string title;
    int32_t options = 0;
};

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static FakeHost& current();

    const BasicServices* basic() const;
    PluginRef plugin() const { return reinterpret_cast<PluginRef>(const_cast<FakeHost*>(this)); }

    // ---- suites
    // Every suite name of the sdk is served; these make one row fail.
    std::map<std::pair<std::string, int32_t>, ErrorCode> failAcquire;
    std::set<std::string> withhold;                  // names answered with kSuiteNotFound
    std::vector<std::pair<std::string, int32_t>> acquired;  // in call order
    std::vector<std::pair<std::string, int32_t>> released;
    int64_t heldSuites() const { return static_cast<int64_t>(acquired.size()) - static_cast<int64_t>(released.size()); }

    // ---- memory
    int32_t liveBlocks = 0;
    ErrorCode failAllocateBlock = kNoErr;
    std::set<MemHandle> liveHandles;
    ErrorCode failNewHandle = kNoErr;
    bool newHandleAnswersNull = false;
    MemHandle NewHandleFor(const std::vector<unsigned char>& bytes);
    std::vector<unsigned char>* bytesOf(MemHandle handle);

    // ---- resources and dialogs
    std::map<int32_t, std::vector<std::string>> stringLists;
    int32_t stringReads = 0;
    std::map<int32_t, std::vector<ItemSpec>> dialogResources;
    std::map<int32_t, std::vector<FakeEntry>> menus;
    // Runs inside a modal dialog after its init procedure; without a script
    // (or when the script does not end the dialog) OK is pressed.
    std::map<std::string, std::function<void(FakeDialog&)>> scripts;
    std::vector<ShownDialog> shown;
    std::vector<std::string> alerts;
    // The dialog of the last init procedure, kept until the next modal.
    std::unique_ptr<FakeDialog> lastDialog;
    std::unique_ptr<FakeDialog> makeDialog(const std::string& name, int32_t id, void* userData);

    // ---- registration
    std::vector<FilterRecord> filters;
    ErrorCode failAddFilter = kNoErr;
    ErrorCode failGetMenuItem = kNoErr;
    std::vector<std::vector<int32_t>> menuUpdates;
    std::vector<std::string> menuItems;  // texts of added menu items
    int32_t liveEffectMenuRequests = 0;

    // ---- art
    std::vector<ArtRecord> art;
    std::vector<std::vector<ArtMatchSpec>> matchRequests;
    std::set<void*> liveArtSets;
    ArtHandle artHandle(std::size_t index) const { return reinterpret_cast<ArtHandle>(index + 1); }

private:
    FakeHost* previous_ = nullptr;
};

}  // namespace fake
