#include "readable.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host::inline svg {

namespace {

// What the document holds, counted as the reader counts what a file holds.
// Copies that the file keeps as one <use> count here once each, so these are
// at least what the file holds literally.
struct Totals {
    size_t art = 0;
    size_t segments = 0;
    size_t textBytes = 0;
    size_t entries = 0;
    int depth = 0;  // the deepest art below its layer (1: directly on the layer)
};

void addDictionary(const Dictionary* d, Totals& t) {
    if (!d) return;
    t.entries += d->entries.size();
    for (const auto& [key, e] : d->entries) t.textBytes += key.size() + e.string.size();
}

void count(const Art& art, int depth, Totals& t) {
    ++t.art;
    t.segments += art.segments.size();
    t.textBytes += art.name.size() + (art.text ? art.text->contents.size() : 0);
    addDictionary(art.dictionary.get(), t);
    for (const EffectInstance& e : art.effects()) {
        ++t.entries;
        t.textBytes += e.effectName.size();
        addDictionary(e.parameters.get(), t);
    }
    t.depth = std::max(t.depth, depth);
    for (const auto& c : art.children) count(*c, depth + 1, t);
}

std::string number(size_t n) { return groupedNumber(n); }

std::string beyond(const char* what, size_t count, size_t limit) {
    return "too many " + std::string(what) + " to read again: " + number(count) + " (at most " + number(limit) + ")";
}

}  // namespace

bool readsAgain(const Document& document, int fd, const std::string& path, const SvgReadLimits& limits,
                std::string& error) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = std::string("cannot check the file: ") + std::strerror(errno);
        return false;
    }
    const size_t bytes = static_cast<size_t>(st.st_size);
    if (bytes > limits.maxFileBytes) {
        error = "file too large to read again: " + number(bytes) + " bytes (at most " + number(limits.maxFileBytes) +
                ")";
        return false;
    }
    // Elements and attributes as the reader bounds them before it parses:
    // every '<' and every '=' of the text, read in pieces (a mapping of the
    // whole file would count its pages to the process while the document is
    // still held).
    size_t lt = 0, eq = 0;
    std::vector<char> piece(std::min<size_t>(bytes, size_t{1} << 20));
    for (size_t at = 0; at < bytes;) {
        const ssize_t n = pread(fd, piece.data(), std::min(piece.size(), bytes - at), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::string("cannot check the file: ") + std::strerror(errno)
                          : std::string("cannot check the file: it is shorter than written");
            return false;
        }
        const char* const end = piece.data() + n;
        for (const char* p = piece.data(); (p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))));
             ++p)
            ++lt;
        for (const char* p = piece.data(); (p = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(end - p))));
             ++p)
            ++eq;
        at += static_cast<size_t>(n);
    }
    if (lt > limits.maxElements) {
        error = beyond("elements", lt, limits.maxElements);
        return false;
    }
    if (eq > limits.maxAttributes) {
        error = beyond("attributes", eq, limits.maxAttributes);
        return false;
    }

    Totals t;
    addDictionary(document.dictionary.get(), t);
    // Swatches are written (and read) only when they are not the defaults.
    const std::vector<Swatch> defaults = Document::defaultSwatches();
    bool ownSwatches = defaults.size() != document.swatches.size();
    for (size_t i = 0; !ownSwatches && i < defaults.size(); ++i)
        ownSwatches = defaults[i].name != document.swatches[i].name;
    if (ownSwatches)
        for (const Swatch& s : document.swatches) t.textBytes += s.name.size();
    for (const auto& layer : document.layers) {
        t.textBytes += layer->title.size();
        for (const auto& c : layer->root->children) count(*c, 1, t);
    }
    // Art on a layer sits three levels down (<svg>, the layer's <g>); its
    // dictionary's entries three below it; a text's lines one. Kept wrappers
    // of the file (nested <svg>, links) may add more: near the limit the
    // file is read back.
    constexpr int kAround = 6;
    const bool withinDepth = t.depth + kAround + 8 <= limits.maxDepth;
    if (t.art <= limits.maxArt && t.segments <= limits.maxSegments && t.textBytes <= limits.maxTextBytes &&
        t.entries <= limits.maxEntries && withinDepth)
        return true;

    // More than the file may hold literally, or deep: only <use> copies kept
    // as such (counted apart by the reader) or the file's own wrappers can
    // tell, so the file is read as the host would read it.
    std::string reason;
    if (readSvgFile(path, reason, limits)) return true;
    const size_t colon = reason.find(": ");
    reason = colon == std::string::npos ? reason : reason.substr(colon + 2);
    if (t.art > limits.maxArt)
        error = beyond("objects", t.art, limits.maxArt);
    else if (t.segments > limits.maxSegments)
        error = beyond("path segments", t.segments, limits.maxSegments);
    else if (t.textBytes > limits.maxTextBytes)
        error = "too much text to read again: " + number(t.textBytes) + " bytes (at most " +
                number(limits.maxTextBytes) + ")";
    else if (t.entries > limits.maxEntries)
        error = beyond("dictionary entries", t.entries, limits.maxEntries);
    else
        error = "would not read again: " + reason + " (art nested " + std::to_string(t.depth) + " levels deep)";
    return false;
}

}  // namespace host::svg
