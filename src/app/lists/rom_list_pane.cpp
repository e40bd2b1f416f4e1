#include "app/lists/rom_list_pane.h"

#include "app/base/program_state.h"
#include "app/base/twips.h"
#include "app/lists/count_panel.h"
#include "app/lists/file_list_box.h"
#include "app/lists/folder_follow.h"
#include "app/lists/followed_listing.h"
#include "app/lists/list_filter.h"
#include "app/lists/list_filter_model.h"
#include "app/lists/rom_list_model.h"
#include "app/lists/rom_tool_tips.h"
#include "app/lists/sorted_list_box.h"
#include "history/game_history.h"
#include "host/file_names.h"
#include "identify/dat_files.h"
#include "identify/rom_identities.h"
#include "titles/edit_title.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

namespace vantro {

namespace {

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

RomListPane::RomListPane(ProgramState& state, host::Host& host, QWidget& parent, QLabel& countPanel)
    : QObject(&parent), m_state(state), m_host(host) {
    buildLists(parent, countPanel);
    connectKeys();
    connectFacts();
    m_boxClosedPoll.setInterval(BoxClosedPollMs);
    connect(&m_boxClosedPoll, &QTimer::timeout, this, &RomListPane::showWaitingListing);
    m_titleRetry.setInterval(TitleRetryMs);
    connect(&m_titleRetry, &QTimer::timeout, this, &RomListPane::retryTitles);
    m_checkAgain.setSingleShot(true);
    m_checkAgain.setInterval(CheckAgainAfterMs);
    connect(&m_checkAgain, &QTimer::timeout, this, [this] {
        identities().datsMayHaveChanged();
        if (m_identifying)
            identifyListed();
    });
}

RomListPane::~RomListPane() = default;

void RomListPane::buildLists(QWidget& parent, QLabel& countPanel) {
    flbRomFiles = new FileListBox(m_host.files, &parent);
    flbRomFiles->setObjectName(QStringLiteral("flbRomFiles"));
    flbRomFiles->setGeometry(PixelRect(120, 120, 2415, 3405));
    flbRomFiles->setAccessibleName(QStringLiteral("ROM files"));

    lstRomFiles = new SortedListBox(&parent);
    lstRomFiles->setObjectName(QStringLiteral("lstRomFiles"));
    lstRomFiles->setGeometry(PixelRect(2760, 240, 2055, 2205));
    lstRomFiles->setAccessibleName(QStringLiteral("ROM titles"));

    // The title view's rows stand for the ROMs their titles name in the title table, each the
    // entry that the table's search by title gives, found once as the titles go in.
    lstRomFiles->titles().setRoms(flbRomFiles->roms(), [this](const QStringList& titles) {
        QStringList fileNames;
        fileNames.reserve(titles.size());
        const TitleIndex index(m_state.captions);
        for (const QString& title : titles) {
            const int entry = title.isEmpty() ? -1 : index.entryOf(title);
            fileNames << (entry < 0 ? QString() : m_state.captions[std::size_t(entry)].FileName);
        }
        return fileNames;
    });
    m_toolTips =
        std::make_unique<RomToolTips>(*flbRomFiles, *lstRomFiles, m_host.files, identities(),
                                      m_state.settings.FilePattern, m_state.history.get());
    fileFilter = new ListFilter(*flbRomFiles, QStringLiteral("txtFileFilter"));
    titleFilter = new ListFilter(*lstRomFiles, QStringLiteral("txtTitleFilter"));
    m_count = new CountPanel(
        countPanel,
        [this] {
            // The list whose filter is open, else the view in use.
            const bool titles = titleView();
            const bool titleList = titleFilter->isOpen() || (titles && !fileFilter->isOpen());
            ChoiceListView* list = titleList ? static_cast<ChoiceListView*>(lstRomFiles)
                                             : static_cast<ChoiceListView*>(flbRomFiles);
            return CountPanel::ListInUse{list->filterModel(), titleList ? titleFilter : fileFilter,
                                         titles};
        },
        this);
    for (ChoiceListView* list :
         {static_cast<ChoiceListView*>(flbRomFiles), static_cast<ChoiceListView*>(lstRomFiles)}) {
        const ListFilterModel* model = list->filterModel();
        connect(model, &QAbstractItemModel::modelReset, m_count, &CountPanel::show);
        connect(model, &QAbstractItemModel::layoutChanged, m_count, &CountPanel::show);
        connect(model, &QAbstractItemModel::rowsInserted, m_count, &CountPanel::show);
        connect(model, &QAbstractItemModel::rowsRemoved, m_count, &CountPanel::show);
    }
    connect(fileFilter, &ListFilter::changed, m_count, &CountPanel::show);
    connect(titleFilter, &ListFilter::changed, m_count, &CountPanel::show);
    const auto launch = [this] { emit launchRequested(); };
    fileMenu = new ListContextMenu(*flbRomFiles, {launch, {}, [this] { return chosenFile(); }},
                                   m_host.dialogs);
    titleMenu = new ListContextMenu(
        *lstRomFiles, {launch, [this] { EditTitle(); }, [this] { return chosenTitleRom(); }},
        m_host.dialogs);
    updateEmptyHint();
}

void RomListPane::connectKeys() {
    connect(flbRomFiles, &QListView::doubleClicked, this, &RomListPane::launchRequested);
    connect(lstRomFiles, &QListView::doubleClicked, this, &RomListPane::launchRequested);
    connect(flbRomFiles, &FileListBox::keyPressed, this, [this](int key) {
        if (isEnterKey(key)) {
            emit launchRequested();
        } else if (key == Qt::Key_F5) {
            flbRomFiles->refresh();
            announceChosenIfChanged();
        }
    });
    connect(lstRomFiles, &SortedListBox::keyReleased, this,
            [this](int key, Qt::KeyboardModifiers modifiers) {
                if (isEnterKey(key))
                    emit launchRequested();
                if (key == Qt::Key_F5)
                    FillTitleList();
                // The keypad's Enter comes with the keypad modifier: both Enter keys behave alike.
                const bool shiftAlone = (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
                if (key == Qt::Key_F2 || (isEnterKey(key) && shiftAlone))
                    EditTitle();
            });
    // Only the list in use speaks for the chosen ROM; the other one is hidden.
    connect(flbRomFiles, &FileListBox::chosen, this, [this] {
        if (!titleView())
            announceChosen();
    });
    connect(lstRomFiles, &SortedListBox::chosen, this, [this] {
        if (titleView())
            announceChosen();
    });
    // Rows that go (a filter that hides the chosen one, say) can take the choice with them
    // without a word from the list.
    for (ChoiceListView* list :
         {static_cast<ChoiceListView*>(flbRomFiles), static_cast<ChoiceListView*>(lstRomFiles)}) {
        const auto check = [this, list] {
            if ((list == lstRomFiles) == titleView())
                announceChosenIfChanged();
        };
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, check);
        connect(list->model(), &QAbstractItemModel::modelReset, this, check);
        connect(list->model(), &QAbstractItemModel::layoutChanged, this, check);
    }
}

void RomListPane::announceChosen() {
    m_announced = chosenRom();
    emit chosenChanged();
}

void RomListPane::announceChosenIfChanged() {
    if (chosenRom().fileName != m_announced.fileName)
        announceChosen();
}

// ---- The chosen ROM -----------------------------------------------------------------------------

bool RomListPane::titleView() const {
    return m_state.settings.UseCustomListBox;
}

int RomListPane::chosenTitleEntry() const {
    const int chosen = lstRomFiles->chosenIndex();
    if (chosen < 0)
        return -1;
    return CustomCaptions_SearchIndex(m_state.captions, u"title", lstRomFiles->itemText(chosen));
}

ChosenRom RomListPane::chosenFile() const {
    return {flbRomFiles->folder(), flbRomFiles->itemText(flbRomFiles->chosenIndex())};
}

ChosenRom RomListPane::chosenTitleRom() const {
    const int entry = chosenTitleEntry();
    return {m_state.settings.RomFolder,
            entry < 0 ? QString() : m_state.captions[std::size_t(entry)].FileName};
}

ChosenRom RomListPane::chosenRom() const {
    return titleView() ? chosenTitleRom() : chosenFile();
}

void RomListPane::chooseRom(const ChosenRom& rom) {
    // The same folder, whatever the separators: a folder chosen again in the settings comes back
    // with a final one.
    const bool sameFolder = QDir::cleanPath(rom.folder) == QDir::cleanPath(flbRomFiles->folder());
    const QString fileName = sameFolder ? rom.fileName : QString();
    if (titleView())
        chooseTitleOf(fileName);
    else
        flbRomFiles->setChosenIndex(
            fileName.isEmpty() ? -1 : int(flbRomFiles->items().indexOf(fileName)));
    announceChosen();
}

void RomListPane::chooseTitleOf(const QString& fileName) {
    const int entry = fileName.isEmpty() ? -1 : IndexOfFileName(m_state.captions, fileName);
    lstRomFiles->setChosenIndex(
        entry < 0 ? -1 : lstRomFiles->rowOf(m_state.captions[std::size_t(entry)].Caption));
}

bool RomListPane::actOnChosenRom(const RomAction& action) {
    if (!titleView()) {
        ChosenRom rom = chosenFile();
        return action(rom.fileName, rom.folder);
    }
    QString& folder = m_state.settings.RomFolder;
    const int entry = chosenTitleEntry();
    if (entry < 0) {
        QString none;
        return action(none, folder);
    }
    // The action may open boxes, and the table may change meanwhile: it works on the ROM's name,
    // which goes back to the ROM's entry afterwards, found again by the name it had.
    const QString chosenName = m_state.captions[std::size_t(entry)].FileName;
    QString fileName = chosenName;
    const bool done = action(fileName, folder);
    if (fileName != chosenName) {
        const int now = IndexOfFileName(m_state.captions, chosenName);
        if (now >= 0)
            m_state.captions[std::size_t(now)].FileName = fileName;
    }
    return done;
}

// ---- The set-up's steps -------------------------------------------------------------------------

void RomListPane::setPattern(const QString& pattern) {
    flbRomFiles->setPattern(pattern);
}

void RomListPane::setFolder(const QString& folder) {
    // Watched first: a file that comes while the folder is listed, or while a box of the set-up
    // is open afterwards, is listed again by the follow.
    if (m_folderFollow != nullptr)
        m_folderFollow->follow(folder, flbRomFiles->pattern());
    flbRomFiles->setFolder(folder);
    updateEmptyHint();
    // A new folder or pattern from the set-up: its ROMs are checked, and no result of the folder
    // checked before answers for them.
    if (m_identifying)
        identifyListed();
}

int RomListPane::fileCount() {
    return flbRomFiles->count();
}

void RomListPane::showViewInUse(bool folderJustListed) {
    if (titleView()) {
        // The folder was listed a moment ago by the set-up: the titles use that listing rather
        // than reading the folder a second time.
        if (folderJustListed)
            LoadTitlesFromList();
        else
            ReloadTitles();
        lstRomFiles->setVisible(true);
        flbRomFiles->setVisible(false);
    } else {
        flbRomFiles->setVisible(true);
        lstRomFiles->setVisible(false);
    }
    announceChosenIfChanged();
}

void RomListPane::stopFollowing() {
    if (m_folderFollow != nullptr)
        m_folderFollow->stop();
    m_waitingListing.reset();
    m_boxClosedPoll.stop();
}

void RomListPane::followListedFolder() {
    if (m_folderFollow != nullptr)
        m_folderFollow->follow(flbRomFiles->folder(), flbRomFiles->pattern());
}

void RomListPane::place(const QRect& pixels) {
    flbRomFiles->setGeometry(pixels);
    flbRomFiles->setFocus();
    if (titleView()) {
        lstRomFiles->setGeometry(pixels);
        lstRomFiles->setFocus();
    }
}

void RomListPane::closeFilters() {
    fileFilter->close();
    titleFilter->close();
}

void RomListPane::updateEmptyHint() {
    const QString hint = QStringLiteral("No ROMs in ") +
                         host::DisplayFileName(flbRomFiles->folder()) +
                         QStringLiteral("\nOptions → Vantro Settings chooses the ROM folder");
    flbRomFiles->setEmptyHint(hint);
    lstRomFiles->setEmptyHint(hint);
}

// ---- The title view -----------------------------------------------------------------------------

void RomListPane::ReloadTitles() {
    flbRomFiles->refresh();
    LoadTitlesFromList();
}

void RomListPane::LoadTitlesFromList() {
    LoadCustomCaptions(m_state.captions, flbRomFiles->items().toStringList(), m_host);
    CustomCaptions_TagDuplicates(m_state.captions);
    FillTitleList();
    m_titlesBehind = false;
    m_titleRetry.stop();
}

void RomListPane::FillTitleList() {
    // The chosen ROM is known by the name last announced: the table may have new titles already.
    const QString chosen = titleView() ? m_announced.fileName : QString();
    lstRomFiles->setTexts(TitleListItems(m_state.captions));
    if (!chosen.isEmpty())
        chooseTitleOf(chosen);
    announceChosenIfChanged();
}

void RomListPane::EditTitle() {
    const int chosen = lstRomFiles->chosenIndex();
    const std::optional<QString> title =
        chosen < 0 ? std::nullopt : std::optional<QString>(lstRomFiles->itemText(chosen));
    // The ROM keeps its title while the box is open, so the title finds its row afterwards.
    if (const auto newTitle = vantro::EditTitle(m_state.captions, title, m_host))
        lstRomFiles->setItemText(lstRomFiles->rowOf(*title), *newTitle);
}

} // namespace vantro
