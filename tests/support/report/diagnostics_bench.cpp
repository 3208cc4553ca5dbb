// Benchmark (not a test), run by scripts/bench-diagnostics:
//  1. redaction plus the upload re-scan of 100 kB texts (plain prose, secrets
//     at start, middle and end, and the two hostile inputs): milliseconds per input;
//  2. the progress overlay shown for `seconds` on the software scene graph:
//     the process's CPU time as a share of one core.
// Prints "redact_<name>_ms=<m>" lines and "overlay_cpu_percent=<p>".
#include "common/bench_window.h"
#include "common/cpu_share.h"

#include "support/report/debug_report_redactor.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

using namespace tavin;

namespace {

void benchRedaction()
{
    const QString prose = QStringLiteral("The connection dropped, then came back; ").repeated(2500).left(100000);
    const QString secrets =
        "token=abc123 " + prose.left(49000) + " mail@example.org " + prose.left(49000) + " 10.1.2.3";
    const std::pair<const char *, QString> inputs[] = {
        {"prose", prose},
        {"secrets", secrets},
        {"hostile_url", QStringLiteral("https://") + QString(100000, QLatin1Char('a')) + QStringLiteral(" ?x")},
        {"hostile_dotted", QStringLiteral("a-").repeated(50000) + QStringLiteral(" x.y")},
    };
    for (const auto &[name, text] : inputs) {
        const Json report = Json{{"schema", "tavin-debug-report/v1"}, {"note", text.toStdString()}};
        QElapsedTimer timer;
        timer.start();
        const int rounds = 5;
        for (int i = 0; i < rounds; ++i)
            DebugReportRedactor::buildUploadRequest(report);
        std::printf("redact_%s_ms=%.1f\n", name, double(timer.nsecsElapsed()) / 1e6 / rounds);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchRedaction();

    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;
    QQuickView view;
    if (!test::loadBenchWindow(view, QStringLiteral(TAVIN_SUPPORT_TEST_QML "/DiagnosticsWindow.qml")))
        return 1;
    view.rootObject()->setProperty("progress", argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 0.0);
    view.show();
    QTimer::singleShot(2000, &app, [&] {
        const double start = test::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, [&, start, wall] {
            const double used = test::processCpuSeconds() - start;
            std::printf("overlay_cpu_percent=%.2f\n", 100.0 * used / (double(wall.elapsed()) / 1000.0));
            app.quit();
        });
    });
    return app.exec();
}
