// Qt Quick Test runner of the Tavin.Ui controls: the tst_*.qml files beside
// this file, with the static Tavin.Settings and Tavin.Ui modules imported.
#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)

class ControlsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(tavin_controls, ControlsTestSetup)

#include "controls_test_main.moc"
