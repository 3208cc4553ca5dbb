#include "support/report/diagnostic_progress_bar.h"

#include "ui/painted_layer.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tavin {

namespace {

void paintRounded(QPainter &painter, const QSizeF &size, const QColor &color)
{
    const qreal radius = size.height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
}

// The sweep runs the fill's leading edge from the start to 1.35 widths, so
// the fill leaves completely before it enters again.
constexpr qreal kSweepTravel = 1 + DiagnosticProgressBar::sweepWidthShare;

// The bar's node for assistive tools: a progress bar with its value, the
// percent shown beside it (Qt Quick 6.4 gives no item of that role a value),
// over the node made for the item (its name, states and place in the tree).
// The inner node stays registered in Qt's cache (the nested query made it)
// and goes with this one.
class ProgressBarNode : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    ProgressBarNode(DiagnosticProgressBar *bar, QAccessibleInterface *inner)
        : m_bar(bar), m_inner(inner), m_innerId(QAccessible::uniqueId(inner))
    {
    }
    ~ProgressBarNode() override
    {
        if (QAccessible::accessibleInterface(m_innerId) == m_inner)
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    bool isValid() const override { return m_bar && m_inner->isValid(); }
    QObject *object() const override { return m_bar; }
    QWindow *window() const override { return m_inner->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override { return m_inner->state(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return m_inner->interface_cast(type);
    }

    QVariant currentValue() const override { return m_bar ? m_bar->percent() : 0; }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QPointer<DiagnosticProgressBar> m_bar;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

bool nestedQuery = false;

QAccessibleInterface *progressBarNodeFactory(const QString &className, QObject *object)
{
    // Once per bar, for its own class (the query walks up the class chain).
    auto *bar = qobject_cast<DiagnosticProgressBar *>(object);
    if (nestedQuery || !bar || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    nestedQuery = true;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    nestedQuery = false;
    return inner ? new ProgressBarNode(bar, inner) : nullptr;
}

} // namespace

DiagnosticProgressBar::DiagnosticProgressBar(QQuickItem *parent)
    : QQuickItem(parent),
      m_ticker(this, framesPerSecond),
      m_track(new PaintedLayer(this, [this](QPainter &p, const QSizeF &s) { paintRounded(p, s, m_trackColor); })),
      m_fill(new PaintedLayer(this, [this](QPainter &p, const QSizeF &s) { paintRounded(p, s, m_fillColor); }))
{
    static const bool nodeFactory = [] {
        QAccessible::installFactory(progressBarNodeFactory);
        return true;
    }();
    (void)nodeFactory;
    m_track->setObjectName(QStringLiteral("diagnosticReportTrack"));
    m_fill->setObjectName(QStringLiteral("diagnosticReportFill"));
    // The sweeping fill enters and leaves within the track.
    setClip(true);
    setImplicitHeight(6);
    connect(&m_ticker, &FrameTicker::tick, this, &DiagnosticProgressBar::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &DiagnosticProgressBar::tickingChanged);
    syncTicker();
}

void DiagnosticProgressBar::setProgress(qreal progress)
{
    if (qFuzzyCompare(m_progress + 1, progress + 1))
        return;
    const int before = percent();
    m_progress = progress;
    syncTicker();
    layoutFill();
    emit progressChanged();
    if (percent() != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, percent());
        QAccessible::updateAccessibility(&event);
    }
}

int DiagnosticProgressBar::percent() const { return qRound(qBound<qreal>(0, m_progress, 1) * 100); }

void DiagnosticProgressBar::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    syncTicker();
    emit runningChanged();
}

void DiagnosticProgressBar::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored)
        return;
    m_mirrored = mirrored;
    layoutFill();
    emit mirroredChanged();
}

void DiagnosticProgressBar::setTrackColor(const QColor &color)
{
    if (m_trackColor == color)
        return;
    m_trackColor = color;
    m_track->repaint();
    emit colorsChanged();
}

void DiagnosticProgressBar::setFillColor(const QColor &color)
{
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    m_fill->repaint();
    emit colorsChanged();
}

void DiagnosticProgressBar::setPhase(qreal phase)
{
    const qreal before = m_clock.value();
    m_clock.setValue(phase);
    if (qFuzzyCompare(before + 1, m_clock.value() + 1))
        return;
    layoutFill();
    emit phaseChanged();
}

void DiagnosticProgressBar::advance(qreal seconds)
{
    m_clock.advance(seconds);
    layoutFill();
    emit phaseChanged();
}

void DiagnosticProgressBar::syncTicker() { m_ticker.setWanted(m_running && indeterminate()); }

void DiagnosticProgressBar::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_track->setSize(newGeometry.size());
        layoutFill();
    }
}

void DiagnosticProgressBar::layoutFill()
{
    const qreal w = width();
    const qreal fillWidth = indeterminate() ? w * sweepWidthShare : w * qMin<qreal>(1, m_progress);
    // From the reading start: the fill's start edge, then mirrored to the right.
    const qreal start = indeterminate() ? w * kSweepTravel * m_clock.value() - fillWidth : 0;
    // Only a new width draws the fill again; the sweep just moves it.
    m_fill->setSize(QSizeF(fillWidth, height()));
    m_fill->setX(m_mirrored ? w - start - fillWidth : start);
}

} // namespace tavin
