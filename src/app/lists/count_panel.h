#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLabel;

namespace vantro {

class ListFilter;
class ListFilterModel;

/// The status bar's count panel, written here and nowhere else, from the state of the list in
/// use: "File Count: <shown> of <all>" while a filter is open on it or it shows part of its rows
/// (a view of the play history, one line per game), where <all> is what the list holds;
/// otherwise the count of the files listed as the set-up or the follow of the folder gave it
/// last (FileCountText), which F5 does not change.
class CountPanel final : public QObject {
    Q_OBJECT
public:
    /// The list in use: its filter model and its filter.
    struct ListInUse {
        const ListFilterModel* model = nullptr;
        const ListFilter* filter = nullptr;
        bool titleView = false;
    };

    CountPanel(QLabel& panel, std::function<ListInUse()> listInUse, QObject* parent = nullptr);

    /// The number of files listed, from the set-up's count or a followed listing; shown at once.
    void setListedCount(qsizetype count);
    /// Writes the panel from the list's state now.
    void show();

private:
    QLabel& m_panel;
    std::function<ListInUse()> m_listInUse;
    qsizetype m_listed = 0;
};

/// The count panel's text for `fileCount` listed files: "File Count: <n>", and in the title view,
/// which holds CaptionTableSize titles at most, "File Count: <titles> of <files>" when the folder
/// holds more files than that, so that the panel agrees with the list and its filter.
QString FileCountText(qsizetype fileCount, bool titleView);

} // namespace vantro
