// Module resources: the binary image that the resource compiler writes and
// the host reads back, the ELF section that carries it, and the plug-in
// property bytes. Everything read here comes from files and is untrusted:
// every length and offset is checked before it is used.
#include <host/loading/resources.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>

namespace host::inline loading {

// ---- accessors --------------------------------------------------------------

const DialogItemResource* DialogResource::item(int32_t itemId) const {
    for (const auto& i : items)
        if (i.id == itemId) return &i;
    return nullptr;
}

namespace {
template <typename Map>
const typename Map::mapped_type* findIn(const Map& map, int32_t id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

const StringListResource* ResourceImage::stringList(int32_t id) const { return findIn(stringLists, id); }
const DialogResource* ResourceImage::dialog(int32_t id) const { return findIn(dialogs, id); }
const MenuResource* ResourceImage::menu(int32_t id) const { return findIn(menus, id); }
const IconResource* ResourceImage::icon(int32_t id) const { return findIn(icons, id); }
const IconResource* ResourceImage::iconGroup(int32_t id) const { return findIn(iconGroups, id); }
const IconResource* ResourceImage::cursor(int32_t id) const { return findIn(cursors, id); }
std::map<int32_t, IconResource>* ResourceImage::iconsOfKind(const std::string& kind) {
    if (kind == "icon") return &icons;
    if (kind == "icongroup") return &iconGroups;
    if (kind == "cursor") return &cursors;
    return nullptr;
}
const std::vector<uint8_t>* ResourceImage::pluginPropertyBytes(int32_t id) const { return findIn(pipl, id); }

// ---- little-endian writer and bounded reader --------------------------------

namespace {

class Writer {
public:
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    void tag(const char (&t)[5]) { bytes(reinterpret_cast<const uint8_t*>(t), 4); }
    void optF32(const std::optional<float>& v) {
        u8(v ? 1 : 0);
        f32(v.value_or(0.0f));
    }
    size_t size() const { return out_.size(); }
    void patchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t>& data() { return out_; }

private:
    std::vector<uint8_t> out_;
};

// Reads from [data, data + size); the first failure sticks and names what was
// being read, so a caller checks once at the end of a record.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), size_(size) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t remaining() const { return size_ - pos_; }
    size_t pos() const { return pos_; }
    void fail(const std::string& what) {
        if (error_.empty()) error_ = what;
    }

    bool take(size_t n, const char* what, const uint8_t** out) {
        if (!ok()) return false;
        if (n > remaining()) {
            fail(std::string("truncated ") + what + " at byte " + std::to_string(pos_));
            return false;
        }
        *out = p_ + pos_;
        pos_ += n;
        return true;
    }
    uint8_t u8(const char* what) {
        const uint8_t* b;
        return take(1, what, &b) ? b[0] : 0;
    }
    uint16_t u16(const char* what) {
        const uint8_t* b;
        return take(2, what, &b) ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0;
    }
    uint32_t u32(const char* what) {
        const uint8_t* b;
        if (!take(4, what, &b)) return 0;
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t i32(const char* what) { return static_cast<int32_t>(u32(what)); }
    float f32(const char* what) { return std::bit_cast<float>(u32(what)); }
    std::optional<float> optF32(const char* what) {
        uint8_t present = u8(what);
        float v = f32(what);
        if (present > 1) fail(std::string("bad flag of ") + what);
        if (present == 1) return v;
        return std::nullopt;
    }
    std::string str(const char* what) {
        uint32_t n = u32(what);
        const uint8_t* b;
        if (!take(n, what, &b)) return {};
        return std::string(reinterpret_cast<const char*>(b), n);
    }
    // A count of elements that each take at least minSize bytes: a count that
    // the remaining bytes cannot hold is an error before anything is reserved.
    uint32_t count(size_t minSize, const char* what) {
        uint32_t n = u32(what);
        if (ok() && minSize > 0 && n > remaining() / minSize) {
            fail(std::string("count of ") + what + " (" + std::to_string(n) + ") exceeds the data");
            return 0;
        }
        return n;
    }

private:
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    std::string error_;
};

constexpr char kImageMagic[5] = "CRES";
constexpr uint16_t kImageVersion = 1;
constexpr char kTagStrings[5] = "STRL";
constexpr char kTagDialog[5] = "DLOG";
constexpr char kTagMenu[5] = "MENU";
constexpr char kTagIcon[5] = "ICON";
constexpr char kTagPipl[5] = "PIPL";

enum : uint8_t { kItemEnabled = 1, kItemVisible = 2, kItemDefault = 4 };
enum : uint8_t { kEntrySeparator = 1, kEntryEnabled = 2, kEntryChecked = 4 };

// Starts a record and returns the offset of its size field.
size_t beginRecord(Writer& w, const char (&tag)[5], int32_t id) {
    w.tag(tag);
    w.i32(id);
    size_t at = w.size();
    w.u32(0);
    return at;
}
void endRecord(Writer& w, size_t sizeAt) { w.patchU32(sizeAt, static_cast<uint32_t>(w.size() - sizeAt - 4)); }

void decodeStrings(Reader& r, StringListResource& list) {
    uint32_t n = r.count(4, "string list entries");
    for (uint32_t i = 0; i < n && r.ok(); ++i) list.entries.push_back(r.str("string list entry"));
}

void decodeDialog(Reader& r, DialogResource& d) {
    d.caption = r.str("dialog caption");
    d.width = r.i32("dialog width");
    d.height = r.i32("dialog height");
    d.font = r.str("dialog font");
    d.fontSize = r.i32("dialog font size");
    uint32_t n = r.count(16, "dialog items");
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        DialogItemResource it;
        it.id = r.i32("item id");
        it.kind = r.i32("item kind");
        it.text = r.str("item text");
        it.bounds.left = r.f32("item bounds");
        it.bounds.top = r.f32("item bounds");
        it.bounds.right = r.f32("item bounds");
        it.bounds.bottom = r.f32("item bounds");
        it.units = r.i32("item units");
        it.minValue = r.optF32("item minimum");
        it.maxValue = r.optF32("item maximum");
        it.precision = r.i32("item precision");
        it.menuId = r.i32("item menu");
        it.group = r.i32("item group");
        uint8_t flags = r.u8("item flags");
        it.iconId = r.i32("item icon");
        it.maxLength = r.i32("item maximum length");
        if (!r.ok()) break;
        if (it.kind < kItemButton || it.kind > kItemMenuButton)
            r.fail("dialog item " + std::to_string(it.id) + " has unknown kind " + std::to_string(it.kind));
        if (it.units < kUnitsNone || it.units > kUnitsPercent)
            r.fail("dialog item " + std::to_string(it.id) + " has unknown units " + std::to_string(it.units));
        if (flags & ~(kItemEnabled | kItemVisible | kItemDefault))
            r.fail("dialog item " + std::to_string(it.id) + " has unknown flags");
        it.enabled = flags & kItemEnabled;
        it.visible = flags & kItemVisible;
        it.defaultButton = flags & kItemDefault;
        d.items.push_back(std::move(it));
    }
    // The dialog's names follow its items (images without them end here).
    if (!r.ok() || r.remaining() == 0) return;
    uint32_t names = r.count(4, "dialog names");
    for (uint32_t i = 0; i < names && r.ok(); ++i) d.names.push_back(r.str("dialog name"));
}

void decodeMenu(Reader& r, MenuResource& m) {
    m.name = r.str("menu name");
    uint32_t n = r.count(9, "menu entries");
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        MenuEntryResource e;
        e.id = r.i32("menu entry id");
        e.text = r.str("menu entry text");
        uint8_t flags = r.u8("menu entry flags");
        if (flags & ~(kEntrySeparator | kEntryEnabled | kEntryChecked)) r.fail("menu entry has unknown flags");
        e.separator = flags & kEntrySeparator;
        e.enabled = flags & kEntryEnabled;
        e.checked = flags & kEntryChecked;
        m.entries.push_back(std::move(e));
    }
}

void decodeIcon(Reader& r, IconResource& icon) {
    icon.kind = r.str("icon kind");
    icon.name = r.str("icon name");
    icon.width = r.i32("icon width");
    icon.height = r.i32("icon height");
    if (r.ok() && icon.kind != "icon" && icon.kind != "icongroup" && icon.kind != "cursor")
        r.fail("icon resource " + std::to_string(icon.id) + " has unknown kind '" + icon.kind + "'");
}

template <typename Map>
bool insertUnique(Map& map, int32_t id, typename Map::mapped_type value, const char* what, std::string& error) {
    if (!map.emplace(id, std::move(value)).second) {
        error = std::string("duplicate ") + what + " " + std::to_string(id);
        return false;
    }
    return true;
}

}  // namespace

// ---- the image ---------------------------------------------------------------
//
// Layout (little-endian): "CRES", u16 version, u16 0, u32 record count, then
// records {4-byte tag, i32 id, u32 payload size, payload}; a dialog's
// payload ends with its names (u32 count, strings) when it has any. Strings are a u32
// byte count and UTF-8 bytes; floats are IEEE 754 single bits; an optional
// float is a u8 presence flag and the float.

std::vector<uint8_t> encodeResourceImage(const ResourceImage& image) {
    Writer w;
    w.tag(kImageMagic);
    w.u16(kImageVersion);
    w.u16(0);
    size_t total = image.stringLists.size() + image.dialogs.size() + image.menus.size() + image.icons.size() +
                   image.iconGroups.size() + image.cursors.size() + image.pipl.size();
    w.u32(static_cast<uint32_t>(total));

    for (const auto& [id, list] : image.stringLists) {
        size_t at = beginRecord(w, kTagStrings, id);
        w.u32(static_cast<uint32_t>(list.entries.size()));
        for (const auto& e : list.entries) w.str(e);
        endRecord(w, at);
    }
    for (const auto& [id, d] : image.dialogs) {
        size_t at = beginRecord(w, kTagDialog, id);
        w.str(d.caption);
        w.i32(d.width);
        w.i32(d.height);
        w.str(d.font);
        w.i32(d.fontSize);
        w.u32(static_cast<uint32_t>(d.items.size()));
        for (const auto& it : d.items) {
            w.i32(it.id);
            w.i32(it.kind);
            w.str(it.text);
            w.f32(it.bounds.left);
            w.f32(it.bounds.top);
            w.f32(it.bounds.right);
            w.f32(it.bounds.bottom);
            w.i32(it.units);
            w.optF32(it.minValue);
            w.optF32(it.maxValue);
            w.i32(it.precision);
            w.i32(it.menuId);
            w.i32(it.group);
            w.u8(static_cast<uint8_t>((it.enabled ? kItemEnabled : 0) | (it.visible ? kItemVisible : 0) |
                                      (it.defaultButton ? kItemDefault : 0)));
            w.i32(it.iconId);
            w.i32(it.maxLength);
        }
        if (!d.names.empty()) {
            w.u32(static_cast<uint32_t>(d.names.size()));
            for (const auto& n : d.names) w.str(n);
        }
        endRecord(w, at);
    }
    for (const auto& [id, m] : image.menus) {
        size_t at = beginRecord(w, kTagMenu, id);
        w.str(m.name);
        w.u32(static_cast<uint32_t>(m.entries.size()));
        for (const auto& e : m.entries) {
            w.i32(e.id);
            w.str(e.text);
            w.u8(static_cast<uint8_t>((e.separator ? kEntrySeparator : 0) | (e.enabled ? kEntryEnabled : 0) |
                                      (e.checked ? kEntryChecked : 0)));
        }
        endRecord(w, at);
    }
    // The three kinds share the record tag; the kind text tells them apart.
    for (const auto* kind : {&image.icons, &image.iconGroups, &image.cursors}) {
        for (const auto& [id, icon] : *kind) {
            size_t at = beginRecord(w, kTagIcon, id);
            w.str(icon.kind);
            w.str(icon.name);
            w.i32(icon.width);
            w.i32(icon.height);
            endRecord(w, at);
        }
    }
    for (const auto& [id, bytes] : image.pipl) {
        size_t at = beginRecord(w, kTagPipl, id);
        w.bytes(bytes.data(), bytes.size());
        endRecord(w, at);
    }
    return std::move(w.data());
}

std::optional<ResourceImage> decodeResourceImage(const std::vector<uint8_t>& bytes, std::string& error) {
    Reader r(bytes.data(), bytes.size());
    const uint8_t* magic;
    if (!r.take(4, "image header", &magic) || std::memcmp(magic, kImageMagic, 4) != 0) {
        error = "not a resource image (bad magic)";
        return std::nullopt;
    }
    uint16_t version = r.u16("image header");
    r.u16("image header");
    uint32_t records = r.count(12, "records");
    if (!r.ok()) {
        error = r.error();
        return std::nullopt;
    }
    if (version != kImageVersion) {
        error = "resource image version " + std::to_string(version) + " is not supported (expected " +
                std::to_string(kImageVersion) + ")";
        return std::nullopt;
    }

    ResourceImage image;
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* tag;
        if (!r.take(4, "record header", &tag)) break;
        int32_t id = r.i32("record header");
        uint32_t size = r.u32("record header");
        const uint8_t* payload;
        if (!r.take(size, "record payload", &payload)) break;

        Reader pr(payload, size);
        std::string tagText(reinterpret_cast<const char*>(tag), 4);
        bool inserted = true;
        if (tagText == kTagStrings) {
            StringListResource list;
            list.id = id;
            decodeStrings(pr, list);
            if (pr.ok()) inserted = insertUnique(image.stringLists, id, std::move(list), "string list", error);
        } else if (tagText == kTagDialog) {
            DialogResource d;
            d.id = id;
            decodeDialog(pr, d);
            if (pr.ok()) inserted = insertUnique(image.dialogs, id, std::move(d), "dialog", error);
        } else if (tagText == kTagMenu) {
            MenuResource m;
            m.id = id;
            decodeMenu(pr, m);
            if (pr.ok()) inserted = insertUnique(image.menus, id, std::move(m), "menu", error);
        } else if (tagText == kTagIcon) {
            IconResource icon;
            icon.id = id;
            decodeIcon(pr, icon);
            if (pr.ok()) {
                const std::string kind = icon.kind;
                inserted = insertUnique(*image.iconsOfKind(kind), id, std::move(icon), kind.c_str(), error);
            }
        } else if (tagText == kTagPipl) {
            // Kept as raw bytes; parsePluginProperties reads them when asked.
            const uint8_t* all;
            pr.take(size, "plug-in property list", &all);
            inserted = insertUnique(image.pipl, id, std::vector<uint8_t>(payload, payload + size),
                                    "plug-in property list", error);
        } else {
            error = "unknown resource record at byte " + std::to_string(r.pos() - size - 12);
            return std::nullopt;
        }
        if (!inserted) return std::nullopt;
        if (pr.ok() && pr.remaining() != 0) pr.fail("record has " + std::to_string(pr.remaining()) + " stray bytes");
        if (!pr.ok()) {
            error = "resource " + tagText + " " + std::to_string(id) + ": " + pr.error();
            return std::nullopt;
        }
    }
    if (!r.ok()) {
        error = r.error();
        return std::nullopt;
    }
    if (r.remaining() != 0) {
        error = "resource image has " + std::to_string(r.remaining()) + " bytes after its last record";
        return std::nullopt;
    }
    return image;
}

// ---- the ELF section ----------------------------------------------------------

namespace {

// Little-endian field access within a buffer whose size the caller checked.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// A resource section larger than this is taken as a damaged header.
constexpr uint64_t kMaxSectionSize = 256u << 20;
constexpr uint64_t kMaxSectionTable = 1u << 24;

bool readAt(std::ifstream& in, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(size));
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (size == 0) return static_cast<bool>(in);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    return static_cast<uint64_t>(in.gcount()) == size;
}

// True when [offset, offset + size) lies within a file of fileSize bytes.
bool within(uint64_t offset, uint64_t size, uint64_t fileSize) { return offset <= fileSize && size <= fileSize - offset; }

}  // namespace

bool readResourceSection(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    const auto end = in.tellg();
    if (end < 0) {
        error = path + ": cannot read the file";
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(end);

    std::vector<uint8_t> eh;
    const uint64_t headerSize = std::min<uint64_t>(fileSize, 64);
    if (!readAt(in, 0, headerSize, eh)) {
        error = path + ": cannot read the file";
        return false;
    }
    if (eh.size() < 4 || eh[0] != 0x7f || eh[1] != 'E' || eh[2] != 'L' || eh[3] != 'F') {
        error = path + ": not an ELF file";
        return false;
    }
    if (eh.size() < 6 || eh[4] != 2 || eh[5] != 1) {
        error = path + ": not a 64-bit little-endian ELF file";
        return false;
    }
    if (eh.size() < 64) {
        error = path + ": truncated ELF header";
        return false;
    }

    const uint64_t shoff = le64(&eh[0x28]);
    const uint16_t shentsize = le16(&eh[0x3A]);
    uint64_t shnum = le16(&eh[0x3C]);
    uint32_t shstrndx = le16(&eh[0x3E]);
    if (shoff == 0) {
        error = path + ": the ELF file has no section headers";
        return false;
    }
    if (shentsize < 64) {
        error = path + ": bad ELF section header size " + std::to_string(shentsize);
        return false;
    }
    std::vector<uint8_t> first;
    if (!within(shoff, shentsize, fileSize) || !readAt(in, shoff, 64, first)) {
        error = path + ": truncated ELF file (section headers beyond its end)";
        return false;
    }
    // Extended numbering: the real counts sit in section header 0.
    if (shnum == 0) shnum = le64(&first[32]);
    if (shstrndx == 0xFFFF) shstrndx = le32(&first[40]);
    if (shnum == 0 || shnum > kMaxSectionTable / shentsize) {
        error = path + ": bad ELF section count " + std::to_string(shnum);
        return false;
    }
    const uint64_t tableSize = shnum * shentsize;
    std::vector<uint8_t> table;
    if (!within(shoff, tableSize, fileSize) || !readAt(in, shoff, tableSize, table)) {
        error = path + ": truncated ELF file (section headers beyond its end)";
        return false;
    }
    if (shstrndx >= shnum) {
        error = path + ": bad ELF section name table index";
        return false;
    }

    auto header = [&](uint64_t i) { return &table[static_cast<size_t>(i * shentsize)]; };
    constexpr uint32_t kNoBits = 8;
    const uint8_t* names = header(shstrndx);
    const uint64_t namesOffset = le64(names + 24), namesSize = le64(names + 32);
    if (le32(names + 4) == kNoBits || namesSize > kMaxSectionSize || !within(namesOffset, namesSize, fileSize)) {
        error = path + ": truncated ELF file (section names beyond its end)";
        return false;
    }
    std::vector<uint8_t> strtab;
    if (!readAt(in, namesOffset, namesSize, strtab)) {
        error = path + ": cannot read the ELF section names";
        return false;
    }

    static constexpr char kName[] = ".rsrc";
    for (uint64_t i = 0; i < shnum; ++i) {
        const uint8_t* sh = header(i);
        const uint32_t nameAt = le32(sh);
        if (nameAt >= strtab.size() || strtab.size() - nameAt < sizeof kName) continue;
        if (std::memcmp(&strtab[nameAt], kName, sizeof kName) != 0) continue;

        const uint64_t offset = le64(sh + 24), size = le64(sh + 32);
        if (le32(sh + 4) == kNoBits) {
            error = path + ": the .rsrc section holds no file data";
            return false;
        }
        if (size > kMaxSectionSize) {
            error = path + ": the .rsrc section is implausibly large";
            return false;
        }
        if (!within(offset, size, fileSize)) {
            error = path + ": truncated ELF file (.rsrc section beyond its end)";
            return false;
        }
        if (!readAt(in, offset, size, bytes)) {
            bytes.clear();
            error = path + ": cannot read the .rsrc section";
            return false;
        }
        return true;
    }
    error = path + ": no .rsrc section (not a module of this host)";
    return false;
}

// ---- plug-in property list ------------------------------------------------------

namespace {

constexpr uint32_t fourcc(const char (&c)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(c[3]));
}

std::string fourccText(uint32_t code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(code >> (24 - 8 * i));
    return s;
}

constexpr uint32_t kVendor = fourcc("ADBE");
constexpr uint32_t kKeyKind = fourcc("kind");
constexpr uint32_t kKeyVersion = fourcc("ivrs");
constexpr uint32_t kKeyEntry = fourcc("wx86");
constexpr uint32_t kKeyName = fourcc("pinm");
constexpr uint32_t kPropertyHeader = 16;  // vendor, key, id, length
constexpr uint32_t kMaxProperties = 1024;

uint32_t padded4(uint32_t n) { return (n + 3u) & ~3u; }

// Text up to its zero byte within [p, p + n); nothing when there is no zero.
std::optional<std::string> zeroTerminated(const uint8_t* p, size_t n) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, n));
    if (!end) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
}

}  // namespace

// Header: u16 version 1, u32 0, u32 property count. Each property: vendor,
// key (four-character codes, stored little-endian, i.e. byte-reversed), u32
// id 0, u32 length, data. Each property's data is padded with zeros to a
// multiple of four bytes so that the next property, and with it every data
// block, keeps the four-byte alignment of the list; the name comes last and
// is not padded.
std::vector<uint8_t> buildPluginProperties(const std::string& pluginName, int32_t nameLengthField) {
    Writer w;
    w.u16(1);
    w.u32(0);
    w.u32(4);
    auto property = [&](uint32_t key, uint32_t length) {
        w.u32(kVendor);
        w.u32(key);
        w.u32(0);
        w.u32(length);
    };
    property(kKeyKind, 4);
    w.u32(fourcc("SPEA"));
    property(kKeyVersion, 4);
    w.i32(2);
    static constexpr char kEntry[] = "PluginMain";
    property(kKeyEntry, 12);
    w.bytes(reinterpret_cast<const uint8_t*>(kEntry), sizeof kEntry - 1);
    w.u8(0);
    w.u8(0);
    property(kKeyName, static_cast<uint32_t>(nameLengthField));
    w.bytes(reinterpret_cast<const uint8_t*>(pluginName.data()), pluginName.size());
    w.u8(0);
    return std::move(w.data());
}

std::optional<PluginProperties> parsePluginProperties(const std::vector<uint8_t>& bytes, std::string& error) {
    Reader r(bytes.data(), bytes.size());
    const uint16_t version = r.u16("property list header");
    r.u32("property list header");
    const uint32_t count = r.u32("property list header");
    if (!r.ok()) {
        error = r.error();
        return std::nullopt;
    }
    if (version != 1) {
        error = "plug-in property list version " + std::to_string(version) + " (expected 1)";
        return std::nullopt;
    }
    if (count > kMaxProperties) {
        error = "plug-in property list claims " + std::to_string(count) + " properties";
        return std::nullopt;
    }

    PluginProperties props;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t vendor = r.u32("property header");
        const uint32_t key = r.u32("property header");
        r.u32("property header");
        const uint32_t length = r.u32("property header");
        if (!r.ok()) {
            error = "plug-in property " + std::to_string(i) + ": " + r.error();
            return std::nullopt;
        }
        const uint8_t* data = bytes.data() + r.pos();
        const size_t available = r.remaining();
        const std::string keyText = fourccText(key);

        uint32_t advance = padded4(length);
        if (vendor == kVendor && key == kKeyName) {
            // The length field is unreliable here: the name ends at its zero.
            auto name = zeroTerminated(data, available);
            if (!name) {
                error = "plug-in property 'pinm': the name has no terminating zero";
                return std::nullopt;
            }
            props.pluginName = *name;
            advance = std::max(advance, padded4(static_cast<uint32_t>(name->size() + 1)));
        } else {
            if (length > available) {
                error = "plug-in property '" + keyText + "': length " + std::to_string(length) +
                        " runs past the end of the list";
                return std::nullopt;
            }
            if (vendor == kVendor && key == kKeyKind) {
                if (length < 4) {
                    error = "plug-in property 'kind' is shorter than four bytes";
                    return std::nullopt;
                }
                props.kind = fourccText(le32(data));
            } else if (vendor == kVendor && key == kKeyVersion) {
                if (length < 4) {
                    error = "plug-in property 'ivrs' is shorter than four bytes";
                    return std::nullopt;
                }
                props.interfaceVersion = static_cast<int32_t>(le32(data));
            } else if (vendor == kVendor && key == kKeyEntry) {
                auto entry = zeroTerminated(data, length);
                if (!entry) {
                    error = "plug-in property 'wx86': the entry name has no terminating zero";
                    return std::nullopt;
                }
                props.entryName = *entry;
            }
        }
        // The last property need not carry its padding.
        const uint8_t* skipped;
        r.take(std::min<size_t>(advance, r.remaining()), "property data", &skipped);
    }
    return props;
}

}  // namespace host::loading
