/*
 * Keeps encoded icon bytes and turns them into rounded square images on demand. A stored icon gets
 * a URL carrying its key, revision, radius and shown size; when QML loads that URL, the provider
 * parses it, fetches the bytes and decodes them at the requested size. Keys are lower-cased on
 * every access, so lookups ignore case.
 */
#include "home/routing/app_icon_cache.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QUrl>
#include <QUrlQuery>

namespace tavin {

void AppIconCache::store(const QString &key, const QByteArray &data)
{
    if (data.isEmpty())
        return;
    const QString lower = key.toLower();
    m_bytes.insert(lower, data);
    // The revision is part of the URL, so storing new bytes changes the URL and QML loads the icon
    // again instead of reusing its cached picture.
    ++m_revisions[lower];
    emit stored(lower);
}

QString AppIconCache::imageUrl(const QString &key, int shownSize, int cornerRadius) const
{
    const QString lower = key.toLower();
    if (!m_bytes.contains(lower))
        return {};
    // Every byte outside the unreserved set is encoded: a saved id may hold "/", "?" or "#".
    return QStringLiteral("image://appicon/") + QString::fromLatin1(QUrl::toPercentEncoding(lower))
        + QStringLiteral("?v=") + QString::number(m_revisions.value(lower)) + QStringLiteral("&r=")
        + QString::number(cornerRadius) + QStringLiteral("&s=") + QString::number(shownSize);
}

QImage decodeAppIcon(const QByteArray &bytes, int side, qreal radius)
{
    if (bytes.isEmpty() || side <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    // The size is checked before any pixels are decoded. An image whose format reports no size is
    // refused as well.
    if (!declared.isValid() || declared.width() > kMaxIconSide || declared.height() > kMaxIconSide)
        return {};
    // Expanding makes the shorter side fit: 200 x 100 for a side of 64 becomes 128 x 64.
    reader.setScaledSize(declared.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return {};

    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels; the corners outside the clip keep this
    // transparency.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    // Centres the picture so that the excess is cut evenly: a width of 128 in a side of 64 starts
    // at -32.
    const QRectF target((side - decoded.width()) / 2.0, (side - decoded.height()) / 2.0, decoded.width(),
                        decoded.height());
    painter.drawImage(target, decoded);
    painter.end();
    return out;
}

QImage AppIconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The first plain "?" starts the query, as one inside the key is encoded as %3F.
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString key = QUrl::fromPercentEncoding(id.left(mark < 0 ? id.size() : mark).toLatin1());
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    int side = std::max(requestedSize.width(), requestedSize.height());
    // No positive size was requested, as when the Image sets no sourceSize.
    if (side <= 0)
        side = 96;
    side = std::min(side, 512);
    const int shownRadius = query.queryItemValue(QStringLiteral("r")).toInt();
    // The radius is in logical pixels of the shown size; the request is in device pixels.
    const QString shownSide = query.queryItemValue(QStringLiteral("s"));
    qreal radius = shownRadius;
    // A radius of 8 at a shown size of 32 becomes 16 when 64 pixels are requested. Without a
    // positive shown size the radius is used as it is.
    if (const int logical = shownSide.toInt(); logical > 0)
        radius = shownRadius * qreal(side) / logical;
    // The engine may outlive the cache; the image is then null, as for an unknown key.
    const QImage image = m_cache ? decodeAppIcon(m_cache->bytes(key), side, radius) : QImage();
    if (size)
        *size = image.size();
    return image;
}

void installAppIconProvider(QQmlEngine &engine, AppIconCache &cache)
{
    // The engine owns the provider. A later call with another cache leaves the first provider in
    // place.
    if (!engine.imageProvider(QStringLiteral("appicon")))
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconImageProvider(&cache));
}

} // namespace tavin
