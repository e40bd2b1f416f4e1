#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace vantro {

/// Where the main window is, and when it has settled there. The window is placed by its outer
/// geometry (frame included), in twips, as the settings store it. A window manager frames a
/// window some time after it is shown and answers a placing late, so the placing waits for the
/// frame, places the window again by its stored geometry (fitted to the screens), and counts it
/// as placed once the geometry asked for has held. The window, the start-up, the shutdown and the
/// session end ask this one object whether the window's geometry is the user's yet.
class WindowPlacement final : public QObject {
    Q_OBJECT
public:
    /// How often the frame is looked for after the first show.
    static constexpr int FramePollMs = 10;
    /// X11 without a window manager never frames a window: its frame stays zero for good.
    static constexpr int FrameDeadlineMs = 1000;
    /// A geometry unchanged this long is the one the window manager settled on: its late answers
    /// to earlier requests come within a few event loop rounds.
    static constexpr int QuietMs = 200;
    /// A window manager that adjusts the geometry asked for (to its own rules, a panel, a tiling
    /// layout) never gives exactly the target: after this the window counts as placed anyway.
    static constexpr int PlacingDeadlineMs = 1500;
    /// A compositor answers a window put back to normal within a round trip; a window is not
    /// left undrawn longer than this if its answer never comes.
    static constexpr int NormalDeadlineMs = 1000;

    /// Places `window`, which owns the placement. The first show starts the placing, which
    /// takes the stored outer geometry in twips from `stored`.
    WindowPlacement(QWidget& window, std::function<QRect()> stored);

    /// The window's outer geometry in twips.
    QRect outerGeometryTwips() const;
    /// Where a window whose outer geometry in twips is `twips` goes on these screens: the same
    /// geometry when it fits one, else fitted (FitToScreens). Where the platform does not say
    /// where the window is, only the size is fitted. The start and every set-up place by it.
    static QRect fittedToScreens(const QRect& twips);
    /// Places the window by its outer geometry in twips, one edge after the other; a minimized
    /// or maximized window is put back to normal first, and placed once it is back.
    void setOuterGeometryTwips(const QRect& twips);
    void setOuterLeft(int twips);
    void setOuterTop(int twips);
    void setOuterWidth(int twips);
    void setOuterHeight(int twips);

    /// Puts a maximized window back to normal with the inner geometry `normal` (in pixels). The
    /// platform restores it later; the geometry is given once it is back, place included (a size
    /// alone would let the platform put it in a corner).
    void restoreTo(const QRect& normal);

    /// True once the window has been placed by its outer geometry after its first show.
    bool isPlaced() const { return m_placed; }
    /// True while the window is shown but not yet placed: its geometry is not the user's yet.
    bool isBeingPlaced() const { return m_shown && !m_placed; }
    /// True once the window is placed and its geometry has not changed for QuietMs.
    bool hasSettled() const { return m_placed && m_sinceGeometryChange.hasExpired(QuietMs); }

    /// False where the platform does not say where the window is (Wayland): a client can neither
    /// place its window nor learn where it is, and the outer geometry's place is meaningless.
    static bool platformReportsPosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookForFrame();
    void placeByStoredGeometry();
    void geometryChanged();
    void applyGeometryAfterRestore();
    void changeOuterGeometry(const std::function<void(QRect& outer)>& change);
    void putBackToNormal();
    bool isBackToNormal() const;
    QMargins currentFrameMargins() const;
    QMargins normalFrameMargins() const;
    void noteFrameMargins();

    QWidget& m_window;
    std::function<QRect()> m_stored;
    bool m_shown = false;
    bool m_placed = false;
    QRect m_target; ///< the outer geometry asked for after the first show, in pixels
    QTimer m_frame; ///< looks for the frame after the first show
    QElapsedTimer m_sinceShown;
    QTimer m_quiet; ///< runs out once the geometry has stopped changing while being placed
    QElapsedTimer m_sinceGeometryChange;
    QRect m_geometryAfterRestore; ///< a maximized window's geometry once it is back to normal
    /// The outer geometry asked for while the window was not yet back to normal, in pixels.
    std::optional<QRect> m_outerAfterRestore;
    /// True from a showNormal until the platform says that the window is back to normal, where
    /// it says so later than the widget (Wayland).
    bool m_waitingForNormal = false;
    int m_normalWaits = 0; ///< counts the waits, so that an old wait's deadline ends none
    /// The frame around the window when it was last normal: a maximized window's frame may be
    /// thinner (window managers drop its borders), and a size is given for the normal one.
    QMargins m_normalMargins;
};

} // namespace vantro
