#pragma once

// The picture box decodes its pictures on a worker thread: a test that looks at the picture after
// a choice or a click waits for it first.

#include "app/pictures/picture_pane.h"
#include "app/window/main_window.h"

#include <QTest>

namespace vantro::testing {

/// Waits until the picture box of `window` shows what the last choice or click asked for (no
/// job of its picture pane runs or waits); false when it did not within `ms`.
inline bool WaitForPictures(const frmVantro& window, int ms = 10'000) {
    const auto* pane = window.findChild<PicturePane*>();
    return pane != nullptr && QTest::qWaitFor([pane] { return !pane->isBusy(); }, ms);
}

} // namespace vantro::testing
