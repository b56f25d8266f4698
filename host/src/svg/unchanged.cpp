// A save of a document that nobody changed since it was read gives back its
// file as it was: the writer would give the same drawing, but normalise the
// XML declaration and the white space inside tags, which a file kept under
// version control would show as a change on every line.
#include "source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace host::inline svg {

namespace {

// Art as its element was read, its members included.
bool artAsRead(const SvgSource& src, const Art& art) {
    const SourceRecord* r = src.record(art);
    if (!r) return false;  // made since
    const bool isUse = r->kind == SourceKind::Use;
    if (!(fingerprint(art, isUse) == r->read)) return false;
    // Moved whole and back: the geometry may be as read while its element would be placed anew.
    if (!art.hidesContent() && !(art.moved.get() == Affine{})) return false;
    if (isUse || art.hidesContent()) return true;  // its fingerprint covers what it shows
    for (const auto& c : art.children)
        if (!artAsRead(src, *c)) return false;
    return true;
}

bool documentAsRead(const Document& doc, const SvgSource& src) {
    if (doc.rulerOrigin.x != src.rulerOrigin.x || doc.rulerOrigin.y != src.rulerOrigin.y) return false;
    if (documentHash(doc) != src.documentHash) return false;
    if ((doc.currentLayer ? doc.currentLayer->serial : 0) != src.currentLayer) return false;
    if (doc.layers.size() != src.layersRead) return false;
    // The layers in the order read (top first, so their records count down).
    uint32_t above = UINT32_MAX;
    for (const auto& layer : doc.layers) {
        const Art& root = *layer->root;
        if (layer->serial == src.madeLayer && src.madeLayer) {
            if (!root.children.empty() || layer->title != "Layer 1" || !layer->visible || !layer->editable ||
                root.opacity != 1.0f)
                return false;
            continue;
        }
        const SourceRecord* r = src.record(root);
        if (!r || root.sourceIndex >= above || !(fingerprint(root) == r->read)) return false;
        above = root.sourceIndex;
        for (const auto& c : root.children)
            if (!artAsRead(src, *c)) return false;
    }
    return true;
}

}  // namespace

std::optional<SourceFile> sourceFileOf(int fd, const std::string& path) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    SourceFile f;
    f.path = path;
    f.device = static_cast<uint64_t>(st.st_dev);
    f.inode = static_cast<uint64_t>(st.st_ino);
    f.size = static_cast<uint64_t>(st.st_size);
    f.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    f.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return f;
}

AsRead fileAsRead(const Document& document, const std::string& path, std::string& bytes) {
    const auto* src = dynamic_cast<const SvgSource*>(document.source.get());
    if (!src || !src->file || !documentAsRead(document, *src)) return AsRead::No;
    const SourceFile& was = *src->file;
    const int fd = ::open(was.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return AsRead::No;
    const std::optional<SourceFile> now = sourceFileOf(fd, was.path);
    if (!now || !(*now == was)) {
        ::close(fd);
        return AsRead::No;
    }
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && static_cast<uint64_t>(target.st_dev) == was.device &&
        static_cast<uint64_t>(target.st_ino) == was.inode) {
        ::close(fd);
        return AsRead::SameFile;
    }
    bool complete = false;
    try {
        bytes.resize(was.size);
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        char more;
        complete = got == bytes.size() && ::read(fd, &more, 1) == 0;
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    ::close(fd);
    if (!complete) {
        std::string().swap(bytes);
        return AsRead::No;
    }
    return AsRead::Bytes;
}

}  // namespace host::svg
