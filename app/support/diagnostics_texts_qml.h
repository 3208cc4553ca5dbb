#pragma once

// The QML face of the diagnostics texts: `import Tavin.Support` gives the
// singleton DiagnosticsTexts, whose values follow the application language.

#include "support/diagnostics_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class DiagnosticsTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The progress overlay.
    Q_PROPERTY(QString preparingReport READ preparingReport NOTIFY languageChanged)
    Q_PROPERTY(QString preparingReportBody READ preparingReportBody NOTIFY languageChanged)
    Q_PROPERTY(QString stageChecking READ stageChecking NOTIFY languageChanged)
    Q_PROPERTY(QString cancel READ cancel NOTIFY languageChanged)

public:
    explicit DiagnosticsTexts(QObject *parent = nullptr) : TextsFace(parent) {}

    QString preparingReport() const { return diagnostics_texts::preparingReport.in(l()); }
    QString preparingReportBody() const { return diagnostics_texts::preparingReportBody.in(l()); }
    QString stageChecking() const { return diagnostics_texts::stageChecking.in(l()); }
    QString cancel() const { return diagnostics_texts::cancel.in(l()); }
};

} // namespace tavin
