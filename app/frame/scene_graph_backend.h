#pragma once

// The scene graph backend of the window. On an OpenGL that is a software
// rasteriser (llvmpipe, softpipe, swrast) Qt Quick's software scene graph
// draws the same screens for a fraction of the CPU and memory; a backend the
// user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone.

#include <QString>

namespace tavin {

bool isSoftwareRasteriser(const QString &glRenderer);

// Runs after the Qt application exists and before any window: probes
// GL_RENDERER with a throw-away context. Returns "software", "opengl" or
// "user" (a backend chosen through the environment), and logs the choice.
QString chooseSceneGraphBackend();

} // namespace tavin
