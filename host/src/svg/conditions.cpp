#include "conditions.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace host::inline svg {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// The SVG 1.1 feature strings of a static renderer, sorted.
constexpr std::array<std::string_view, 21> kFeatures = {
    "http://www.w3.org/TR/SVG11/feature#BasicFilter",
    "http://www.w3.org/TR/SVG11/feature#BasicGraphicsAttribute",
    "http://www.w3.org/TR/SVG11/feature#BasicPaintAttribute",
    "http://www.w3.org/TR/SVG11/feature#BasicStructure",
    "http://www.w3.org/TR/SVG11/feature#BasicText",
    "http://www.w3.org/TR/SVG11/feature#ConditionalProcessing",
    "http://www.w3.org/TR/SVG11/feature#ContainerAttribute",
    "http://www.w3.org/TR/SVG11/feature#Filter",
    "http://www.w3.org/TR/SVG11/feature#Gradient",
    "http://www.w3.org/TR/SVG11/feature#Image",
    "http://www.w3.org/TR/SVG11/feature#Marker",
    "http://www.w3.org/TR/SVG11/feature#Mask",
    "http://www.w3.org/TR/SVG11/feature#OpacityAttribute",
    "http://www.w3.org/TR/SVG11/feature#Pattern",
    "http://www.w3.org/TR/SVG11/feature#SVG",
    "http://www.w3.org/TR/SVG11/feature#SVG-static",
    "http://www.w3.org/TR/SVG11/feature#Shape",
    "http://www.w3.org/TR/SVG11/feature#Structure",
    "http://www.w3.org/TR/SVG11/feature#Style",
    "http://www.w3.org/TR/SVG11/feature#View",
    "org.w3c.svg.static",
};

// Calls f on each token of a list split by white space.
template <class F>
bool allTokens(std::string_view s, F f) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && space(s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !space(s[j])) ++j;
        if (j > i && !f(s.substr(i, j - i))) return false;
        i = j;
    }
    return true;
}

// Whether a user language is matched by a tag: equal, or the user's
// language is a range the tag falls under at a subtag boundary.
bool matches(const std::string& user, std::string_view tag) {
    const std::string t = lowered(tag);
    return t == user || (t.size() > user.size() && t.compare(0, user.size(), user) == 0 && t[user.size()] == '-');
}

bool languageHolds(std::string_view value, const std::vector<std::string>& languages) {
    size_t i = 0;
    while (i <= value.size()) {
        size_t j = value.find(',', i);
        if (j == std::string_view::npos) j = value.size();
        const std::string_view tag = trimmed(value.substr(i, j - i));
        if (!tag.empty())
            for (const std::string& user : languages)
                if (matches(user, tag)) return true;
        i = j + 1;
    }
    return false;
}

}  // namespace

std::vector<std::string> userLanguages() {
    std::string_view list;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            list = v;
            break;
        }
    }
    std::vector<std::string> out;
    auto add = [&](std::string tag) {
        if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
    };
    while (!list.empty()) {
        const size_t colon = std::min(list.find(':'), list.size());
        std::string_view locale = list.substr(0, colon);
        list.remove_prefix(std::min(colon + 1, list.size()));
        locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
        if (locale.empty() || locale == "C" || locale == "POSIX") continue;
        std::string tag = lowered(locale);
        std::replace(tag.begin(), tag.end(), '_', '-');
        const std::string language = tag.substr(0, tag.find('-'));
        add(std::move(tag));
        add(language);
    }
    return out;
}

bool conditionsHold(const pugi::xml_node& element, const std::vector<std::string>& languages) {
    if (const pugi::xml_attribute a = element.attribute("requiredFeatures"))
        if (!allTokens(a.value(), [](std::string_view f) {
                return std::binary_search(kFeatures.begin(), kFeatures.end(), f);
            }))
            return false;
    if (const pugi::xml_attribute a = element.attribute("requiredExtensions"))
        if (!allTokens(a.value(), [](std::string_view) { return false; })) return false;
    if (const pugi::xml_attribute a = element.attribute("systemLanguage"))
        if (!languageHolds(a.value(), languages)) return false;
    return true;
}

pugi::xml_node renderedChild(const pugi::xml_node& switchElement, const std::vector<std::string>& languages) {
    for (const pugi::xml_node& c : switchElement.children())
        if (c.type() == pugi::node_element && conditionsHold(c, languages)) return c;
    return {};
}

}  // namespace host::svg
