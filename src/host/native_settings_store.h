#pragma once

#include "host/settings_store.h"

#include <QSettings>
#include <QThreadPool>

#include <future>
#include <memory>

namespace vantro::host {

/// The settings store kept by QSettings in INI form at one file.
/// Keys are escaped so that any file name round-trips exactly: "%", "\" and "/" (which QSettings
/// would read as group separators) and undecodable bytes become %XX (settings_key_escape.h).
/// With the POSIX services each commit holds flock() on "<file>.guard", a file kept beside the
/// store, so that commits of several instances run one at a time; under it a lock file that a
/// killed writer left empty is removed at once (see settings_commit_guard.h).
class NativeSettingsStore final : public SettingsStore {
public:
    /// A store at `filePath`.
    explicit NativeSettingsStore(const QString& filePath);
    ~NativeSettingsStore() override;

    /// The user's store: Vantro/Vantro.conf in the user's configuration folder.
    static QString defaultFilePath();

    /// Opens the store at `filePath` on a thread of `worker`, which reads its file and parses the
    /// sections named in `sections` while the caller goes on; get() on the result waits for it.
    /// The store then belongs to the calling thread, as one made there would.
    static std::future<std::unique_ptr<NativeSettingsStore>>
    openInBackground(const QString& filePath, const QStringList& sections, QThreadPool& worker);

    void checkReadable() override;
    QString read(const QString& section, const QString& key, const QString& fallback) override;
    void write(const QString& section, const QString& key, const QString& value) override;
    void commit() override;
    QString location() const override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace vantro::host
