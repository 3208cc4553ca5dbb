// Application discovery over fixture trees in a temporary directory laid out
// like the system's and a user's directories.

#include "connection/apps/exec_line.h"
#include "connection/apps/installed_app_discovery.h"

#include "common/qt_printers.h"
#include "common/run_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavin;
using namespace tavin::test;

namespace {

// A fake file system root under a temporary directory. Paths given to its methods are relative to
// that root, and parent directories are made on demand. The directory goes away with the Tree, so
// a discovery made from it must do its reading while the Tree lives.
class Tree {
public:
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    QString home() const { return path("home/user"); }
    void file(const QString &relative, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        // The ASSERT macros return from the enclosing function, which must be void. A failure here
        // ends this helper only, and the test body goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Writes the group header first, so `keys` starts inside [Desktop Entry]; a case that needs a
    // file without the group calls file() directly.
    void entry(const QString &relative, const QByteArray &keys) { file(relative, "[Desktop Entry]\n" + keys); }
    void link(const QString &relative, const QString &target)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }
    void fifo(const QString &relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        // Opening a FIFO for reading blocks until a writer appears, and no test opens one for
        // writing. A scan that opened it like a plain file would hang.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(relative)).constData(), 0600), 0);
    }
    InstalledAppDiscovery discovery() const
    {
        // HOME is passed with a trailing slash on purpose of coverage: zed must still count as the
        // user's own application.
        return InstalledAppDiscovery(AppDiscoveryRoots::standard(home() + "/", dir.path()));
    }

    QTemporaryDir dir;
};

const QString kApps = QStringLiteral("usr/share/applications/");
const QString kUserApps = QStringLiteral("home/user/.local/share/applications/");
const QString kFlatpakApp = QStringLiteral("var/lib/flatpak/app/com.vendor.Player/current/active/export/share/");

// The pointer leads into `apps`, so pass a list that outlives it, not a temporary. The comparison
// is case-sensitive.
const InstalledApp *find(const QList<InstalledApp> &apps, const QString &id)
{
    for (const auto &app : apps) {
        if (app.id == id)
            return &app;
    }
    return nullptr;
}

// Keeps the list's order, so one comparison checks both which applications are present and how
// they are sorted.
QStringList idsOf(const QList<InstalledApp> &apps)
{
    QStringList ids;
    for (const auto &app : apps)
        ids << app.id;
    return ids;
}

} // namespace

TEST(ExecLine, IdsFromExecValues)
{
    // A leading env and its assignments are skipped, as are options and % field codes. For flatpak
    // the --command value wins over the application id, whose last dotted part is used otherwise:
    // com.vendor.Player gives player with --command=player and Player without. Known browsers map
    // to a fixed short id, and flatpak run with no application falls back to the program's own
    // name.
    const struct {
        const char *exec;
        const char *id; // nullptr: none
    } cases[] = {
        {"env LANG=C FOO=1 /usr/bin/foo --x %U", "foo"},
        {"/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=player com.vendor.Player", "player"},
        {"flatpak run --command player2 com.vendor.Player", "player2"},
        {"/usr/bin/flatpak run --branch=stable com.vendor.Player @@u %U @@", "Player"},
        {"snap run player", "player"},
        {"snap run --experimental vendor.player", "player"},
        {"/snap/bin/player %u", "player"},
        {"/opt/google/chrome/google-chrome-stable %U", "chrome"},
        {"Brave-Browser", "brave"},
        {"chromium-browser --incognito", "chromium"},
        {"microsoft-edge-dev", "msedge"},
        {"\"/opt/My App/run.sh\" --flag", "run.sh"},
        {"-x --y", nullptr},
        {"%U %f", nullptr},
        {"env A=1 B=2", nullptr},
        {"flatpak run", "flatpak"},
        {"  ", nullptr},
    };
    for (const auto &c : cases) {
        const auto id = appIdFromExec(c.exec);
        if (c.id)
            EXPECT_EQ(id, QString(c.id)) << c.exec;
        else
            EXPECT_FALSE(id) << c.exec << " gave " << id.value_or("").toStdString();
    }
    // Covers both quote styles, escaped spaces and quotes, and an unclosed quote that runs to the
    // end of the line. Repeated spaces and the empty "" add no argument, so six remain.
    EXPECT_EQ(splitExecLine(R"(a  "b c" 'd "e' f\ g "" h\"i "open rest)"),
              (QStringList{"a", "b c", "d \"e", "f g", "h\"i", "open rest"}));
}

TEST(InstalledAppDiscovery, EntriesOfTheFixtureTree)
{
    Tree tree;
    // Not a real image: icons are compared as raw bytes, so the content only has to differ from
    // the system icon's.
    const QByteArray png = "\x89PNG fake image";
    tree.entry(kApps + "alpha.desktop", "Name=Alpha\nExec=alpha %U\nIcon=alpha\n");
    tree.file("usr/share/icons/hicolor/48x48/apps/alpha.png", "system icon");
    tree.file("home/user/.local/share/icons/hicolor/48x48/apps/alpha.png", png);
    // Only the first exact Name= key of the main group counts: the spaced key and the later Name
    // are passed over, and Exec under [Other] does not replace beta.
    tree.entry(kApps + "sub/beta.desktop",
               "# comment\nName = ignored\nName=beta\nName=second\nExec=beta\n[Other]\nExec=other\n");
    tree.entry(kApps + "link.desktop", "Type=Link\nName=Link\nExec=link\n");
    tree.entry(kApps + "nodisplay.desktop", "NoDisplay=true\nExec=nodisplay\n");
    tree.entry(kApps + "hidden.desktop", "Hidden=true\nExec=hidden\n");
    // Only the lower-case spelling true hides an entry, so this one stays listed.
    tree.entry(kApps + "shown.desktop", "NoDisplay=True\nType=Application\nExec=shown\n");
    tree.entry(kApps + "badid.desktop", "Exec=\"bad id\"\n");
    tree.entry(kApps + "other.txt", "Exec=other\n");
    tree.file(kApps + "nogroup.desktop", "Exec=nogroup\n");
    // The ids dup and DUP differ only in case and count as one application; the system entry is
    // the one kept.
    tree.entry(kApps + "dup.desktop", "Name=Dup System\nExec=dup\n");
    tree.entry(kUserApps + "dup.desktop", "Name=Dup User\nExec=DUP\n");
    tree.entry(kUserApps + "zed.desktop", "Name=zed\nExec=zed\n");
    tree.entry("usr/local/share/applications/eclair.desktop", "Name=Éclair\nExec=eclair\n");
    tree.entry("usr/local/share/applications/zulu.desktop", "Name=Zulu\nExec=zulu\n");
    // Equal lower-cased names keep directory order.
    tree.entry(kApps + "same.desktop", "Name=same\nExec=sameb\n");
    // The ids run against the alphabet, sameb before samea, so sorting ties by id would fail the
    // expected order.
    tree.entry("usr/local/share/applications/same.desktop", "Name=Same\nExec=samea\n");

    // Icons: empty and over the bound give none, the bound itself is kept,
    // an absolute path is read as it is.
    tree.entry(kApps + "zero.desktop", "Exec=zero\nIcon=zero\n");
    tree.file("usr/share/pixmaps/zero.png", "");
    tree.entry(kApps + "big.desktop", "Exec=big\nIcon=big\n");
    // One byte over 1 MiB (1048576); full.webp below is exactly at the limit.
    tree.file("usr/share/pixmaps/big.png", QByteArray(1048577, 'b'));
    // Icon=Full must find full.webp, so the lookup ignores case.
    tree.entry(kApps + "full.desktop", "Exec=full\nIcon=Full\n");
    tree.file("usr/share/pixmaps/full.webp", QByteArray(1048576, 'f'));
    tree.entry(kApps + "abs.desktop", "Exec=abs\nIcon=" + tree.path("opt/abs/icon.PNG").toUtf8() + "\n");
    tree.file("opt/abs/icon.PNG", "absolute");
    // A theme or pixmap name is taken without its extension, so Icon=ext.png does not find ext.png
    // and the entry has no icon.
    tree.entry(kApps + "ext.desktop", "Exec=ext\nIcon=ext.png\n");
    tree.file("usr/share/pixmaps/ext.png", "named with extension");

    // A flatpak export: links into the installation.
    tree.entry(
        kFlatpakApp + "applications/com.vendor.Player.desktop",
        "Name=Player\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=player com.vendor.Player\n"
        "Icon=com.vendor.Player\n");
    tree.file(kFlatpakApp + "icons/hicolor/64x64/apps/com.vendor.Player.png", "flatpak icon");
    // The link leaves exports/ but stays inside var/lib/flatpak, and it is followed. The link to
    // elsewhere/ further down is not.
    tree.link("var/lib/flatpak/exports/share/applications/com.vendor.Player.desktop",
              tree.path(kFlatpakApp + "applications/com.vendor.Player.desktop"));
    tree.link("var/lib/flatpak/exports/share/icons/hicolor/64x64/apps/com.vendor.Player.png",
              tree.path(kFlatpakApp + "icons/hicolor/64x64/apps/com.vendor.Player.png"));

    // Skipped without hanging: links out of their tree, a directory loop,
    // FIFOs under entry and icon names, an entry over 1 MiB.
    tree.entry("elsewhere/outside.desktop", "Exec=outside\n");
    tree.link(kApps + "outside.desktop", tree.path("elsewhere/outside.desktop"));
    tree.link(kApps + "loop", tree.path(kApps));
    tree.fifo(kApps + "fifo.desktop");
    tree.fifo(kApps + "fifo-target");
    // The link's target lies inside the applications directory, so a check on where links lead is
    // not enough; the file type of the target has to be checked too.
    tree.link(kApps + "fifolink.desktop", tree.path(kApps + "fifo-target"));
    tree.entry(kApps + "fifoicon.desktop", "Exec=fifoicon\nIcon=" + tree.path("opt/fifo.png").toUtf8() + "\n");
    tree.fifo("opt/fifo.png");
    tree.entry(kApps + "themefifo.desktop", "Exec=themefifo\nIcon=themefifo\n");
    tree.fifo("usr/share/icons/hicolor/themefifo.png");
    // An icon link that leads out of its tree costs the entry its icon, not its place in the list.
    tree.entry(kApps + "outicon.desktop", "Exec=outicon\nIcon=outicon\n");
    tree.file("elsewhere/outicon.png", "outside icon");
    tree.link("usr/share/pixmaps/outicon.png", tree.path("elsewhere/outicon.png"));
    // With the group header, the Exec line and the comment mark, the file comes to 1048604 bytes,
    // 28 over 1 MiB.
    tree.entry(kApps + "huge.desktop", "Exec=huge\n#" + QByteArray(1048576, 'x') + "\n");

    const auto apps = runSync(tree.discovery().listInstalledApps(AppBypassPlatform::linux));
    EXPECT_EQ(idsOf(apps),
              (QStringList{"zed", "abs", "alpha", "beta", "big", "dup", "ext", "fifoicon", "full", "outicon", "player",
                           "sameb", "samea", "shown", "themefifo", "zero", "zulu", "eclair"}))
        << "user applications first, then by name; Éclair sorts by its code unit after Zulu";
    // The checks below dereference what find returns, so a missing alpha ends the test here.
    ASSERT_TRUE(find(apps, "alpha"));
    EXPECT_EQ(find(apps, "alpha")->icon, png) << "the home icon wins";
    EXPECT_EQ(find(apps, "alpha")->detail, QString("alpha"));
    EXPECT_EQ(find(apps, "beta")->name, "beta");
    EXPECT_EQ(find(apps, "dup")->name, "Dup System");
    EXPECT_TRUE(find(apps, "dup")->systemApp);
    EXPECT_FALSE(find(apps, "zed")->systemApp);
    EXPECT_EQ(find(apps, "shown")->name, "shown");
    EXPECT_FALSE(find(apps, "zero")->icon);
    EXPECT_FALSE(find(apps, "big")->icon);
    EXPECT_EQ(find(apps, "full")->icon->size(), 1048576);
    EXPECT_EQ(find(apps, "abs")->icon, QByteArray("absolute"));
    EXPECT_FALSE(find(apps, "ext")->icon);
    EXPECT_EQ(find(apps, "player")->icon, QByteArray("flatpak icon"));
    EXPECT_TRUE(find(apps, "player")->systemApp);
    EXPECT_FALSE(find(apps, "fifoicon")->icon);
    EXPECT_FALSE(find(apps, "themefifo")->icon);
    EXPECT_FALSE(find(apps, "outicon")->icon);
    EXPECT_FALSE(find(apps, "player")->path);
    EXPECT_FALSE(find(apps, "player")->iconUrl);

    auto discovery = tree.discovery();
    EXPECT_EQ(runSync(discovery.loadIcon(*find(apps, "abs"))), QByteArray("absolute"));
    EXPECT_FALSE(runSync(discovery.loadIcon(*find(apps, "zero"))));
    // The tree is full of entries, so an empty answer can only come from the platform argument.
    EXPECT_TRUE(runSync(discovery.listInstalledApps(AppBypassPlatform::windows)).isEmpty());
    EXPECT_TRUE(runSync(discovery.loadPage(AppBypassPlatform::ios)).items.isEmpty());

    // Without HOME every entry is a system application and home directories are not read.
    InstalledAppDiscovery homeless(AppDiscoveryRoots::standard(std::nullopt, tree.dir.path()));
    // zed exists only under the home directory and must vanish, while alpha has an icon in both
    // places and falls back to the system one.
    const auto noHome = runSync(homeless.listInstalledApps(AppBypassPlatform::linux));
    EXPECT_FALSE(find(noHome, "zed"));
    EXPECT_EQ(find(noHome, "alpha")->icon, QByteArray("system icon"));
}

TEST(InstalledAppDiscovery, PagesAndQueries)
{
    Tree tree;
    // Numbers are padded to three digits so that sorting by name gives numeric order: position i
    // holds tool i.
    for (int i = 0; i < 150; ++i)
        tree.entry(kApps + QString("app%1.desktop").arg(i, 3, 10, QChar('0')),
                   QString("Name=App %1\nExec=tool%1\nIcon=tool%1\n").arg(i, 3, 10, QChar('0')).toUtf8());
    tree.file("usr/share/pixmaps/tool000.png", "icon 0");
    tree.file("usr/share/pixmaps/tool120.png", "icon 120");
    tree.entry(kApps + "mail.desktop", "Name=Post Office\nExec=MailBox\n");
    const auto discovery = tree.discovery();

    // Page 0 is raised to 1. The total is the 150 tools plus the mail entry.
    const auto first = runSync(discovery.loadPage(AppBypassPlatform::linux, 0));
    EXPECT_EQ(first.page, 1);
    EXPECT_EQ(first.pageSize, 100);
    EXPECT_EQ(first.total, 151);
    ASSERT_EQ(first.items.size(), 100);
    EXPECT_EQ(first.items[0].id, "tool000");
    EXPECT_EQ(first.items[0].icon, QByteArray("icon 0"));

    const auto second = runSync(discovery.loadPage(AppBypassPlatform::linux, 2));
    ASSERT_EQ(second.items.size(), 51);
    // Page 2 starts at position 100, so its item 20 is tool120. Post Office sorts after every App
    // name and comes last.
    EXPECT_EQ(second.items[20].icon, QByteArray("icon 120"));
    EXPECT_EQ(second.items.last().id, "MailBox");

    // A page past the end is not pulled back to the last one: it keeps its number and the full
    // total, with no items.
    const auto beyond = runSync(discovery.loadPage(AppBypassPlatform::linux, 3));
    EXPECT_TRUE(beyond.items.isEmpty());
    EXPECT_EQ(beyond.total, 151);
    EXPECT_EQ(beyond.page, 3);

    // Queries are trimmed and ignore case. The first matches the name Post Office, the other two
    // the id MailBox, whole and in part.
    for (const char *query : {"  pOST offICE ", "mailbox", " MAIL"}) {
        const auto found = runSync(discovery.loadPage(AppBypassPlatform::linux, 1, query));
        EXPECT_EQ(idsOf(found.items), QStringList{"MailBox"}) << query;
        EXPECT_EQ(found.total, 1);
    }
    // Matches App 100 to App 149. The space in the query keeps out names such as App 010, where a
    // 0 follows it.
    EXPECT_EQ(runSync(discovery.loadPage(AppBypassPlatform::linux, 1, "app 1")).total, 50);
}
