#pragma once

// The base of an area's QML texts singleton: languageChanged follows the
// application language, so a property that names it as NOTIFY updates every
// binding that reads it.

#include "settings/app_localizations.h"

#include <QObject>

namespace tavin {

class TextsFace : public QObject {
    Q_OBJECT

public:
    explicit TextsFace(QObject *parent = nullptr);

signals:
    void languageChanged();

protected:
    static const AppLocalizations &l() { return currentAppLocalizations(); }
};

} // namespace tavin
