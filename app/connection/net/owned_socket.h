#pragma once

#include <unistd.h>

namespace tavin {

// A socket descriptor closed when its holder goes; -1 holds nothing (a failed
// ::socket()).
struct OwnedSocket {
    explicit OwnedSocket(int descriptor) : fd(descriptor) {}
    OwnedSocket(const OwnedSocket &) = delete;
    OwnedSocket &operator=(const OwnedSocket &) = delete;
    ~OwnedSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    const int fd;
};

} // namespace tavin
