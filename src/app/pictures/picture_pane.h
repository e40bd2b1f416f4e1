#pragma once

#include "app/base/program_state.h"
#include "app/pictures/picture_view.h"
#include "host/file_system.h"
#include "host/folder_watch.h"
#include "snapshots/picture_series.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace vantro {

class RomListPane;

/// The chosen ROM's series of pictures in the picture box: its own snapshots, then its pictures
/// in the thumbnail packs (found by the game the DATs name). Shows the first on a choice, steps on
/// a click, and, while a ROM is chosen, shows a snapshot of it that appears in the snapshot
/// folder (told by a folder watch, never by listing the folder over and over).
class PicturePane final : public QObject, private PictureBox {
    Q_OBJECT
public:
    /// Shows in `view` what `roms` has chosen; `counter` is the window's snapshot counter.
    PicturePane(PictureView& view, ProgramState& state, host::FileSystem& files, RomListPane& roms,
                std::int16_t& counter);

    /// Shows the first picture of the chosen ROM, or none when none is chosen.
    void showChosen();
    /// Steps the series for a mouse button released over the picture (1 left, 2 right).
    void step(int button);
    /// Watches the snapshot folder with `watch` from now on, while a ROM is chosen.
    void watchSnapshots(std::unique_ptr<host::FolderWatch> watch);

    /// A snapshot that appears is looked for this long after the folder's change is told, so
    /// that a picture being written is whole and several changes cost one look.
    static constexpr int SettleMs = 150;

private:
    void loadPicture(const QString& path) override;
    void loadPackPicture(const QString& path, PackKind kind) override;
    void clearPicture() override;

    SeriesSource chosenSource() const;
    SeriesShow show() { return {m_files, m_index, *this}; }
    void showIdentified();
    void showAppeared();
    void followChosen(const SeriesSource& rom);

    PictureView& m_view;
    ProgramState& m_state;
    host::FileSystem& m_files;
    RomListPane& m_roms;
    std::int16_t& m_counter;
    SnapshotFolderIndex m_index;
    SeriesSource m_shown;                   ///< the ROM whose series is in the box
    std::optional<std::int16_t> m_place;    ///< the place shown; nothing when no picture
    QHash<QString, std::int16_t> m_ownSeen; ///< its own snapshots listed when last looked
    std::unique_ptr<host::FolderWatch> m_watch;
    QString m_watched;
    QTimer m_settle;
};

} // namespace vantro
