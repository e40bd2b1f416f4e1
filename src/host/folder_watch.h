#pragma once

#include <QObject>
#include <QString>

namespace vantro::host {

/// Tells when the list of names in one folder may have changed. It reports on the event loop of
/// the thread it lives on.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Watches `folder` from now on, in place of any folder watched before; an empty text watches
    /// nothing. A folder that is missing, or goes away, is waited for: when it is there again,
    /// changed() tells.
    virtual void watch(const QString& folder) = 0;

signals:
    /// Names were added to, removed from or renamed in the folder, or the folder went away or
    /// came back. Several changes close together may give one signal or several.
    void changed();
    /// A file of the folder was written and closed: its content may have changed under the same
    /// name. Where the system does not tell of it, never sent (a new size or time is then seen
    /// at the next listing).
    void filesWritten();
};

} // namespace vantro::host
