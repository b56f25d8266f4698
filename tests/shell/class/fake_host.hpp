// An in-process stand-in for the host, just large enough to drive the kit's
// PluginMain and the class shell: basic services with counted suite
// acquisitions and tracked blocks, and the registration, dictionary,
// dialog, memory, user and art services the shell calls. Every call is
// written to an event log so tests can check order and absence.
//
// Blocks and new memory handles are handed out dirty (0xCD), the way a
// real allocator may, so that code relying on zeroed memory shows up.
#pragma once

#include <sdk/sdk.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace fake {

struct MenuItem {
    std::string name, group, text;
    std::vector<int32_t> autoUpdate;  // the seven values, when set
};
struct MenuGroup {
    std::string name;
    MenuItem* parent = nullptr;
};
struct Notifier {
    std::string name, type;
};
struct Filter {
    std::string name, category, title;  // category and title decoded from length-prefixed form
    int32_t options = -1;
    MenuItem* menuItem = nullptr;
};
struct Effect {
    std::string name, title, category, menuName;
    int32_t major = -1, minor = -1, prefersAsInput = -1, kind = -1;
    MenuItem* menuItem = nullptr;
    bool menuGroupRequested = false;
};
struct Art {
    int16_t type = kPathArt;
    std::string name;
    Art* parent = nullptr;
    std::vector<Art*> children;
    bool disposed = false;
};
struct MemBlock {
    std::vector<unsigned char> bytes;
};
struct Dictionary {
    std::map<std::string, std::variant<int32_t, float>> entries;
};

struct Host {
    Host();
    ~Host();

    // ---- basic services -----------------------------------------------------
    std::map<std::string, int> held;             // live acquisitions per suite name
    std::vector<std::string> acquired;           // "name version" of every acquisition, in order
    std::set<std::string> missingSuites;         // names answered with 'S!Fd'
    std::set<void*> liveBlocks;
    bool refuseBlocks = false;
    int HeldTotal() const;

    // ---- what the module registered or showed ---------------------------------
    std::vector<std::string> events;
    std::vector<std::string> errorAlerts;
    std::vector<std::pair<std::string, std::string>> aboutBoxes;
    std::vector<std::string> pluginNames;
    std::deque<Notifier> notifiers;
    std::deque<MenuItem> menuItems;
    std::deque<MenuGroup> menuGroups;
    std::deque<Filter> filters;
    std::deque<Effect> effects;
    std::map<std::string, ErrorCode> failing;  // operation name -> result to answer

    // ---- string list 16050 ----------------------------------------------------
    std::vector<std::string> titleList;  // entry 0 is the marker

    // ---- dialogs, memory, dictionaries, user, art ------------------------------
    // Called by Modal after the init procedure with the dialog's user data;
    // answers the item that ends the dialog. Unset: OK.
    std::function<int32_t(void* userData)> onModal;
    std::vector<std::string> dialogsShown;
    std::deque<MemBlock> memHandles;
    std::deque<Dictionary> dictionaries;
    std::set<std::string> keys;  // interned
    int updateCalls = 0;
    bool cancelled = false;
    std::deque<Art> arts;

    Art* NewArt(int16_t type, Art* parent, const std::string& name);
    Dictionary* NewDictionary();
    ErrorCode Fails(const std::string& operation) const;

    // The suite tables, served by name and version.
    const BasicServices* Basic() const;
};

// The host that the static suite functions talk to.
extern Host* gHost;

// Handle conversions.
template <class H, class T>
H HandleOf(T* p) {
    return reinterpret_cast<H>(p);
}
template <class T, class H>
T* ObjectOf(H h) {
    return reinterpret_cast<T*>(h);
}

}  // namespace fake
