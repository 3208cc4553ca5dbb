#pragma once

// The benchmarks' installation: desktop entries with icons of 20 kB under
// hicolor and 50 000 icon files nested like icon themes.

#include <QDir>
#include <QFile>
#include <QString>

namespace tavin::bench {

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// `entries` entries; all but 10 name an icon of 20 kB under hicolor, 10 name
// none that exists (so every scan walks all icon directories to their end).
inline void buildSyntheticTree(const QString &root, int entries)
{
    const QString apps = root + "/usr/share/applications";
    const QString used = root + "/usr/share/icons/hicolor/256x256/apps";
    QDir().mkpath(apps);
    QDir().mkpath(used);
    const QByteArray icon(20 * 1024, 'i');
    for (int i = 0; i < entries; ++i) {
        const QString name = QString("bench-app-%1").arg(i);
        writeFile(apps + "/" + name + ".desktop",
                  QString("[Desktop Entry]\nType=Application\nName=Bench App %1\nName[de]=Bench Anwendung %1\n"
                          "Comment=A synthetic application\nExec=/usr/bin/%2 --flag %U\nIcon=%2\nCategories=Utility;\n")
                      .arg(i)
                      .arg(name)
                      .toUtf8());
        if (i < entries - 10)
            writeFile(used + "/" + name + ".png", icon);
    }
    // 50 000 icon files: 25 themes x 10 sizes x 5 contexts x 40 icons.
    const char *sizes[] = {"16x16", "22x22", "24x24",   "32x32",   "48x48",
                           "64x64", "96x96", "128x128", "256x256", "scalable"};
    const char *contexts[] = {"actions", "apps", "devices", "mimetypes", "places"};
    for (int theme = 0; theme < 25; ++theme) {
        for (const char *size : sizes) {
            for (const char *context : contexts) {
                const QString dir =
                    QString("%1/usr/share/icons/theme-%2/%3/%4").arg(root).arg(theme).arg(size).arg(context);
                QDir().mkpath(dir);
                for (int n = 0; n < 40; ++n)
                    writeFile(QString("%1/icon-%2-%3.png").arg(dir).arg(context).arg(n), "x");
            }
        }
    }
}

} // namespace tavin::bench
