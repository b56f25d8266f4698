// The titles the host gives layers it makes or finds untitled: "Layer N"
// for the first N at or above a given number that no layer of the file is
// titled with and that the host has not given yet. Not part of the host's
// interface.
//
// Linear in the layers: the numbers taken form runs, and a search jumps over
// a run at once (each search shortens the jumps it took), so a file of
// layers titled "Layer 1" ... "Layer n", each followed by loose art, costs
// no search through all the numbers for each of its loose layers.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace host::inline svg {

class HostLayerTitles {
public:
    // A title the file gives a layer: "Layer N" keeps N from being given.
    void taken(std::string_view title);
    // "Layer N" for the first free N at or above from; N is taken then.
    std::string next(long long from);

private:
    void take(long long number);
    // For each number taken: a number after it, at most the first free one
    // after it.
    std::unordered_map<long long, long long> after_;
};

}  // namespace host::svg
