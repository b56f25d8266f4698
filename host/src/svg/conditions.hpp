// Which child of a <switch> renders: the first child element whose
// conditional attributes (requiredFeatures, requiredExtensions,
// systemLanguage) all hold, as renderers decide it. The reader makes the
// other children art that is not drawn (never selected, never changed), and
// the writer keeps what a module writes beside the drawn child drawn.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace host::inline svg {

// The user's languages a systemLanguage test is matched against, read
// from the environment on every call: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, a list split at ':'; of
// each locale its codeset and modifier are dropped and '_' is read as '-'
// ("de_CH.UTF-8" gives "de-ch"), and its language alone follows it ("de");
// "C" and "POSIX" name no language.
std::vector<std::string> userLanguages();

// Whether an element's conditional attributes all hold for the given
// languages: every feature of requiredFeatures is an SVG 1.1 static
// feature, requiredExtensions names none, and one tag of systemLanguage
// is one of the languages or a subtag range of one ("de" matches a "de"
// or "de-CH" user; "de-CH" does not match a "de" user), case aside. An
// attribute that is absent holds.
bool conditionsHold(const pugi::xml_node& element, const std::vector<std::string>& languages);

// The child element a <switch> renders; empty when none does.
pugi::xml_node renderedChild(const pugi::xml_node& switchElement, const std::vector<std::string>& languages);

}  // namespace host::svg
