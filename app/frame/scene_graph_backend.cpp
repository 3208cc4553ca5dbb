/*
 * Picks how Qt Quick draws, taking the first answer it finds: a choice in the environment, then a
 * look at driver variables and device files, then the renderer name of a real OpenGL context. Both
 * software outcomes go through useSoftware, which sets the graphics API; that has to happen before
 * the first window starts its scene graph. The other outcomes only log and leave Qt's setting as
 * it is.
 */
#include "frame/scene_graph_backend.h"

#include "core/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tavin {

bool isSoftwareRasteriser(const QString &glRenderer)
{
    // Matched anywhere in the name and in any case, so "Mesa LLVMpipe" counts; an empty name does
    // not.
    const QString r = glRenderer.toLower();
    return r.contains(QLatin1String("llvmpipe")) || r.contains(QLatin1String("softpipe"))
        || r.contains(QLatin1String("swrast"));
}

namespace {

// Without a render node (or the NVIDIA device) no hardware driver can run:
// Mesa falls back to a software rasteriser. Cheaper than loading OpenGL to ask.
bool noGpuDevice()
{
    const QString gallium = qEnvironmentVariable("GALLIUM_DRIVER");
    if (isSoftwareRasteriser(gallium))
        return true;
    const QString always = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE");
    // Unset, "0" and "FALSE" go on to the device check; "1" ends it here.
    if (!always.isEmpty() && always != QLatin1String("0")
        && always.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return true;
    // Device nodes are listed only with QDir::System. One readable node is enough to go on to the
    // OpenGL probe.
    const QStringList nodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    for (const QString &node : nodes) {
        if (QFileInfo(QStringLiteral("/dev/dri/") + node).isReadable())
            return false;
    }
    return !QFileInfo::exists(QStringLiteral("/dev/nvidia0"));
}

void useSoftware(const QString &why)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    logLine(QStringLiteral("🖥️ Scene graph: software (%1)").arg(why));
}

} // namespace

QString chooseSceneGraphBackend()
{
    if (!qEnvironmentVariable("QT_QUICK_BACKEND").isEmpty() || !qEnvironmentVariable("QSG_RHI_BACKEND").isEmpty()) {
        logLine(QStringLiteral("🖥️ Scene graph backend chosen by the environment"));
        return QStringLiteral("user");
    }
    if (noGpuDevice()) {
        useSoftware(QStringLiteral("no GPU device"));
        return QStringLiteral("software");
    }
    QString renderer;
    {
        // This scope destroys the context and then its surface before the backend is set.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (context.create() && context.makeCurrent(&surface)) {
            renderer =
                QString::fromLatin1(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
            context.doneCurrent();
        }
    }
    if (renderer.isEmpty() || isSoftwareRasteriser(renderer)) {
        useSoftware(QStringLiteral("OpenGL renderer: %1").arg(renderer.isEmpty() ? QStringLiteral("none") : renderer));
        return QStringLiteral("software");
    }
    logLine(QStringLiteral("🖥️ Scene graph: OpenGL (%1)").arg(renderer));
    return QStringLiteral("opengl");
}

} // namespace tavin
