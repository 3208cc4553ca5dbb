#pragma once

// The window a benchmark program measures: a QQuickView in the application's
// style that finds the Tavin modules (and the test root, where the program is
// built with it), loaded from a test QML file. Benchmarks are plain programs:
// nothing here needs GTest or Qt Test.

#include "ui/quick_ui_host.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

namespace tavin::test {

enum class BenchRootSize { followsRoot, followsView };

// False when `qmlFile` did not load; view.errors() says why.
inline bool loadBenchWindow(QQuickView &view, const QString &qmlFile, BenchRootSize size = BenchRootSize::followsRoot)
{
    // Before the first control loads.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (size == BenchRootSize::followsView)
        view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
#ifdef TAVIN_TEST_SUPPORT_QML
    view.engine()->addImportPath(QStringLiteral(TAVIN_TEST_SUPPORT_QML));
#endif
    view.setSource(QUrl::fromLocalFile(qmlFile));
    return view.status() == QQuickView::Ready;
}

// The UI host the loaded root holds as `host`; null without one.
inline QuickUiHost *benchHost(const QQuickView &view)
{
    return view.rootObject() ? qobject_cast<QuickUiHost *>(view.rootObject()->property("host").value<QObject *>())
                             : nullptr;
}

} // namespace tavin::test
