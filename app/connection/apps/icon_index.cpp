/*
 * Looks up files for a whole set of icon names in one pass over the roots. Each file name the
 * walker reports is reduced by keyOf() to a lower-cased key, so the wanted names must be
 * lower-cased too or they never match. Links are replaced by their resolved target before they are
 * stored.
 */
#include "connection/apps/icon_index.h"

#include "connection/apps/directory_walker.h"

#include <QFile>

#include <cstring>
#include <strings.h>

namespace tavin {

QString IconIndex::keyOf(const char *fileName)
{
    const char *dot = std::strrchr(fileName, '.');
    // The last dot counts, so "org.example.Viewer.png" gives "org.example.viewer"; a file called
    // just ".png" has no name to index.
    if (!dot || dot == fileName)
        return {};
    const char *extension = dot + 1;
    if (strcasecmp(extension, "png") != 0 && strcasecmp(extension, "jpg") != 0 && strcasecmp(extension, "jpeg") != 0
        && strcasecmp(extension, "webp") != 0)
        return {};
    return QString::fromUtf8(fileName, dot - fileName).toLower();
}

IconIndex IconIndex::build(const QList<AppScanRoot> &roots, const QSet<QString> &wantedNames)
{
    IconIndex index;
    // The visitor ends the walk only after a find, so an empty set would walk every root for
    // nothing.
    if (wantedNames.isEmpty())
        return index;
    for (const AppScanRoot &root : roots) {
        const QByteArray tree = DirectoryWalker::canonical(QFile::encodeName(root.tree));
        DirectoryWalker::walk(QFile::encodeName(root.directory),
                              [&](const QByteArray &directory, const char *name, DirectoryWalker::Kind kind) {
                                  const QString key = keyOf(name);
                                  if (key.isEmpty() || !wantedNames.contains(key) || index.m_paths.contains(key))
                                      return true;
                                  QByteArray path = directory + '/' + name;
                                  if (kind == DirectoryWalker::Kind::symbolicLink)
                                      path = DirectoryWalker::acceptedLinkTarget(path, tree);
                                  // A refused link leaves its name open, so a later file can still
                                  // supply the icon.
                                  if (!path.isEmpty())
                                      index.m_paths.insert(key, path);
                                  // Only wanted names are stored, so equal sizes mean that all
                                  // were found. Returning false ends this root's walk alone; the
                                  // check after it ends the loop over the roots.
                                  return index.m_paths.size() < wantedNames.size();
                              });
        if (index.m_paths.size() == wantedNames.size())
            break;
    }
    return index;
}

} // namespace tavin
