/*
 * Keeps the sheet's choices apart from the stored settings and packs them into one tagged map at
 * the end. Tiles are rebuilt on each read from the presets and the offered regions, so a toggle
 * only edits an id list and emits changed(). The two editors hold raw text, which becomes rules
 * when checkRules() or exceptions() parses it. checkRules() does not block result(), so the caller
 * has to run it first and stop on false.
 */
#include "home/routing/exceptions_sheet_state.h"

#include "settings/appearance_settings.h"
#include "home/routing/routing_model.h"
#include "home/routing/routing_texts.h"

#include "connection/split_tunnel/quick_service_presets.h"
#include "core/changed_value.h"

namespace tavin {

namespace {
const AppLocalizations &lang() { return currentAppLocalizations(); }

// A new member goes to the end, so the list keeps the order of ticking. removeAll() also clears
// repeats in a list that came in with duplicates; one tap is enough to deselect.
void flip(QStringList &set, const QString &member)
{
    if (set.contains(member))
        set.removeAll(member);
    else
        set << member;
}

// Written by toVariant() and demanded by fromVariant(), so a route closed with some other value is
// not taken for an edit.
const QString kKind = QStringLiteral("routingExceptions");
} // namespace

QVariantMap RoutingExceptions::toVariant() const
{
    return {{QStringLiteral("kind"), kKind},
            {QStringLiteral("countries"), countries},
            {QStringLiteral("domains"), domains},
            {QStringLiteral("ipRules"), ipRules},
            {QStringLiteral("serviceIds"), serviceIds}};
}

std::optional<RoutingExceptions> RoutingExceptions::fromVariant(const QVariant &value)
{
    // A value that is no map converts to an empty one, whose kind does not match, and gives
    // nullopt. With the right kind, an absent list reads as empty.
    const QVariantMap map = value.toMap();
    if (map.value(QStringLiteral("kind")).toString() != kKind)
        return std::nullopt;
    return RoutingExceptions{
        map.value(QStringLiteral("countries")).toStringList(), map.value(QStringLiteral("domains")).toStringList(),
        map.value(QStringLiteral("ipRules")).toStringList(), map.value(QStringLiteral("serviceIds")).toStringList()};
}

ExceptionsSheetState::ExceptionsSheetState(QStringList countries, QStringList serviceIds, const QStringList &domains,
                                           const QStringList &ipRules, QObject *parent)
    : QObject(parent),
      m_countries(std::move(countries)),
      m_serviceIds(std::move(serviceIds)),
      m_domainsText(domains.join(QLatin1Char('\n'))),
      m_ipRulesText(ipRules.join(QLatin1Char('\n')))
{
    // The tiles' names read in the language of the moment.
    onLanguageChange(this, [this] { emit changed(); });
}

QVariantList ExceptionsSheetState::serviceTiles() const
{
    QVariantList tiles;
    for (const QuickServicePreset &preset : QuickServicePresets::all()) {
        const QString &id = preset.key;
        tiles << QVariantMap{{QStringLiteral("id"), id},
                             {QStringLiteral("name"), quickServiceName(id, lang())},
                             {QStringLiteral("description"), quickServiceDescription(id, lang())},
                             {QStringLiteral("glyph"), quickServiceGlyph(id)},
                             {QStringLiteral("color"), quickServiceColor(id)},
                             {QStringLiteral("selected"), m_serviceIds.contains(id)}};
    }
    return tiles;
}

QVariantList ExceptionsSheetState::regionTiles() const
{
    QVariantList tiles;
    for (const QString &code : offeredRegions())
        tiles << QVariantMap{{QStringLiteral("code"), code},
                             {QStringLiteral("label"), regionLabel(code, lang())},
                             {QStringLiteral("selected"), m_countries.contains(code)}};
    return tiles;
}

void ExceptionsSheetState::setDomainsText(const QString &text)
{
    setIfChanged(this, m_domainsText, text, &ExceptionsSheetState::changed);
}

void ExceptionsSheetState::setIpRulesText(const QString &text)
{
    // Setting the same text again keeps the error on show, since the rule it names is still there.
    if (setIfChanged(this, m_ipRulesText, text, &ExceptionsSheetState::changed))
        setIfChanged(this, m_ipRulesError, QString(), &ExceptionsSheetState::ipRulesErrorChanged);
}

void ExceptionsSheetState::toggleService(const QString &id)
{
    flip(m_serviceIds, id);
    emit changed();
}

void ExceptionsSheetState::toggleRegion(const QString &code)
{
    flip(m_countries, code);
    emit changed();
}

bool ExceptionsSheetState::checkRules()
{
    const QString tooWide = firstTooWideIpRule(parseRuleLines(m_ipRulesText));
    const QString error =
        tooWide.isEmpty() ? QString() : routing_texts::ipRuleTooWide.in(lang()).arg(isolated(tooWide));
    setIfChanged(this, m_ipRulesError, error, &ExceptionsSheetState::ipRulesErrorChanged);
    return error.isEmpty();
}

RoutingExceptions ExceptionsSheetState::exceptions() const
{
    return {m_countries, parseRuleLines(m_domainsText), parseRuleLines(m_ipRulesText), m_serviceIds};
}

} // namespace tavin
