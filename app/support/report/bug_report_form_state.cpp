/*
 * Holds what the user has entered in the bug report sheet, passes each edit to the opener as a
 * draft, and runs the submission. Two flags steer it: m_sending blocks a second submission and
 * category changes while one runs, and m_shown, once cleared by detach(), stops drafts and late
 * results for good. Errors are stored as a text row or a fixed string and turned into words when
 * read, so a language change only has to signal.
 */
#include "support/report/bug_report_form_state.h"

#include "support/report/bug_report_texts.h"

#include "core/async.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"

#include <QVariantMap>

namespace tavin {

namespace {

const QString kDefaultCategory = QStringLiteral("connection");

} // namespace

BugReportFormState::BugReportFormState(BugReportFormOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // Copied so that edits leave m_options.initial alone, which the constant initial properties
    // keep reading.
    m_title = m_options.initial.title;
    m_description = m_options.initial.description;
    m_category = m_options.initial.category.trimmed();
    if (m_category.isEmpty())
        m_category = kDefaultCategory;
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, [this] {
        emit textsChanged();
        if (!std::holds_alternative<std::monostate>(m_error))
            emit errorTextChanged();
    });
}

QVariantList BugReportFormState::categories() const
{
    const AppLocalizations &l = currentAppLocalizations();
    QVariantList out;
    for (const bug_report_texts::Category &c : bug_report_texts::categories)
        out << QVariantMap{{QStringLiteral("code"), QString::fromLatin1(c.value)},
                           {QStringLiteral("name"), c.label.in(l)}};
    return out;
}

QString BugReportFormState::categoryLabel() const
{
    // A category code that is not in the list is shown as it stands.
    for (const bug_report_texts::Category &c : bug_report_texts::categories)
        if (m_category == QLatin1String(c.value))
            return c.label.current();
    return m_category;
}

QString BugReportFormState::errorText() const
{
    if (const QString *fixed = std::get_if<QString>(&m_error))
        return *fixed;
    if (const Tr2 *const *row = std::get_if<const Tr2 *>(&m_error))
        return (*row)->current();
    return {};
}

void BugReportFormState::setError(BugReportFormFailure::Text text)
{
    // Rows compare by address, so submitting twice with the same blank field signals only once.
    if (text == m_error)
        return;
    m_error = std::move(text);
    emit errorTextChanged();
}

void BugReportFormState::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void BugReportFormState::reportDraft()
{
    if (m_shown && m_options.onDraftChanged)
        m_options.onDraftChanged(BugReportDraft{m_title, m_description, m_category});
}

void BugReportFormState::inputChanged(const QString &title, const QString &description)
{
    if (!m_shown)
        return;
    m_title = title;
    m_description = description;
    reportDraft();
}

void BugReportFormState::chooseCategory(const QString &value)
{
    if (!m_shown || m_sending)
        return;
    const QString chosen = value.isEmpty() ? kDefaultCategory : value;
    if (chosen != m_category) {
        m_category = chosen;
        emit categoryChanged();
        // categoryLabel has no signal of its own and is announced through textsChanged.
        emit textsChanged();
    }
    // Reported even when the choice is unchanged, unlike the signals above.
    reportDraft();
}

void BugReportFormState::detach() { m_shown = false; }

void BugReportFormState::submit() { spawnLogged(submitTask(), QStringLiteral("Bug report")); }

QCoro::Task<> BugReportFormState::submitTask()
{
    if (!m_shown || m_sending || !m_options.onSubmit)
        co_return;
    // Only these copies are trimmed; the fields and the draft keep the text as typed.
    const QString title = m_title.trimmed();
    const QString description = m_description.trimmed();
    // The title is checked first, so with both fields blank only its message shows.
    if (title.isEmpty()) {
        setError(&bug_report_texts::addShortTitle);
        co_return;
    }
    if (description.isEmpty()) {
        setError(&bug_report_texts::describeWhatHappened);
        co_return;
    }
    // Set before the first suspension, so a second press of send returns at the guard above.
    setSending(true);
    setError(std::monostate{});

    QPointer<BugReportFormState> self(this);
    BugReportFormFailure::Text failure;
    const BugReportDraft draft{title, description, m_category};
    try {
        // The callback is called inside the try, so an exception thrown before it returns a task
        // is handled like a failed filing.
        QCoro::Task<> filing = m_options.onSubmit(draft);
        co_await std::move(filing);
        // Sending stays true after success, so the same report cannot be sent again while the
        // sheet is closing.
        co_return;
    } catch (const BugReportFormFailure &e) {
        // The failure brings its own text; any other exception is logged and shown as the general
        // message.
        failure = e.text();
    } catch (...) {
        logError(QStringLiteral("⚠️ Bug report failed: "), std::current_exception());
        failure = &bug_report_texts::sendFailed;
    }
    // On success the opener closes the sheet; a failure shows in a sheet still shown.
    if (!self || !m_shown)
        co_return;
    // Ends the sending state so the user can correct the report and try again.
    setSending(false);
    setError(std::move(failure));
}

} // namespace tavin
