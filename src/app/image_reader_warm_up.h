#pragma once

namespace vantro {

/// Loads the toolkit's image format plugins on a worker thread. The first picture read on the
/// window's thread (the menu bar's own icons at start, then the snapshots) would otherwise wait
/// while each plugin library is loaded; started early, that happens beside the window's creation.
void WarmUpImageReaders();

} // namespace vantro
