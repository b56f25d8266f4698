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
#include <memory>
#include <new>

namespace host::inline svg {

namespace {

// Art as its element was read, its members included.
bool artAsRead(const SvgSource& src, const Art& art) {
    const SourceRecord* r = src.record(art);
    if (!r) return false;  // made since
    const bool isUse = r->kind == SourceKind::Use;
    const Fingerprint now = fingerprint(art, isUse);
    if (!(now == r->read)) {
        // Moved whole and back (the sum of the moves rounds to other
        // floats): as read where nothing but those moves changed it, and
        // they cancel out, as the writer keeps its element.
        Fingerprint rest = now;
        rest.geometry = r->read.geometry;
        const auto trace = src.moveTraces.find(art.sourceIndex);
        if (!(rest == r->read) || trace == src.moveTraces.end() || !trace->second.pure ||
            trace->second.after != now.geometry)
            return false;
    }
    // Moved whole and back: the geometry may be as read while its element would be placed anew.
    if (!art.hidesContent() && !(art.moved.get() == Affine{})) return false;
    // Its fingerprint covers what it shows (a compound path: its members).
    if (isUse || art.hidesContent() || art.type == kCompoundPathArt) return true;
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

namespace {

constexpr size_t kPiece = size_t{1} << 20;  // what a check or a copy holds of the file at a time

// Reads up to size bytes (fewer only at the end of the file); -1 on an error.
ssize_t readPiece(int fd, char* data, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n, size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads the file from where it stands to its end, giving each piece to
// take (which may stop the pass by answering false); whether the bytes
// read are the text whose digest is expected.
template <class Take>
bool readMatches(int fd, const ContentDigest::Value& expected, Take&& take) {
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
    if (!piece) return false;
    ContentDigest digest;
    for (;;) {
        const ssize_t n = readPiece(fd, piece.get(), kPiece);
        if (n < 0) return false;
        if (n == 0) break;
        const size_t size = static_cast<size_t>(n);
        digest.add(piece.get(), size);
        // Longer than what was read: no need to read on.
        if (digest.value().bytes > expected.bytes || !take(piece.get(), size)) return false;
    }
    return digest.value() == expected;
}

}  // namespace

SourceCopy::~SourceCopy() {
    if (fd_ >= 0) ::close(fd_);
}

SourceCopy::Result SourceCopy::copyTo(int target) {
    if (fd_ < 0) return Result::Differs;
    bool writeFailed = false;
    const bool same = readMatches(fd_, expected_, [&](const char* data, size_t size) {
        writeFailed = !writeAll(target, data, size);
        return !writeFailed;
    });
    const int saved = errno;
    ::close(fd_);
    fd_ = -1;
    if (writeFailed) {
        errno = saved;
        return Result::WriteFailed;
    }
    return same ? Result::Copied : Result::Differs;
}

AsRead fileAsRead(const Document& document, const std::string& path, SourceCopy& copy) {
    const auto* src = dynamic_cast<const SvgSource*>(document.source.get());
    if (!src || !src->file || !documentAsRead(document, *src)) return AsRead::No;
    const SourceFile& was = *src->file;
    const int fd = ::open(was.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return AsRead::No;
    struct stat now {};
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || static_cast<uint64_t>(now.st_size) != was.digest.bytes) {
        ::close(fd);
        return AsRead::No;
    }
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && target.st_dev == now.st_dev && target.st_ino == now.st_ino) {
        // Saved over itself: nothing to write where it holds what was read.
        const bool same = readMatches(fd, was.digest, [](const char*, size_t) { return true; });
        ::close(fd);
        return same ? AsRead::SameFile : AsRead::No;
    }
    if (copy.fd_ >= 0) ::close(copy.fd_);
    copy.fd_ = fd;
    copy.expected_ = was.digest;
    return AsRead::Bytes;
}

}  // namespace host::svg
