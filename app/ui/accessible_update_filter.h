#pragma once

// What goes on to the platform's bridge (the AT-SPI bus), as Qt's one update
// handler: the text events of a password field with the mask in place of
// what was typed (the bridge sends them as they are), the text fields' value
// changes not at all (their text events stand for them), Qt's own checked
// changes not at all (StateEvents sends them once settled), and a focus
// event only for the control a tool should take as focused.

#include <QAccessible>

namespace tavin::accessible {

class UpdateFilter {
public:
    static UpdateFilter &instance();

    // Goes in front of the handler installed now (none, or a test's
    // recorder); nothing if it is that handler already.
    void install();

    // An event that needs no filtering (StateEvents' settled ones), passed
    // on masked where it is a password field's.
    void sendSettled(QAccessibleEvent *event);

private:
    UpdateFilter() = default;

    static void handle(QAccessibleEvent *event);
    void filter(QAccessibleEvent *event);
    // To the bridge, masked where `source` is a password field.
    void pass(QAccessibleEvent *event, QObject *source);
    void deliverMasked(QAccessibleEvent *event, QObject *field);
    void deliver(QAccessibleEvent *event);

    // The handler the filter went in front of.
    QAccessible::UpdateHandler m_next = nullptr;
};

} // namespace tavin::accessible
