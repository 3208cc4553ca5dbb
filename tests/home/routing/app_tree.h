#pragma once

// A generated installation for the routing tests: desktop entries under a
// temporary system prefix, with PNG, JPEG and WebP icons, one icon that
// declares 20000 x 20000 pixels and one truncated PNG.

#include "connection/apps/app_discovery_roots.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

namespace tavin::test {

inline QByteArray encodedIcon(const char *format, QRgb color, int side = 48)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline quint32 pngCrc(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A paletted PNG that declares side x side pixels and carries almost no data.
inline QByteArray hugeDeclaredPng(quint32 side = 20000)
{
    auto chunk = [](const QByteArray &type, const QByteArray &payload) {
        QByteArray out(4, '\0');
        qToBigEndian(quint32(payload.size()), out.data());
        QByteArray body = type + payload;
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian(pngCrc(body), crc.data());
        return out + crc;
    };
    QByteArray ihdr(13, '\0');
    qToBigEndian(side, ihdr.data());
    qToBigEndian(side, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 3; // paletted
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", ihdr);
    png += chunk("PLTE", QByteArray("\x10\x20\x30", 3));
    png += chunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4));
    png += chunk("IEND", {});
    return png;
}

inline QByteArray truncatedPng() { return encodedIcon("PNG", 0xFF336699, 64).left(60); }

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// `count` applications app000 ... under `prefix`; every fifth has a PNG icon,
// every seventh a JPEG, every eleventh a WebP. Returns the discovery roots.
inline AppDiscoveryRoots writeAppTree(const QString &prefix, int count)
{
    const QString entries = prefix + QStringLiteral("/usr/share/applications/");
    const QString pixmaps = prefix + QStringLiteral("/usr/share/pixmaps/");
    const QByteArray png = encodedIcon("PNG", 0xFF22C55E);
    const QByteArray jpeg = encodedIcon("JPEG", 0xFF3B82F6);
    const QByteArray webp = encodedIcon("WEBP", 0xFFF59E0B);
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("app%1").arg(i, 3, 10, QLatin1Char('0'));
        QString icon;
        if (i % 5 == 0) {
            writeFile(pixmaps + id + QStringLiteral(".png"), png);
            icon = id;
        } else if (i % 7 == 0) {
            writeFile(pixmaps + id + QStringLiteral(".jpg"), jpeg);
            icon = id;
        } else if (i % 11 == 0) {
            writeFile(pixmaps + id + QStringLiteral(".webp"), webp);
            icon = id;
        }
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Application " + id.toUtf8()
            + "\nExec=/usr/bin/" + id.toUtf8() + " %U\n"
            + (icon.isEmpty() ? QByteArray() : "Icon=" + icon.toUtf8() + "\n");
        writeFile(entries + id + QStringLiteral(".desktop"), entry);
    }
    return AppDiscoveryRoots::standard(std::nullopt, prefix);
}

} // namespace tavin::test
