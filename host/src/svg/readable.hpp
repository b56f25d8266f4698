// Whether a file the writer has just made reads again within the reader's
// limits: checked before the file replaces anything, so that the host never
// saves what it would then refuse to open.
#pragma once

#include <host/svg/svg.hpp>

#include <string>

namespace host::inline svg {

// fd: the new file, complete (read through a mapping, not moved); path: its
// name, for a read back where the document's own counts cannot decide.
// False with one line naming the limit and the count.
bool readsAgain(const Document& document, int fd, const std::string& path, const SvgReadLimits& limits,
                std::string& error);

}  // namespace host::svg
