#include "app/pictures/picture_pane.h"

#include "app/lists/rom_list_pane.h"
#include "common/cross_thread.h"
#include "common/runtime_error.h"
#include "common/text.h"

#include <atomic>
#include <functional>
#include <utility>

namespace vantro {

namespace {

bool operator==(const PackQuery& a, const PackQuery& b) {
    return a.roots == b.roots && a.systems == b.systems && a.names == b.names;
}

} // namespace

/// The worker's side: looks through a series and decodes its pictures, one job at a time.
class PicturePane::Worker {
public:
    explicit Worker(host::FileSystem& files) : m_files(files), m_index(files) {}

    /// The number of the newest choice: a job of an older one stops before its next decode.
    std::atomic<quint64> newestChoice{0};

    Outcome run(const Job& job);

private:
    host::FileSystem& m_files;
    SnapshotFolderIndex m_index; ///< the worker's own: jobs never run two at a time
};

namespace {

/// Thrown through the series' walk when the job's choice is no longer the newest.
struct Abandoned {};

/// The picture box a job's walk shows in: it decodes and scales what is shown, on the worker,
/// and keeps the result for the window's thread. A picture that cannot be decoded throws as the
/// window's box does, leaving what was shown before.
class DecodingBox final : public PictureBox {
public:
    DecodingBox(host::FileSystem& files, QSize area, std::function<bool()> abandoned)
        : m_files(files), m_area(area), m_abandoned(std::move(abandoned)) {}

    void loadPicture(const QString& path) override {
        stopIfAbandoned();
        const QImage image = DecodePicture(m_files.readFile(path), path, m_area);
        show({FitPicture(image, m_area, false), QStringLiteral("Snapshot: ") + FileNamePart(path),
              false, path, std::nullopt});
    }
    void loadPackPicture(const QString& path, PackKind kind) override {
        stopIfAbandoned();
        const QImage image = DecodePackPicture(m_files, path);
        show({FitPicture(image, m_area, true),
              PackKindText(kind) + QStringLiteral(": ") + FileNamePart(path), true, path, kind});
    }
    void clearPicture() override {
        box = PicturePane::Outcome::Box::Cleared;
        picture = {};
    }

    PicturePane::Outcome::Box box = PicturePane::Outcome::Box::Unchanged;
    PicturePane::Picture picture;

private:
    void stopIfAbandoned() const {
        if (m_abandoned())
            throw Abandoned{};
    }
    void show(PicturePane::Picture shown) {
        box = PicturePane::Outcome::Box::Shown;
        picture = std::move(shown);
    }

    host::FileSystem& m_files;
    QSize m_area;
    std::function<bool()> m_abandoned;
};

} // namespace

PicturePane::Outcome PicturePane::Worker::run(const Job& job) {
    Outcome outcome;
    outcome.counter = job.counter;
    DecodingBox box(m_files, job.area, [&] { return newestChoice.load() != job.choice; });
    const SeriesShow show{m_files, m_index, box};
    try {
        if (job.relist)
            m_index.relist();
        switch (job.kind) {
        case Job::Kind::First:
            outcome.place = ShowFirstInSeries(job.rom, outcome.counter, show);
            break;
        case Job::Kind::Step:
            outcome.place = StepInSeries(job.rom, job.button, outcome.counter, show);
            break;
        case Job::Kind::Place:
            if (ShowSeriesPlace(job.rom, job.place, show) == SnapshotOutcome::Shown)
                outcome.place = job.place;
            break;
        case Job::Kind::Refit:
            try {
                if (job.shown.kind)
                    box.loadPackPicture(job.shown.path, *job.shown.kind);
                else
                    box.loadPicture(job.shown.path);
            } catch (const RuntimeError&) {
                // Changed or gone since: the picture stays at the size it has.
            }
            break;
        }
    } catch (const Abandoned&) {
        outcome.abandoned = true;
    }
    outcome.box = box.box;
    outcome.picture = std::move(box.picture);
    return outcome;
}

PicturePane::PicturePane(PictureView& view, ProgramState& state, host::FileSystem& files,
                         RomListPane& roms, std::int16_t& counter)
    : QObject(&view), m_view(view), m_state(state), m_files(files), m_roms(roms),
      m_counter(counter), m_index(files), m_worker(std::make_shared<Worker>(files)) {
    m_pool.setMaxThreadCount(1);
    m_view.setHint(QStringLiteral("Left click: next picture. Right click: previous picture."));
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PicturePane::showAppeared);
    connect(&m_view, &PictureView::resized, this, &PicturePane::refit);
    // A ROM chosen before the DATs named it shows its pack pictures once they do.
    connect(&m_roms.identities(), &RomIdentities::progressed, this, &PicturePane::showIdentified);
    connect(&m_roms.identities(), &RomIdentities::finished, this, &PicturePane::showIdentified);
}

PicturePane::~PicturePane() {
    // The job running stops before its next decode; one decode of a picture within the size
    // limits (MaxPackPicturePixels, DecodePicture's reduced size) is the longest wait.
    m_waiting.clear();
    m_worker->newestChoice.store(++m_choice);
    m_pool.waitForDone();
}

SeriesSource PicturePane::chosenSource() const {
    const ChosenRom chosen = m_roms.chosenRom();
    SeriesSource rom;
    rom.fileName = chosen.fileName;
    rom.snapshotFolder = m_state.settings.SnapshotFolder;
    // The identification the list already holds: its game, and the DAT's parent as its group.
    std::optional<Identification> identification;
    if (const std::optional<RomIdentity> identity =
            m_roms.identities().find(chosen.folder, chosen.fileName))
        identification = identity->identification;
    const bool named =
        identification && identification->verdict != Identification::Verdict::NotInDat;
    rom.pack.roots =
        PackRoots(m_state.packPlaces.userRoot, rom.snapshotFolder, m_state.packPlaces.otherRoots);
    rom.pack.systems =
        PackSystems(named ? identification->system : QString(), m_roms.identities().systems());
    rom.pack.names =
        PackNamesOf(identification ? &*identification : nullptr, TrimSpaces(rom.fileName));
    return rom;
}

void PicturePane::showChosen() {
    const SeriesSource rom = chosenSource();
    m_shown = rom;
    m_worker->newestChoice.store(++m_choice);
    m_place.reset();
    if (rom.fileName.isEmpty()) {
        // The picture shows the chosen ROM's series only: with none chosen it is empty.
        m_waiting.clear();
        m_picture = {};
        m_view.clear();
    } else {
        // Empty while the new ROM's picture decodes; a name of spaces alone changes nothing.
        if (!TrimSpaces(rom.fileName).isEmpty())
            m_view.clear();
        request({.kind = Job::Kind::First, .choice = m_choice, .rom = rom});
    }
    followChosen(rom);
}

void PicturePane::step(int button) {
    const SeriesSource rom = chosenSource();
    m_shown = rom;
    request({.kind = Job::Kind::Step, .choice = m_choice, .rom = rom, .button = button});
}

void PicturePane::showIdentified() {
    if (m_shown.fileName.isEmpty())
        return;
    const SeriesSource rom = chosenSource();
    if (rom.fileName != m_shown.fileName || rom.pack == m_shown.pack)
        return;
    const bool ownShown = m_place && !PackKindAt(*m_place);
    m_shown = rom;
    if (!ownShown) {
        m_worker->newestChoice.store(++m_choice);
        request({.kind = Job::Kind::First, .choice = m_choice, .rom = rom});
    }
}

void PicturePane::watchSnapshots(std::unique_ptr<host::FolderWatch> watch) {
    m_watch = std::move(watch);
    m_watched.clear();
    if (m_watch)
        connect(m_watch.get(), &host::FolderWatch::changed, &m_settle, qOverload<>(&QTimer::start));
    followChosen(m_shown);
}

void PicturePane::followChosen(const SeriesSource& rom) {
    if (!m_watch)
        return;
    const QString folder = rom.fileName.isEmpty() ? QString() : rom.snapshotFolder;
    if (folder != m_watched) {
        m_watched = folder;
        m_watch->watch(folder);
    }
    m_ownSeen =
        folder.isEmpty() ? QHash<QString, std::int16_t>() : ListedOwnSnapshots(rom, m_index);
}

void PicturePane::showAppeared() {
    if (m_shown.fileName.isEmpty() || m_shown.fileName != m_roms.chosenRom().fileName)
        return;
    m_index.relist();
    const QHash<QString, std::int16_t> now = ListedOwnSnapshots(m_shown, m_index);
    std::optional<std::int16_t> appeared;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!m_ownSeen.contains(it.key()) && (!appeared || it.value() < *appeared))
            appeared = it.value();
    }
    m_ownSeen = now;
    if (appeared) {
        // Listed anew on the worker too: the folder's stamp may not tell the new file.
        request({.kind = Job::Kind::Place,
                 .choice = m_choice,
                 .rom = m_shown,
                 .place = *appeared,
                 .relist = true});
    }
}

void PicturePane::refit() {
    if (m_picture.path.isEmpty())
        return;
    std::erase_if(m_waiting, [](const Job& job) { return job.kind == Job::Kind::Refit; });
    request({.kind = Job::Kind::Refit, .choice = m_choice});
}

void PicturePane::request(Job job) {
    if (job.kind == Job::Kind::First)
        m_waiting.clear(); // all for earlier choices, or the same one asked again
    m_waiting.push_back(std::move(job));
    startNext();
}

void PicturePane::startNext() {
    while (!m_running && !m_waiting.empty()) {
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Taken now, after the jobs before it have shown what they found.
        job.counter = m_counter;
        job.area = m_view.pictureArea();
        if (job.kind == Job::Kind::Refit) {
            if (m_picture.path.isEmpty() ||
                m_picture.image.size() ==
                    FittedSize(m_picture.image.size(), job.area, m_picture.keepProportions))
                continue;
            job.shown = m_picture;
            job.shown.image = QImage(); // not needed on the worker
        }
        m_running = true;
        StartOn(m_pool, [this, worker = m_worker, job = std::move(job)] {
            Outcome outcome = worker->run(job);
            PostTo(this, [this, job, outcome = std::move(outcome)] { finished(job, outcome); });
        });
    }
}

void PicturePane::finished(const Job& job, const Outcome& outcome) {
    m_running = false;
    // A job for an earlier choice may have run on: what it found is dropped.
    if (!outcome.abandoned && job.choice == m_choice) {
        const auto showFound = [&] {
            if (outcome.box == Outcome::Box::Shown)
                m_picture = outcome.picture;
            else if (outcome.box == Outcome::Box::Cleared)
                m_picture = {};
            // Unchanged: what the series showed before (a choice emptied the box meanwhile).
            showPicture(m_picture);
        };
        switch (job.kind) {
        case Job::Kind::First:
            m_counter = outcome.counter;
            m_place = outcome.place;
            showFound();
            break;
        case Job::Kind::Step:
            m_counter = outcome.counter;
            showFound();
            if (outcome.place || !m_view.hasPicture())
                m_place = outcome.place;
            break;
        case Job::Kind::Place:
            if (outcome.place) {
                m_counter = *outcome.place;
                m_place = outcome.place;
                showFound();
            }
            break;
        case Job::Kind::Refit:
            // Only while the same picture is shown, at whatever size.
            if (outcome.box == Outcome::Box::Shown && m_picture.path == job.shown.path &&
                m_picture.kind == job.shown.kind)
                showFound();
            break;
        }
    }
    startNext();
}

void PicturePane::showPicture(const Picture& picture) {
    if (picture.image.isNull())
        m_view.clear();
    else
        m_view.setPicture(picture.image, picture.description, picture.keepProportions);
}

} // namespace vantro
