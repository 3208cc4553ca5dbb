#pragma once

// Application icons as the home keeps them: the bytes by lower-case id, and
// the image provider that draws them. Icon files come from user-writable
// directories, so the provider reads the declared size first and refuses
// anything above 2048 x 2048 or anything it cannot decode; the caller then
// draws the category icon.
//
// URLs: image://appicon/<percent-encoded lower-case id>?v=<revision>&r=<corner radius>&s=<shown size>
// with the Image's sourceSize set to the shown size (the provider gets it
// times the device pixel ratio). The Image must not be asynchronous: the
// provider reads the cache, which lives on the event loop's thread.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QString>

class QQmlEngine;

namespace tavin {

class AppIconCache : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Non-empty bytes or none.
    QByteArray bytes(const QString &key) const { return m_bytes.value(key.toLower()); }
    bool has(const QString &key) const { return !bytes(key).isEmpty(); }
    // Empty bytes are not stored.
    void store(const QString &key, const QByteArray &bytes);
    // The provider URL for a cached icon; empty when none is cached.
    QString imageUrl(const QString &key, int shownSize, int cornerRadius) const;

signals:
    void stored(const QString &key);

private:
    QHash<QString, QByteArray> m_bytes;
    QHash<QString, int> m_revisions;
};

inline constexpr int kMaxIconSide = 2048;

// The icon scaled to cover a square of `side` pixels, cut to a rounded
// square of `radius` pixels; null when too large or undecodable.
QImage decodeAppIcon(const QByteArray &bytes, int side, qreal radius);

// Draws the icons of one cache (the window's, which the home's services carry).
class AppIconImageProvider : public QQuickImageProvider {
public:
    explicit AppIconImageProvider(AppIconCache *cache) : QQuickImageProvider(QQuickImageProvider::Image), m_cache(cache)
    {
    }
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QPointer<AppIconCache> m_cache;
};

// Adds the "appicon" provider over `cache` to the engine once.
void installAppIconProvider(QQmlEngine &engine, AppIconCache &cache);

} // namespace tavin
