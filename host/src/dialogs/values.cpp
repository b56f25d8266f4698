// Texts and numbers of dialog items: the conversion between what modules
// read and write (Windows-1252) and what the host keeps (UTF-8), and the
// fields' display units.
#include "model.hpp"

#include <host/model/text_encoding.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host::inline dialogs::dlg {

namespace {

// Length of the UTF-8 sequence that starts with b; 0 for a byte that cannot start one.
size_t sequenceLength(uint8_t b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::string toModuleText(std::string_view utf8) { return utf8ToWindows1252(utf8); }

std::string fromModuleText(std::string_view text) { return windows1252ToUtf8(text); }

std::string fromModuleText(const char* text) { return text ? windows1252ToUtf8(text) : std::string(); }

void copyOut(std::string_view text, char* buf, int32_t size) {
    if (!buf || size < 1) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

std::string truncateUtf8(std::string_view utf8, size_t n) {
    size_t i = 0;
    for (size_t count = 0; i < utf8.size() && count < n; ++count) {
        size_t len = sequenceLength(static_cast<uint8_t>(utf8[i]));
        i += len == 0 ? 1 : len;
    }
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double toDisplay(int32_t units, double held) {
    return units == kUnitsMillimetres ? held / DialogManager::kPointsPerMillimetre : held;
}

double toHeld(int32_t units, double display) {
    return units == kUnitsMillimetres ? display * DialogManager::kPointsPerMillimetre : display;
}

std::string formatNumber(int32_t units, int32_t precision, double held) {
    double shown = toDisplay(units, held);
    int p = std::clamp(precision, 0, 15);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", p, shown);
    std::string s = buf;
    // No "-0.00": a value that rounds to zero shows as zero.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

double clampToLimits(const Item& item, double held) {
    if (item.maxValue && held > *item.maxValue) held = *item.maxValue;
    if (item.minValue && held < *item.minValue) held = *item.minValue;
    return held;
}

double typedToHeld(const Item& item, double typed) {
    // What the field shows: the typed number with the field's decimals.
    double shown = typed;
    const int p = std::clamp(item.precision, 0, 15);
    const double scale = std::pow(10.0, p);
    if (std::fabs(shown * scale) < 1e15) shown = std::round(shown * scale) / scale;
    return toHeld(item.units, shown);
}

bool showsAsTyped(const Item& item, double typed) {
    const double scaled = typed * std::pow(10.0, std::clamp(item.precision, 0, 15));
    if (!(std::fabs(scaled) < 1e15)) return true;  // beyond what decimals change
    // Within what parsing a decimal text leaves in the last bits.
    return std::fabs(scaled - std::round(scaled)) <= 1e-6 + 1e-12 * std::fabs(scaled);
}

std::string limitsText(const Item& item) {
    auto shown = [&](double held) { return formatNumber(item.units, item.precision, held); };
    if (item.minValue && item.maxValue) return shown(*item.minValue) + " to " + shown(*item.maxValue);
    if (item.minValue) return "at least " + shown(*item.minValue);
    if (item.maxValue) return "at most " + shown(*item.maxValue);
    return "any number";
}

bool typesBack(const Item& item) {
    if (!item.held || !item.numeric()) return true;
    const auto typed = parseNumber(item.text);
    return typed && static_cast<float>(clampToLimits(item, typedToHeld(item, *typed))) == *item.held;
}

bool Item::numeric() const {
    return kind == kItemNumericEdit || units != kUnitsNone || minValue || maxValue || held;
}

float itemFloat(const Item& item) {
    switch (item.kind) {
        case kItemCheckBox:
        case kItemRadioButton: return item.on ? 1.0f : 0.0f;
        case kItemPopupList:
        case kItemListBox:
        case kItemMenuButton: return item.list ? static_cast<float>(item.list->indexOf(item.list->active)) : -1.0f;
        default: break;
    }
    if (item.held) return *item.held;
    auto display = parseNumber(item.text);
    if (!display) return 0.0f;
    return static_cast<float>(clampToLimits(item, toHeld(item.units, *display)));
}

void setItemFloat(Item& item, double held) {
    switch (item.kind) {
        case kItemCheckBox:
        case kItemRadioButton: setItemBool(item, held != 0.0); return;
        case kItemPopupList:
        case kItemListBox:
        case kItemMenuButton: {
            if (!item.list || !std::isfinite(held)) return;
            double index = std::floor(held);
            if (index >= 0 && index < static_cast<double>(item.list->entries.size()))
                item.list->active = item.list->entries[static_cast<size_t>(index)].get();
            return;
        }
        default: break;
    }
    if (!std::isfinite(held)) return;
    float value = static_cast<float>(clampToLimits(item, held));
    item.held = value;
    item.text = formatNumber(item.units, item.precision, value);
}

void setItemText(Item& item, std::string utf8) {
    item.text = std::move(utf8);
    item.held.reset();
}

std::string itemText(const Item& item) {
    if (item.list && (item.kind == kItemPopupList || item.kind == kItemListBox))
        return item.list->active ? item.list->active->text : std::string();
    return item.text;
}

bool itemBool(const Item& item) {
    switch (item.kind) {
        case kItemCheckBox:
        case kItemRadioButton: return item.on;
        default: return itemFloat(item) != 0.0f;
    }
}

void setItemBool(Item& item, bool on) {
    if (item.kind == kItemCheckBox || item.kind == kItemRadioButton) {
        item.on = on;
        if (on && item.kind == kItemRadioButton && item.dialog) {
            for (auto& other : item.dialog->items)
                if (other.get() != &item && other->kind == kItemRadioButton && other->group == item.group)
                    other->on = false;
        }
        return;
    }
    setItemFloat(item, on ? 1.0 : 0.0);
}

std::string shownValue(const Item& item) {
    std::string v;
    switch (item.kind) {
        case kItemCheckBox:
        case kItemRadioButton: v = std::string(item.on ? "[x] " : "[ ] ") + item.text; break;
        case kItemPopupList:
        case kItemListBox: v = itemText(item); break;
        case kItemIconFrame: v = item.iconId ? "icon " + std::to_string(item.iconId) : item.text; break;
        default: v = item.text; break;
    }
    if (!item.enabled) v += " (disabled)";
    if (!item.visible) v += " (hidden)";
    return v;
}

int32_t List::indexOf(const Entry* entry) const {
    if (!entry) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].get() == entry) return static_cast<int32_t>(i);
    return -1;
}

Item* Dialog::item(int32_t itemId) const {
    for (const auto& i : items)
        if (i->id == itemId) return i.get();
    return nullptr;
}

}  // namespace host::dialogs::dlg
