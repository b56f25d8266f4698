#include "describe.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>

namespace plughost {

namespace {

std::string quote(const std::string& text) { return nlohmann::json(text).dump(); }

std::string number(double value, int32_t precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 0 : precision > 6 ? 6 : precision, value);
    return buf;
}

// The comment that says what the item is: "item 4: numeric, millimetres, 0.00 to 100.00".
std::string about(const host::DialogItemView& item) {
    std::string text = "item " + std::to_string(item.id) + ": " + host::itemKindName(item.kind);
    const bool field = item.kind == kItemEditText || item.kind == kItemNumericEdit;
    if (!field && !item.text.empty() && item.entries.empty()) text += " " + quote(item.text);
    if (field && item.units != kUnitsNone) text += ", " + std::string(host::unitsName(item.units));
    if (field && (item.minimum || item.maximum))
        text += ", " + (item.minimum ? number(*item.minimum, item.precision) : std::string("any")) + " to " +
                (item.maximum ? number(*item.maximum, item.precision) : std::string("any"));
    if (field && item.numeric) text += ", " + std::to_string(item.precision) + " decimals";
    if (field && (!item.enabled || !item.visible)) text += ", value " + quote(item.text);  // no action shows it
    if (field && item.enabled && item.visible && !item.typesBack)
        text += ", value " + quote(item.text) + ", holding more decimals than it shows: no action, so that OK keeps them";
    if (item.kind == kItemCheckBox || item.kind == kItemRadioButton) text += item.on ? ", on" : ", off";
    if (!item.entries.empty()) {
        text += ", entries";
        for (size_t i = 0; i < item.entries.size(); ++i) {
            const auto& e = item.entries[i];
            text += (i ? ", " : " ") + std::to_string(i) + " " + (e.separator ? "(separator)" : quote(e.text));
            if (!e.separator && !e.enabled) text += " (disabled)";
        }
        if (item.active < 0) text += "; none active";
    } else if (item.kind == kItemPopupList || item.kind == kItemListBox || item.kind == kItemMenuButton) {
        text += ", no entries";
    }
    if (!item.enabled) text += " (disabled)";
    if (!item.visible) text += " (hidden)";
    return text;
}

// The action that leaves the item as it is, or empty when a person has none for it.
std::string action(const host::DialogItemView& item) {
    if (!item.enabled || !item.visible) return {};
    const std::string id = std::to_string(item.id);
    switch (item.kind) {
        case kItemEditText:
        case kItemNumericEdit:
            // Typing the text would round away what the field holds beyond it.
            if (!item.typesBack) return {};
            return "{\"set\": " + id + ", \"value\": " + quote(item.text) + "}";
        case kItemCheckBox: return "{\"check\": " + id + ", \"on\": " + (item.on ? "true" : "false") + "}";
        case kItemRadioButton: return item.on ? "{\"check\": " + id + ", \"on\": true}" : std::string();
        case kItemPopupList:
        case kItemListBox: {
            if (item.active < 0 || item.active >= static_cast<int32_t>(item.entries.size())) return {};
            const std::string& text = item.entries[static_cast<size_t>(item.active)].text;
            size_t same = 0;
            for (const auto& e : item.entries) same += !e.separator && e.text == text;
            if (!text.empty() && same == 1) return "{\"pick\": " + id + ", \"text\": " + quote(text) + "}";
            return "{\"pick\": " + id + ", \"position\": " + std::to_string(item.active) + "}";
        }
        default: return {};
    }
}

// A script action as the script writes it.
std::string scriptAction(const host::DialogScriptAction& a) {
    using Verb = host::DialogScriptAction::Verb;
    const std::string id = std::to_string(a.item);
    std::string text;
    switch (a.verb) {
        case Verb::Set: text = "{\"set\": " + id + ", \"value\": " + quote(a.value); break;
        case Verb::Check: text = "{\"check\": " + id + ", \"on\": " + (a.on ? "true" : "false"); break;
        case Verb::Pick:
            text = "{\"pick\": " + id +
                   (a.position ? ", \"position\": " + std::to_string(*a.position) : ", \"text\": " + quote(*a.text));
            break;
        case Verb::Press: text = "{\"press\": " + id; break;
    }
    if (a.modifiers) text += ", \"modifiers\": " + std::to_string(a.modifiers);
    return text + "}";
}

}  // namespace

std::string describeDialogs(const std::string& heading, const std::vector<DescribedDialog>& dialogs) {
    std::string out = "// " + heading + "\n";
    if (dialogs.empty()) out += "// it shows no dialog\n";
    out += "{\"dialogs\": [";
    for (size_t d = 0; d < dialogs.size(); ++d) {
        const host::DialogView& v = dialogs[d].view;
        out += d ? ",\n" : "\n";
        out += "  // dialog resource " + std::to_string(v.resourceId) +
               (v.caption.empty() ? "" : ", caption " + quote(v.caption)) + (v.modal ? "" : ", floating") +
               (v.scripted ? ", as the script ran it" : ", as its init left it") + "\n";
        out += "  {\"dialog\": " + quote(v.name) + ", \"resource\": " + std::to_string(v.resourceId);
        if (!dialogs[d].module.empty()) out += ", \"module\": " + quote(dialogs[d].module);
        out += ", \"actions\": [\n";
        // Each line: an action with its comment, or a comment alone; commas between actions only.
        std::vector<std::pair<std::string, std::string>> lines;
        if (v.scripted) {
            // The script's own actions: run as printed, the dialog does what it did.
            for (const auto& a : v.scripted->actions) lines.emplace_back(scriptAction(a), std::string());
        } else {
            for (const auto& item : v.items) lines.emplace_back(action(item), about(item));
        }
        if (v.modal && !v.scripted) {
            const host::DialogItemView* ok = nullptr;
            for (const auto& item : v.items)
                if (item.id == v.defaultItem) ok = &item;
            if (ok && ok->enabled && ok->visible)
                lines.emplace_back("{\"press\": " + std::to_string(v.defaultItem) + "}",
                                   "OK: the dialog ends with these values");
        }
        size_t last = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].first.empty()) last = i;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& [act, comment] = lines[i];
            out += "    ";
            if (!act.empty()) out += act + (i == last ? "" : ",") + (comment.empty() ? "" : "  ");
            if (!comment.empty()) out += "// " + comment;
            out += "\n";
        }
        out += "  ]}";
    }
    out += dialogs.empty() ? "]}\n" : "\n]}\n";
    return out;
}

}  // namespace plughost
