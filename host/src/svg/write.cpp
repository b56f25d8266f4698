// Writes a document as SVG (format in host/svg/svg.hpp). The output is streamed
// into one string; the file is replaced atomically.
//
// A document made in the host is written whole in the host's own form. A
// document read from a file is written back over that file's tree: what
// nobody changed comes back as it was read (elements, their attributes,
// comments and white space), art the modules changed keeps its element, id
// and every attribute the host does not own while the aspects that changed
// (geometry and style, selection, lock and visibility, name, dictionary) are
// written anew, and new art is written in the host's form with fresh ids.
//
// The writer's rooms are listed in writer.hpp. This one holds the file
// itself: the text streamed into it, the atomic replace, links followed to
// the file they name, and the copy of a file that nobody changed.
#include <host/svg/svg.hpp>
#include <host/runtime/temporary_files.hpp>
#include <host/runtime/stream_target.hpp>

#include "readable.hpp"
#include "writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace host::inline svg {
namespace writing {

namespace {

// The page height as the reader sees it: the decimal written in the viewBox
// (flipping against a short decimal keeps the y values short too).
double flipBase(float height) {
    std::string text;
    appendFloat(text, height);
    double value = 0;
    const char* p = text.data();
    svg::scanNumber(p, p + text.size(), value);
    return value;
}

}  // namespace

Writer::Writer(const Document& doc) : doc_(doc), src_(dynamic_cast<const SvgSource*>(doc.source.get())) {
    if (src_ && !src_->xml.document_element()) src_ = nullptr;
    if (src_) {
        prefix_ = src_->prefix;
        rebound_ = src_->namespaces.rebound(string_view(prefix_).substr(0, prefix_.empty() ? 0 : prefix_.size() - 1));
        rootScope_ = scopeOf(src_->xml.document_element(), SvgScope{}, {});
        rootScope_.rootPrefix = true;  // the root is SVG by its own name
        carto_ = src_->namespaces.writePrefix(Namespace::Carto) + ':';
        inkscape_ = src_->namespaces.writePrefix(Namespace::Inkscape) + ':';
        sodipodi_ = src_->namespaces.writePrefix(Namespace::Sodipodi) + ':';
        for (const Matrix& m : src_->frames) frames_.emplace_back(m);
    } else {
        frames_.push_back(Frame::flipped(flipBase(doc.pageSize.y)));
    }
}

// What is written before an item is final (only the root's start tag and
// an element's own start tag are patched later).
void Writer::stream() {
    constexpr size_t kChunk = size_t{1} << 20;
    if (sinkFd_ < 0 || out_.size() < kChunk) return;
    for (size_t done = 0; done < out_.size();) {
        const ssize_t n = ::write(sinkFd_, out_.data() + done, out_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            streamError_ = errno;
            sinkFd_ = -1;  // the rest stays in memory; the caller gives the file up
            return;
        }
        done += static_cast<size_t>(n);
    }
    flushed_ += out_.size();
    out_.clear();
    streamed_ = true;
}

std::string Writer::write() {
    reserveIds();
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Room enough not to regrow: the pages that are not written are never
    // touched and cost nothing.
    if (sinkFd_ >= 0) {
        out_.reserve(size_t{2} << 20);
        if (src_) writeSourced();
        else writeWhole();
    } else if (src_) {
        reserveLarge(out_, src_->text.size() + src_->text.size() / 4 + 4096);
        writeSourced();
    } else {
        // Path data takes some 20 to 60 bytes a point.
        size_t points = 0, arts = 0;
        doc_.walkWithContent([&](Art* a) {
            points += a->segments.size();
            ++arts;
        });
        reserveLarge(out_, 4096 + points * 80 + arts * 512);
        writeWhole();
    }
    return std::move(out_);
}

}  // namespace writing
namespace {

using writing::Writer;

// The mode a new file gets: 0666 less the process's umask (read without changing it).
mode_t newFileMode() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned m;
            if (std::sscanf(line, "Umask: %o", &m) == 1) {
                mask = static_cast<mode_t>(m);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

bool preadAll(int fd, char* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n, size -= static_cast<size_t>(n), at += n;
    }
    return true;
}

bool pwriteAll(int fd, const char* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n, size -= static_cast<size_t>(n), at += n;
    }
    return true;
}

// Puts text into the file at an offset, moving what follows along (from
// the end, a piece at a time): what writing the file again with the text
// in place would give, without holding it whole.
bool insertIntoFile(int fd, size_t at, const std::string& text) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    const size_t size = static_cast<size_t>(st.st_size);
    if (at > size) {
        errno = EINVAL;
        return false;
    }
    std::vector<char> piece(std::min<size_t>(size - at + 1, size_t{1} << 20));
    for (size_t end = size; end > at;) {
        const size_t n = std::min(piece.size(), end - at);
        const size_t start = end - n;
        if (!preadAll(fd, piece.data(), n, static_cast<off_t>(start)) ||
            !pwriteAll(fd, piece.data(), n, static_cast<off_t>(start + text.size())))
            return false;
        end = start;
    }
    return pwriteAll(fd, text.data(), text.size(), static_cast<off_t>(at));
}

}  // namespace

std::string writeSvgString(const Document& document) {
    const std::unique_ptr<Document> shown = documentAsShown(document);
    return Writer(shown ? *shown : document).write();
}

bool writeSvgFile(const Document& document, const std::string& requested, std::string& error,
                  const SvgReadLimits& limits) {
    // Through a symbolic link, the file it names is written, beside itself;
    // the link stays.
    std::string path;
    if (!saveTargetOf(requested, path, error)) return false;
    // Messages call standard output so, not by its name in /proc.
    const std::string named = targetName(path);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        error = named + ": not a file name";
        return false;
    }
    // A document nobody changed is its file as it was: nothing is written
    // over that file, and elsewhere its bytes go.
    const std::unique_ptr<Document> shown = documentAsShown(document);
    const Document& written = shown ? *shown : document;
    std::string data, late;
    SourceCopy source;
    AsRead asRead = fileAsRead(written, path, source);
    if (asRead == AsRead::SameFile) return true;
    // A device or FIFO is written to as it is, from a file in the temporary folder.
    const bool stream = isStreamTarget(path);
    std::string tmp = stream ? streamTemporaryPattern(path)
                             : (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        error = named + ": cannot create a file in " + (stream ? tmp.substr(0, tmp.rfind('/')) : dir) + ": " +
                std::strerror(errno);
        return false;
    }
    const PendingTemporaryFile pending(tmp);
    auto abandon = [&](const std::string& what) {
        int saved = errno;
        close(fd);
        unlink(tmp.c_str());
        error = named + ": " + what + ": " + std::strerror(saved);
        return false;
    };
    if (asRead == AsRead::Bytes) {
        switch (source.copyTo(fd)) {
            case SourceCopy::Result::Copied: break;
            case SourceCopy::Result::WriteFailed: return abandon("cannot write");
            case SourceCopy::Result::Differs:
                // Changed on disk since it was read: the document is written as usual.
                if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return abandon("cannot write");
                asRead = AsRead::No;
                break;
        }
    }
    size_t lateAt = 0;
    if (asRead == AsRead::No) try {
        Writer writer(written);
        writer.streamTo(fd);
        data = writer.write();
        if (writer.streamError()) {
            errno = writer.streamError();
            return abandon("cannot write");
        }
        late = writer.lateDeclarations();
        lateAt = writer.lateDeclarationsAt();
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return abandon("cannot write");
    }
    for (size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (!late.empty() && !insertIntoFile(fd, lateAt, late)) return abandon("cannot write");
    // Nothing is saved that the host would refuse to open (the file as read opened).
    std::string unreadable;
    if (asRead == AsRead::No && !readsAgain(written, fd, tmp, limits, unreadable)) {
        close(fd);
        unlink(tmp.c_str());
        error = named + ": " + unreadable;
        return false;
    }
    if (stream) {
        // The checked file's bytes go to the device or FIFO.
        bool copied = close(fd) == 0;
        if (!copied) error = named + ": cannot write: " + std::strerror(errno);
        else copied = copyToStreamTarget(tmp, path, error);
        unlink(tmp.c_str());
        return copied;
    }
    struct stat st {};
    mode_t mode = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();
    if (fchmod(fd, mode) != 0) return abandon("cannot set permissions");
    if (fsync(fd) != 0) return abandon("cannot write");
    if (close(fd) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        error = named + ": cannot write: " + std::strerror(saved);
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        error = named + ": cannot replace the file: " + std::strerror(saved);
        return false;
    }
    return true;
}

}  // namespace host::svg
