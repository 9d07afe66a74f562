/*
 * Opens a file, checks through its descriptor that it is a regular one, then reads it in blocking
 * mode; failures to open and to read share one message.
 */
#include "platform/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/Failure.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

Failure CannotOpen(const std::string& fileName, int error) {
    return Failure("ﾌｧｲﾙ " + fileName + " を開けません\n" + SystemErrorText(error));
}

}  // namespace

InputFile::InputFile(std::string_view fileName) : fileName_(fileName) {
    // Without waiting: opening a FIFO for reading would wait for a writer.
    fd_.reset(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd_.valid()) {
        throw CannotOpen(fileName_, errno);
    }
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) {
        throw CannotOpen(fileName_, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        // fstat succeeded, so errno holds no reason here; a folder is reported as EISDIR, a FIFO
        // as EINVAL.
        throw CannotOpen(fileName_, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    ::fcntl(fd_.get(), F_SETFL, O_RDONLY);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal that interrupts the call before any byte arrives is no failure: the read is
        // repeated.
        if (errno != EINTR) {
            throw CannotOpen(fileName_, errno);
        }
    }
}

}  // namespace qelm
