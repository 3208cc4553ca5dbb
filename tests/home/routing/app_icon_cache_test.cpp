/*
 * Follows an app icon from encoded bytes to a rounded image, and from the cache through its URL to
 * the image provider. Decoding is tested directly with good, oversized and broken input, including
 * a bound on memory growth read from the process status. The cache test stores bytes, takes the
 * URL and hands its id part to the provider, as the QML engine would.
 */
#include "home/routing/app_icon_cache.h"

#include "home/routing/app_tree.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

// AddressSanitizer holds freed memory in its quarantine, so the resident size grows without a leak.
#if defined(__SANITIZE_ADDRESS__)
#define TAVIN_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The test is nested because a compiler without
// that feature check could not parse it in the outer condition.
#define TAVIN_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

#ifdef TAVIN_UNDER_ADDRESS_SANITIZER
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS: 5120 kB" loses its six-character label, is trimmed and split at
        // the space, which gives 5120. Without such a line the result is -1.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

TEST(AppIcons, DecodesTheThreeFormatsIntoARoundedSquare)
{
    for (const char *format : {"PNG", "JPEG", "WEBP"}) {
        const QImage image = decodeAppIcon(encodedIcon(format, 0xFF22C55E, 96), 36, 10);
        ASSERT_EQ(image.size(), QSize(36, 36)) << format;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << format << ": the corner is cut";
        const QColor centre = image.pixelColor(18, 18);
        // The tolerance of 8 leaves room for lossy JPEG and WebP colours.
        EXPECT_NEAR(centre.green(), 0xC5, 8) << format;
        EXPECT_EQ(centre.alpha(), 255) << format;
    }
}

TEST(AppIcons, OversizedOrBrokenIconsGiveNothingAndCostNoMemory)
{
    EXPECT_TRUE(decodeAppIcon(hugeDeclaredPng(), 72, 20).isNull());
    // Together with the 2048 icon accepted below, this pins the size limit to the pixel.
    EXPECT_TRUE(decodeAppIcon(hugeDeclaredPng(2049), 72, 20).isNull());
    EXPECT_TRUE(decodeAppIcon(truncatedPng(), 72, 20).isNull());
    EXPECT_TRUE(decodeAppIcon(QByteArray("not an image"), 72, 20).isNull());
    EXPECT_FALSE(decodeAppIcon(encodedIcon("PNG", 0xFF000000, 2048), 72, 20).isNull());

    // Placed after the decoding checks so that they still run under the sanitizer.
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the memory bound: AddressSanitizer's quarantine keeps what the decoder freed";
    const qint64 before = residentKiB();
    for (int i = 0; i < 40; ++i) {
        decodeAppIcon(hugeDeclaredPng(), 72, 20);
        decodeAppIcon(truncatedPng(), 72, 20);
    }
    // 16 MiB over 80 rejected decodes: a leak averaging about 205 KiB per call would fail.
    EXPECT_LT(residentKiB() - before, 16 * 1024);
}

TEST(AppIcons, TheProviderFindsCachedBytesByTheirEncodedId)
{
    AppIconCache cache;
    EXPECT_EQ(cache.imageUrl(QStringLiteral("Ghost/App?x#1"), 36, 10), "");
    cache.store(QStringLiteral("Ghost/App?x#1"), encodedIcon("PNG", 0xFFEF4444, 64));
    cache.store(QStringLiteral("empty"), QByteArray());
    EXPECT_FALSE(cache.has(QStringLiteral("empty")));

    // Other letter case finds the same entry. The slash, question mark and hash are
    // percent-encoded, or the id would break off where the URL's query or fragment begins.
    const QString url = cache.imageUrl(QStringLiteral("GHOST/app?X#1"), 36, 10);
    ASSERT_TRUE(url.startsWith("image://appicon/ghost%2Fapp%3Fx%231?v=1&r=10&s=36")) << url.toStdString();
    AppIconImageProvider provider(&cache);
    QSize size;
    const QImage image =
        provider.requestImage(url.mid(QStringLiteral("image://appicon/").size()), &size, QSize(72, 72));
    // The requested 72 pixels take precedence over s=36 in the URL.
    EXPECT_EQ(size, QSize(72, 72));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    // A newer icon for the same id gets a new URL, so the view asks again.
    cache.store(QStringLiteral("ghost/app?x#1"), encodedIcon("PNG", 0xFF22C55E, 64));
    EXPECT_NE(cache.imageUrl(QStringLiteral("ghost/app?x#1"), 36, 10), url);
}
