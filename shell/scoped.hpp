// Host objects that an operation owns for one call and gives back on every
// way out, also after an error: an art set, a memory handle and a dictionary
// reference.
#ifndef CARTO_SHELL_SCOPED_HPP
#define CARTO_SHELL_SCOPED_HPP

#include <shell/suites.hpp>

#include <sdk/sdk.h>

namespace shell {

// An art set, disposed of when the scope ends (when it was made).
struct ScopedArtSet {
    ArtSetHandle set = nullptr;
    ScopedArtSet() = default;
    ScopedArtSet(const ScopedArtSet&) = delete;
    ScopedArtSet& operator=(const ScopedArtSet&) = delete;
    ~ScopedArtSet() {
        if (set != nullptr && sArtSet != nullptr) sArtSet->DisposeArtSet(&set);
    }
};

// A memory handle (a match list), disposed of when the scope ends (when set).
struct ScopedMemHandle {
    MemHandle handle = nullptr;
    ScopedMemHandle() = default;
    ScopedMemHandle(const ScopedMemHandle&) = delete;
    ScopedMemHandle& operator=(const ScopedMemHandle&) = delete;
    ~ScopedMemHandle() {
        if (handle != nullptr && sMdMemory != nullptr) sMdMemory->DisposeHandle(handle);
    }
};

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
