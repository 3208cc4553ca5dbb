#pragma once

// The bug report sheet's state, made by its opener (the settings screen) with
// the kept draft and the two callbacks, and handed to BugReportForm.qml as
// `form`. The form's fields report every change of their text or selection;
// the state forwards them as the draft until the sheet closes. A field clears
// its selection when it loses focus, which it does as the sheet goes away, so
// the opener calls detach() before it closes the sheet: a late report would
// otherwise write the sent text back into the draft it has just reset.

#include "core/app_exception.h"
#include "settings/texts.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <variant>

namespace tavin {

struct BugReportDraft {
    QString title;
    QString description;
    QString category;

    friend bool operator==(const BugReportDraft &, const BugReportDraft &) = default;
};

// A failed submission as the form shows it: a row of the bug report texts
// (in the language of the moment) or a fixed text (a service's or the
// backend's message, shown untranslated).
class BugReportFormFailure : public AppException {
public:
    explicit BugReportFormFailure(const Tr2 &row) : AppException(QString::fromUtf8(row.en)), m_text(&row) {}
    explicit BugReportFormFailure(QString fixed) : AppException(fixed), m_text(std::move(fixed)) {}

    using Text = std::variant<std::monostate, QString, const Tr2 *>;
    const Text &text() const { return m_text; }

private:
    Text m_text;
};

struct BugReportFormOptions {
    BugReportDraft initial;
    // Every change of a field or of the category, with the texts untrimmed.
    std::function<void(BugReportDraft)> onDraftChanged;
    // Completes when the report was filed; fails with BugReportFormFailure.
    std::function<QCoro::Task<>(BugReportDraft)> onSubmit;
};

class BugReportFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")
    Q_PROPERTY(QString initialTitle READ initialTitle CONSTANT)
    Q_PROPERTY(QString initialDescription READ initialDescription CONSTANT)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    // [{code, name}] in list order, names in the current language.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY textsChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY textsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // "" while there is none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit BugReportFormState(BugReportFormOptions options, QObject *parent = nullptr);

    QString initialTitle() const { return m_options.initial.title; }
    QString initialDescription() const { return m_options.initial.description; }
    QString category() const { return m_category; }
    QVariantList categories() const;
    QString categoryLabel() const;
    bool sending() const { return m_sending; }
    QString errorText() const;
    bool shown() const { return m_shown; }
    // The fields' texts as last reported.
    QString titleText() const { return m_title; }
    QString descriptionText() const { return m_description; }

    // A field's text or selection changed: both fields' texts now.
    Q_INVOKABLE void inputChanged(const QString &title, const QString &description);
    // A category entry was chosen ("" gives "connection").
    Q_INVOKABLE void chooseCategory(const QString &value);
    // The send button.
    Q_INVOKABLE void submit();
    QCoro::Task<> submitTask();

    // The sheet is closing or closed: the field listeners are dropped and a
    // submission that ends later changes nothing here.
    void detach();

signals:
    void categoryChanged();
    void textsChanged();
    void sendingChanged();
    void errorTextChanged();

private:
    void setError(BugReportFormFailure::Text text);
    void setSending(bool sending);
    void reportDraft();

    BugReportFormOptions m_options;
    QString m_title;
    QString m_description;
    QString m_category;
    bool m_sending = false;
    bool m_shown = true;
    BugReportFormFailure::Text m_error;
};

} // namespace tavin
