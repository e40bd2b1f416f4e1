#pragma once

#include "app/base/program_state.h"
#include "app/pictures/picture_view.h"
#include "host/file_system.h"
#include "host/folder_watch.h"
#include "snapshots/picture_series.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace vantro {

class RomListPane;

/// The chosen ROM's series of pictures in the picture box: its own snapshots, then its pictures
/// in the thumbnail packs (found by the game the DATs name, else by its parent's or cut name, see
/// PackNamesOf). Shows the first on a choice, steps on a click, and, while a ROM is chosen, shows
/// a snapshot of it that appears in the snapshot folder (told by a folder watch, never by listing
/// the folder over and over).
///
/// The series is looked through, and its pictures decoded and scaled to the box, on a worker
/// thread of the pane's own, one job at a time; the window's thread only shows what a job found.
/// A job waits while another runs, and the waiting ones collapse: a new choice drops those of
/// the choices before it. A job for a ROM no longer chosen stops before its next decode, and
/// what it finds is dropped.
class PicturePane final : public QObject {
    Q_OBJECT
public:
    /// Shows in `view` what `roms` has chosen; `counter` is the window's snapshot counter.
    /// `files` is called from the pane's worker thread too.
    PicturePane(PictureView& view, ProgramState& state, host::FileSystem& files, RomListPane& roms,
                std::int16_t& counter);
    /// Waits for the one job that may be running (it stops before its next decode).
    ~PicturePane() override;
    PicturePane(const PicturePane&) = delete;
    PicturePane& operator=(const PicturePane&) = delete;

    /// Shows the first picture of the chosen ROM, or none when none is chosen.
    void showChosen();
    /// Steps the series for a mouse button released over the picture (1 left, 2 right).
    void step(int button);
    /// Watches the snapshot folder with `watch` from now on, while a ROM is chosen.
    void watchSnapshots(std::unique_ptr<host::FolderWatch> watch);
    /// True while a job runs or waits: the box may not show yet what was asked for.
    bool isBusy() const { return m_running || !m_waiting.empty(); }

    /// A snapshot that appears is looked for this long after the folder's change is told, so
    /// that a picture being written is whole and several changes cost one look.
    static constexpr int SettleMs = 150;

    /// A picture for the box, decoded and scaled on the worker, or none.
    struct Picture {
        QImage image{}; ///< scaled to the box; null for none
        QString description{};
        bool keepProportions = false;
        QString path{};               ///< the file it was decoded from, to fit it to another size
        std::optional<PackKind> kind; ///< for a pack picture, its kind
    };
    /// What a job asks the worker to do.
    struct Job {
        enum class Kind : std::uint8_t {
            First, ///< show the first picture of the series (ShowFirstInSeries)
            Step,  ///< step the series (StepInSeries)
            Place, ///< show one place, an own snapshot that appeared (ShowSeriesPlace)
            Refit, ///< decode the picture shown again at the box's new size
        } kind = Kind::First;
        quint64 choice = 0; ///< the choice it answers for: dropped once another is made
        SeriesSource rom{};
        int button = 0;           ///< for Step
        std::int16_t place = 0;   ///< for Place
        bool relist = false;      ///< list the snapshot folder again first
        Picture shown{};          ///< for Refit: the picture to decode again
        std::int16_t counter = 0; ///< the snapshot counter, taken when the job starts
        QSize area{};             ///< the box's picture area, taken when the job starts
    };
    /// What a job found.
    struct Outcome {
        enum class Box : std::uint8_t { Unchanged, Cleared, Shown } box = Box::Unchanged;
        Picture picture{};                 ///< when Shown
        std::optional<std::int16_t> place; ///< the place shown
        std::int16_t counter = 0;          ///< the counter afterwards
        bool abandoned = false;            ///< stopped because another choice was made
    };
    class Worker;

private:
    SeriesSource chosenSource() const;
    void showIdentified();
    void showAppeared();
    void refit();
    void followChosen(const SeriesSource& rom);
    /// Queues `job`; a First job drops the waiting jobs of earlier choices.
    void request(Job job);
    void startNext();
    void finished(const Job& job, const Outcome& outcome);
    void showPicture(const Picture& picture);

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
    Picture m_picture;         ///< what the series shows now (also while the box is emptied)
    quint64 m_choice = 0;      ///< the number of the newest choice
    std::deque<Job> m_waiting; ///< jobs not started yet, oldest first
    bool m_running = false;    ///< a job runs on the worker
    std::shared_ptr<Worker> m_worker;
    QThreadPool m_pool; ///< one thread; destroyed first, so the job running ends before the rest
};

} // namespace vantro
