// The ids the host gives art it writes: kept where they stay valid and
// unique, inherited where a copy takes its source's place, else new ones that
// no id of the file and no test of the file's sheets meets.
#include "writer.hpp"

namespace host::inline svg::writing {

// An id that XML accepts as a name and that needs no escaping.
bool validId(string_view id) {
    if (id.empty()) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        auto c = static_cast<unsigned char>(id[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) return false;
    }
    return xmlSafeUtf8(id) == id;
}

void Writer::reserveIds() {
    if (src_) {
        // Every id of the file stays taken, also those of elements no art
        // came from (newId asks the file's table).
        return;
    }
    // Ids read from a file stay when they are valid and unique; the first one wins.
    doc_.walkWithContent([&](Art* a) {
        if (validId(a->svgId) && usedIds_.insert(a->svgId).second) keepsId_.insert(a);
    });
}

std::string Writer::newId(const char* prefix) {
    const css::ValueTests* tests = src_ ? &src_->sheetIdTests : nullptr;
    if (tests && tests->any) return {};
    // Ids are the prefix and a number; where the sheets' tests refuse many
    // of them in a row ([id^=path]), the ids of another prefix are tried.
    static constexpr const char* kOthers[] = {"n", "q", "x", "z", "k", "j"};
    static constexpr int kRefusals = 1000;
    size_t& family = idFamily_[prefix];
    for (; family <= std::size(kOthers); ++family) {
        const std::string base = family == 0 ? std::string(prefix) : kOthers[family - 1];
        uint64_t& next = nextId_[base];
        for (int refused = 0; refused < kRefusals;) {
            std::string id = base + std::to_string(++next);
            if ((src_ && src_->ids.contains(id)) || usedIds_.count(id)) continue;
            if (tests && tests->meets(id)) {
                ++refused;
                continue;
            }
            usedIds_.insert(newIds_.emplace_back(std::move(id)));
            return newIds_.back();
        }
    }
    return {};
}

// The id of art written anew: its source's where it takes its source's
// place, the one it was read with where that stays, else a new one where
// the art has a name and (a copy) its source had an id. Art without a name
// needs none: read back, an id would name it.
std::string Writer::artId(const Art& art, const char* prefix, const pugi::xml_node& source) {
    if (auto it = heirIds_.find(&art); it != heirIds_.end()) return std::string(it->second);
    if (keepsId_.count(&art)) return art.svgId;
    if (art.name.empty() || (source && !source.attribute("id") && !source.attribute("xml:id"))) return {};
    return newId(prefix);
}

const std::string* Writer::writeId(const Art& art, const pugi::xml_node& kept, bool anew, const char* prefix,
                                   std::string& text) {
    if (!anew) {
        const pugi::xml_attribute own = kept.attribute("id");
        text = own.value();
        return own ? &text : nullptr;
    }
    text = artId(art, prefix, kept);
    if (text.empty()) return nullptr;
    attr("id", text);
    return &text;
}

}  // namespace host::svg::writing
