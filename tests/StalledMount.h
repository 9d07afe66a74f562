#pragma once

// A file system that never answers, mounted on a folder: a FUSE mount whose server never reads
// its requests, so that anything that enters it waits until the mount is given up.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qelm::testing {

class StalledMount {
  public:
    /// Mounts the stalled file system on the folder `point`; see mounted().
    explicit StalledMount(std::string point) : point_(std::move(point)) {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::string("no /dev/fuse: ") + std::strerror(errno);
            return;
        }
        const std::string options =
            "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("qelm-stalled", point_.c_str(), "fuse.qelm-stalled", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            why_ = std::string("no FUSE mounts here: ") + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        mounted_ = true;
    }

    ~StalledMount() {
        giveUp();
        if (mounted_) {
            ::umount2(point_.c_str(), MNT_DETACH);
        }
    }

    StalledMount(const StalledMount&) = delete;
    StalledMount& operator=(const StalledMount&) = delete;

    /// Whether the file system is mounted; if not, why().
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    /// Ends the connection: whatever waits on the file system fails at once.
    void giveUp() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    std::string point_;
    int fd_ = -1;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace qelm::testing
