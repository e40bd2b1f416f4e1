#pragma once

class QWidget;

namespace vantro {

/// Marks `box` as closed by the end of the desktop session rather than answered by the user.
void MarkClosedBySessionEnd(QWidget& box);

/// True when `box` was closed by a session end rather than answered by the user.
bool ClosedBySessionEnd(const QWidget& box);

} // namespace vantro
