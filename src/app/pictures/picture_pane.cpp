#include "app/pictures/picture_pane.h"

#include "app/lists/rom_list_pane.h"
#include "common/text.h"

namespace vantro {

namespace {

bool operator==(const PackQuery& a, const PackQuery& b) {
    return a.roots == b.roots && a.systems == b.systems && a.names == b.names;
}

} // namespace

PicturePane::PicturePane(PictureView& view, ProgramState& state, host::FileSystem& files,
                         RomListPane& roms, std::int16_t& counter)
    : QObject(&view), m_view(view), m_state(state), m_files(files), m_roms(roms),
      m_counter(counter), m_index(files) {
    m_view.setHint(QStringLiteral("Left click: next picture. Right click: previous picture."));
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PicturePane::showAppeared);
    // A ROM chosen before the DATs named it shows its pack pictures once they do.
    connect(&m_roms.identities(), &RomIdentities::progressed, this, &PicturePane::showIdentified);
    connect(&m_roms.identities(), &RomIdentities::finished, this, &PicturePane::showIdentified);
}

SeriesSource PicturePane::chosenSource() const {
    const ChosenRom chosen = m_roms.chosenRom();
    SeriesSource rom;
    rom.fileName = chosen.fileName;
    rom.snapshotFolder = m_state.settings.SnapshotFolder;
    QString game;
    QString system;
    if (const std::optional<RomIdentity> identity =
            m_roms.identities().find(chosen.folder, chosen.fileName)) {
        if (identity->identification &&
            identity->identification->verdict != Identification::Verdict::NotInDat) {
            game = identity->identification->game;
            system = identity->identification->system;
        }
    }
    rom.pack.roots =
        PackRoots(m_state.packPlaces.userRoot, rom.snapshotFolder, m_state.packPlaces.otherRoots);
    rom.pack.systems = PackSystems(system, m_roms.identities().systems());
    rom.pack.names = PackNames(game, TrimSpaces(rom.fileName));
    return rom;
}

void PicturePane::showChosen() {
    const SeriesSource rom = chosenSource();
    m_shown = rom;
    if (rom.fileName.isEmpty()) {
        // The picture shows the chosen ROM's series only: with none chosen it is empty.
        m_place.reset();
        m_view.clear();
    } else {
        m_place = ShowFirstInSeries(rom, m_counter, show());
    }
    followChosen(rom);
}

void PicturePane::step(int button) {
    const SeriesSource rom = chosenSource();
    m_shown = rom;
    const std::optional<std::int16_t> place = StepInSeries(rom, button, m_counter, show());
    if (place || !m_view.hasPicture())
        m_place = place;
}

void PicturePane::showIdentified() {
    if (m_shown.fileName.isEmpty())
        return;
    const SeriesSource rom = chosenSource();
    if (rom.fileName != m_shown.fileName || rom.pack == m_shown.pack)
        return;
    const bool ownShown = m_place && !PackKindAt(*m_place);
    m_shown = rom;
    if (!ownShown)
        m_place = ShowFirstInSeries(rom, m_counter, show());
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
    if (appeared && ShowSeriesPlace(m_shown, *appeared, show()) == SnapshotOutcome::Shown) {
        m_counter = *appeared;
        m_place = appeared;
    }
}

void PicturePane::loadPicture(const QString& path) {
    m_view.setPicture(DecodePicture(m_files.readFile(path), path, m_view.contentsRect().size()),
                      QStringLiteral("Snapshot: ") + FileNamePart(path));
}

void PicturePane::loadPackPicture(const QString& path, PackKind kind) {
    m_view.setPicture(DecodePackPicture(m_files, path),
                      PackKindText(kind) + QStringLiteral(": ") + FileNamePart(path), true);
}

void PicturePane::clearPicture() {
    m_view.clear();
}

} // namespace vantro
