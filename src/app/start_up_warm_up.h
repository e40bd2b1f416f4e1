#pragma once

namespace vantro {

/// Does on a worker thread what the window's creation would otherwise wait for on its own
/// thread: loading the font the windows are drawn in (the font database is read at the first
/// use of any font) and the toolkit's image format plugins (the menu bar's own icons, then the
/// snapshots). Started as soon as the application object exists, both happen beside the window's
/// creation. The font database and plugin loading are thread-safe; what is loaded serves every
/// thread.
void WarmUpToolkit();

} // namespace vantro
