#pragma once

#include <QByteArray>

#include <functional>

namespace tavin {

// Lists a directory tree without following symbolic links: directories met
// inside are descended into only when they are real directories, regular
// files and links are reported, everything else (FIFOs, devices, sockets) is
// passed over.
class DirectoryWalker {
public:
    enum class Kind { regularFile, symbolicLink };
    // Return false to end the walk early.
    using Visit = std::function<bool(const QByteArray &directory, const char *name, Kind kind)>;

    // Deeper directories are not entered (a bound on open descriptors).
    static constexpr int kMaxDepth = 32;

    // False when listing failed somewhere: the walk ends at the failure, what
    // was reported before it stands. A missing root is not a failure.
    static bool walk(const QByteArray &root, const Visit &visit);

    // The canonical path of a linked file when it is a regular file inside
    // `canonicalTree` (itself canonical); empty otherwise.
    static QByteArray acceptedLinkTarget(const QByteArray &path, const QByteArray &canonicalTree);
    // The canonical form of a path, empty when it does not resolve.
    static QByteArray canonical(const QByteArray &path);
};

} // namespace tavin
