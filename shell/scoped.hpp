// A dictionary reference that an operation owns for one call and gives back
// on every way out, also after an error (art sets: ArtSetGuard in
// artkit/selection.hpp).
#ifndef CARTO_SHELL_SCOPED_HPP
#define CARTO_SHELL_SCOPED_HPP

#include <shell/suites.hpp>

#include <sdk/sdk.h>

namespace shell {

// A counted dictionary reference, released when the scope ends.
struct ScopedDictionary {
    DictionaryRef dictionary = nullptr;
    ScopedDictionary() = default;
    ScopedDictionary(const ScopedDictionary&) = delete;
    ScopedDictionary& operator=(const ScopedDictionary&) = delete;
    ~ScopedDictionary() {
        if (dictionary != nullptr && sDictionary != nullptr) sDictionary->Release(dictionary);
    }
};

}  // namespace shell

#endif
