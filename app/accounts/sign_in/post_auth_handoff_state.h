#pragma once

// The short page between a sign-in and the main page: the mascot flies up
// and away, then the main page takes the page's place. Whichever ends first,
// the animation or the fallback timer, finishes the hand-off, once.

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace tavin {

// The mascot at one point of its flight.
struct HandoffMotion {
    double opacity = 0;
    // Logical pixels: right, and up (negative y).
    double dx = 0;
    double dy = 0;
    double scale = 1;
};

// t is the animation's value after its ease-in-out curve (0 to 1).
HandoffMotion handoffMotion(double t);
// The ease-in-out cubic curve (control points 0.42, 0 and 0.58, 1) at v.
double handoffCurve(double v);

struct HandoffTimings {
    std::chrono::milliseconds animation{1800};
    std::chrono::milliseconds fallback{2400};

    // Shorter under a test program.
    static HandoffTimings forRun(bool testBinding);
};

class PostAuthHandoffState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Written by the page's animation.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(double mascotOpacity READ mascotOpacity NOTIFY progressChanged)
    Q_PROPERTY(double mascotDx READ mascotDx NOTIFY progressChanged)
    Q_PROPERTY(double mascotDy READ mascotDy NOTIFY progressChanged)
    Q_PROPERTY(double mascotScale READ mascotScale NOTIFY progressChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
    Q_PROPERTY(bool testBinding READ testBinding CONSTANT)

public:
    explicit PostAuthHandoffState(QObject *parent = nullptr);
    PostAuthHandoffState(HandoffTimings timings, bool testBinding, QObject *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double t);
    double mascotOpacity() const { return m_motion.opacity; }
    double mascotDx() const { return m_motion.dx; }
    double mascotDy() const { return m_motion.dy; }
    double mascotScale() const { return m_motion.scale; }
    bool done() const { return m_done; }
    int animationMs() const { return int(m_timings.animation.count()); }
    bool testBinding() const { return m_testBinding; }

    // The page appeared: the fallback timer starts (the page plays the animation).
    Q_INVOKABLE void start();
    // The animation ran to its end.
    Q_INVOKABLE void animationFinished();
    // Ends the hand-off once; later calls do nothing.
    Q_INVOKABLE void finish();
    // The page went away: nothing finishes any more.
    Q_INVOKABLE void dispose();

signals:
    void progressChanged();
    void doneChanged();

private:
    HandoffTimings m_timings;
    bool m_testBinding = false;
    QTimer m_fallback;
    double m_progress = 0;
    HandoffMotion m_motion = handoffMotion(0);
    bool m_done = false;
    bool m_disposed = false;
};

} // namespace tavin
