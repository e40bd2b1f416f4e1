/*
 * Keeps the session-end mark as a dynamic property on the box itself.
 */
#include "app/base/session_end_mark.h"

#include <QVariant>
#include <QWidget>

namespace vantro {

namespace {

constexpr char ClosedBySessionEndProperty[] = "vantroClosedBySessionEnd";

} // namespace

void MarkClosedBySessionEnd(QWidget& box) {
    box.setProperty(ClosedBySessionEndProperty, true);
}

bool ClosedBySessionEnd(const QWidget& box) {
    // An unmarked box has no such property, which converts to false.
    return box.property(ClosedBySessionEndProperty).toBool();
}

} // namespace vantro
