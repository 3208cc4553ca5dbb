/*
 * Walks a tree depth first through directory descriptors and hands files and links to a visitor.
 * walk() opens the root, then walkDirectory() recurses, opening each child relative to its
 * parent's descriptor. One stop flag is shared by all levels, apart from the return value, so an
 * early end is not taken for a failure. canonical() and acceptedLinkTarget() let a visitor decide
 * whether a reported link counts.
 */
#include "connection/apps/directory_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tavin {

namespace {

// Returns false on a listing failure; `stopped` is set when the visitor ended the walk.
bool walkDirectory(int fd, const QByteArray &path, const DirectoryWalker::Visit &visit, int depth, bool &stopped)
{
    // On success the stream owns fd and closedir releases it; on failure fd must still be closed
    // here.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (!stopped) {
        // readdir returns null both at the end and on an error; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        // Some file systems leave the type out of the listing. An entry that can no longer be
        // examined is skipped, not counted as a failure.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR
                : S_ISREG(st.st_mode)  ? DT_REG
                : S_ISLNK(st.st_mode)  ? DT_LNK
                                       : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            // The root is depth 0, so directories at depth 32 are still listed and at most 33 are
            // open at once.
            if (depth >= DirectoryWalker::kMaxDepth)
                continue;
            // O_NOFOLLOW refuses a directory that was replaced by a link after it was listed.
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !walkDirectory(child, path + '/' + name, visit, depth + 1, stopped)) {
                ok = false;
                break;
            }
        } else if (type == DT_REG || type == DT_LNK) {
            const auto kind = type == DT_REG ? DirectoryWalker::Kind::regularFile : DirectoryWalker::Kind::symbolicLink;
            if (!visit(path, name, kind))
                stopped = true;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool DirectoryWalker::walk(const QByteArray &root, const Visit &visit)
{
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // ENOTDIR counts as a missing root too; anything else, such as denied access, is a failure.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    bool stopped = false;
    return walkDirectory(fd, root, visit, 0, stopped);
}

QByteArray DirectoryWalker::canonical(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

QByteArray DirectoryWalker::acceptedLinkTarget(const QByteArray &path, const QByteArray &canonicalTree)
{
    if (canonicalTree.isEmpty())
        return {};
    const QByteArray target = canonical(path);
    // The added slash keeps "/opt/app" from accepting "/opt/apple/x". An unresolved path is empty
    // and fails here as well.
    if (!target.startsWith(canonicalTree + '/'))
        return {};
    struct stat st {};
    if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return target;
}

} // namespace tavin
