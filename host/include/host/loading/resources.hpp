// A module's resources as the host reads them from the module's file:
// string lists, dialogs, menus, icons and cursors, and the plug-in
// property list (resource 16000). Texts are UTF-8 here; the suites hand
// them to modules as Windows-1252.
#pragma once

#include <sdk/sdk.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host::inline loading {

struct StringListResource {
    int32_t id = 0;
    std::vector<std::string> entries;  // entry i is string i of the list
};

struct DialogItemResource {
    int32_t id = 0;
    int32_t kind = kItemStaticText;  // kItem... of sdk/adm.h
    std::string text;                // caption, initial text or value
    FloatRect bounds{0, 0, 0, 0};    // dialog units: left, top, right, bottom (top < bottom)
    int32_t units = kUnitsNone;      // numeric fields: what the field shows
    std::optional<float> minValue;   // in held units (points for millimetre fields)
    std::optional<float> maxValue;
    int32_t precision = 2;
    int32_t menuId = 0;              // popups and list boxes: the menu resource of their entries
    int32_t group = 0;               // radio buttons: the group they belong to
    bool enabled = true;
    bool visible = true;
    int32_t iconId = 0;              // icon frames
    int32_t maxLength = 0;           // text fields: 0 = no limit of the resource
    bool defaultButton = false;      // the button that Enter presses
};

struct DialogResource {
    int32_t id = 0;
    std::string caption;
    int32_t width = 0;   // dialog units
    int32_t height = 0;
    std::string font;
    int32_t fontSize = 0;
    std::vector<DialogItemResource> items;
    // The names the module opens this dialog under (what dialog scripts
    // name); a dialog opened without a name has none. Dialog scripts are
    // checked against them before a run.
    std::vector<std::string> names;
    const DialogItemResource* item(int32_t itemId) const;
};

struct MenuEntryResource {
    int32_t id = 0;
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
};

struct MenuResource {
    int32_t id = 0;
    std::string name;
    std::vector<MenuEntryResource> entries;
};

// Icons, icon groups and cursors: named placeholders. Each kind has an id
// space of its own, as in a Windows module: a tool's icon 16051 and the
// error box's icon group 16051 are different resources.
struct IconResource {
    int32_t id = 0;
    std::string kind;  // "icon", "icongroup", "cursor"
    std::string name;
    int32_t width = 0;   // pixels; 0 = the host's default size
    int32_t height = 0;
};

// The plug-in property list as the host checks it.
struct PluginProperties {
    std::string kind;         // "SPEA"
    int32_t interfaceVersion = 0;  // 2
    std::string entryName;    // "PluginMain"
    std::string pluginName;
};

struct ResourceImage {
    std::map<int32_t, StringListResource> stringLists;
    std::map<int32_t, DialogResource> dialogs;
    std::map<int32_t, MenuResource> menus;
    // One map per kind; each entry's kind field names its map.
    std::map<int32_t, IconResource> icons;       // "icon"
    std::map<int32_t, IconResource> iconGroups;  // "icongroup"
    std::map<int32_t, IconResource> cursors;     // "cursor"
    // Raw plug-in property bytes by resource id (16000), exactly as stored.
    std::map<int32_t, std::vector<uint8_t>> pipl;

    const StringListResource* stringList(int32_t id) const;
    const DialogResource* dialog(int32_t id) const;
    const MenuResource* menu(int32_t id) const;
    const IconResource* icon(int32_t id) const;
    const IconResource* iconGroup(int32_t id) const;
    const IconResource* cursor(int32_t id) const;
    // The map of an icon kind ("icon", "icongroup", "cursor"), or null.
    std::map<int32_t, IconResource>* iconsOfKind(const std::string& kind);
    // The raw bytes of plug-in property resource id, or null.
    const std::vector<uint8_t>* pluginPropertyBytes(int32_t id = kPluginPropertyId) const;

    static constexpr int32_t kPluginPropertyId = 16000;
};

// Decodes the binary image that the resource compiler writes. Every length
// and count is checked against the buffer; nothing is read past its end.
// On failure returns nothing and says why in error.
std::optional<ResourceImage> decodeResourceImage(const std::vector<uint8_t>& bytes, std::string& error);
// Encodes an image (the resource compiler's output).
std::vector<uint8_t> encodeResourceImage(const ResourceImage& image);

// Reads the resource section (".rsrc") of an ELF shared object without loading it.
// Only 64-bit little-endian ELF is accepted; every header field is bounds-checked
// against the file size. Errors: not ELF, other ELF class, truncated, no section.
bool readResourceSection(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Parses the plug-in property bytes (byte-reversed codes, data padded to four
// bytes). Tolerant where real modules are sloppy: the 'pinm' length field may
// be shorter or longer than the stored name, whose end is its zero byte.
// Properties of another vendor and unknown keys are skipped; absent ones leave
// their field empty (the plug-in manager checks the values).
std::optional<PluginProperties> parsePluginProperties(const std::vector<uint8_t>& bytes, std::string& error);
// Builds the plug-in property bytes; nameLengthField is the value written in
// the 'pinm' length field (12 in most modules, whatever the name's length).
// The name is stored with its terminating zero and no padding after it.
std::vector<uint8_t> buildPluginProperties(const std::string& pluginName, int32_t nameLengthField);

}  // namespace host::loading
