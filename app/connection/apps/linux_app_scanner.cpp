/*
 * Turns desktop entry files into application records and attaches an icon path to each. scan()
 * works in two passes: the first walks the entry directories and parses each accepted file, the
 * second resolves the collected icon names through a single IconIndex. parseEntry() decides alone
 * whether an entry counts, from its text, listed path and the home directory. Icon bytes are not
 * touched until readIcon() is called with a scanned record.
 */
#include "connection/apps/linux_app_scanner.h"

#include "core/bounded_file_reader.h"
#include "connection/apps/desktop_entry_parser.h"
#include "connection/apps/directory_walker.h"
#include "connection/apps/exec_line.h"
#include "connection/apps/icon_index.h"

#include "connection/split_tunnel/split_tunnel_policy.h"

#include <QFile>
#include <QSet>

namespace tavin {

namespace {

// Goes by the name only; the content is not examined.
bool hasImageExtension(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"))
        || lower.endsWith(QLatin1String(".jpeg")) || lower.endsWith(QLatin1String(".webp"));
}

// parseEntry() fills at most one of iconName and scanned.iconPath, which is how scan() knows
// whether a lookup is still due.
struct ParsedEntry {
    LinuxAppScanner::ScannedApp scanned;
    QString iconName; // a theme icon name to look up, lower-cased
};

std::optional<ParsedEntry> parseEntry(const QByteArray &content, const QString &path,
                                      const std::optional<QString> &home)
{
    const QHash<QString, QString> keys = DesktopEntryParser::mainGroup(content);
    const auto type = keys.constFind(QStringLiteral("Type"));
    // An entry without a Type is let through; only a different type excludes it.
    if (type != keys.cend() && *type != QLatin1String("Application"))
        return std::nullopt;
    if (keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true")
        || keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    const QString exec = keys.value(QStringLiteral("Exec"));
    if (exec.isEmpty())
        return std::nullopt;
    const auto id = appIdFromExec(exec);
    // Besides commands that name no program, this drops ids that the split tunnel policy does not
    // accept for Linux.
    if (!id || !isValidAppIdentifier(AppBypassPlatform::linux, *id))
        return std::nullopt;

    ParsedEntry parsed;
    InstalledApp &app = parsed.scanned.app;
    app.id = *id;
    const QString name = keys.value(QStringLiteral("Name")).trimmed();
    app.name = name.isEmpty() ? *id : name;
    app.detail = *id;
    // The slash keeps "/home/ann" from claiming files under "/home/anna". Without a home every
    // application counts as a system one.
    app.systemApp = !home || !path.startsWith(*home + QLatin1Char('/'));

    const QString icon = keys.value(QStringLiteral("Icon")).trimmed();
    // An absolute path skips the index and is used as written, so its last component may be a
    // link. With another extension the entry stays but has no icon.
    if (icon.startsWith(QLatin1Char('/'))) {
        if (hasImageExtension(icon)) {
            parsed.scanned.iconPath = QFile::encodeName(icon);
            parsed.scanned.iconPathMayBeLink = true;
        }
    } else if (!icon.isEmpty()) {
        // Lower-cased to match the keys of IconIndex.
        parsed.iconName = icon.toLower();
    }
    return parsed;
}

} // namespace

QList<LinuxAppScanner::ScannedApp> LinuxAppScanner::scan() const
{
    QList<ParsedEntry> entries;
    for (const AppScanRoot &root : m_roots.entryDirectories) {
        // Resolved once per root. If it does not resolve, tree is empty and every link under this
        // root is refused, while regular files still count.
        const QByteArray tree = DirectoryWalker::canonical(QFile::encodeName(root.tree));
        DirectoryWalker::walk(QFile::encodeName(root.directory),
                              [&](const QByteArray &directory, const char *name, DirectoryWalker::Kind kind) {
                                  const QByteArray listed = directory + '/' + name;
                                  if (!listed.endsWith(".desktop"))
                                      return true;
                                  const QByteArray file = kind == DirectoryWalker::Kind::regularFile
                                      ? listed
                                      : DirectoryWalker::acceptedLinkTarget(listed, tree);
                                  if (file.isEmpty())
                                      return true;
                                  // The path is a listed regular file or an already resolved
                                  // target, so a link found here now was put there after the check
                                  // and is refused.
                                  const auto content = BoundedFileReader::read(file, 0, kMaxEntryBytes, false);
                                  if (!content)
                                      return true;
                                  // The listed path is passed, not the link's target, so where an
                                  // entry is listed decides whether it is a system application.
                                  if (auto parsed = parseEntry(*content, QFile::decodeName(listed), m_roots.home))
                                      entries.append(std::move(*parsed));
                                  // Unusable entries are skipped without ending the walk, since
                                  // scan() wants all the others.
                                  return true;
                              });
    }

    // Collecting all names first lets one walk over the icon directories serve every entry.
    QSet<QString> iconNames;
    for (const ParsedEntry &entry : entries) {
        if (!entry.iconName.isEmpty())
            iconNames.insert(entry.iconName);
    }
    const IconIndex icons = IconIndex::build(m_roots.iconDirectories, iconNames);

    QList<ScannedApp> apps;
    apps.reserve(entries.size());
    for (ParsedEntry &entry : entries) {
        // Without this test an absolute path set by parseEntry() would be overwritten with an
        // empty one.
        if (!entry.iconName.isEmpty())
            entry.scanned.iconPath = icons.pathFor(entry.iconName);
        apps.append(std::move(entry.scanned));
    }
    return apps;
}

std::optional<QByteArray> LinuxAppScanner::readIcon(const ScannedApp &app)
{
    if (app.iconPath.isEmpty())
        return std::nullopt;
    // The minimum of 1 makes an empty file count as no icon.
    return BoundedFileReader::read(app.iconPath, 1, kMaxIconBytes, app.iconPathMayBeLink);
}

} // namespace tavin
