#include "host/native_settings_store.h"

#include "common/cross_thread.h"
#include "common/runtime_error.h"
#include "host/settings_commit_guard.h"
#include "host/settings_key_escape.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <memory>

namespace vantro::host {

namespace {

// True when QSettings could write the file: the folder exists and is writable, and the file,
// when present, can be opened for writing. Used where status() cannot tell, because QSettings
// keeps the first error (a FormatError from loading hides a later AccessError).
bool canWriteFile(const QString& filePath) {
    const QFileInfo file(filePath);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return false;
    return !file.exists() || (file.isFile() && file.isWritable());
}

} // namespace

NativeSettingsStore::NativeSettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

NativeSettingsStore::~NativeSettingsStore() = default;

std::future<std::unique_ptr<NativeSettingsStore>>
NativeSettingsStore::openInBackground(const QString& filePath, const QStringList& sections,
                                      QThreadPool& worker) {
    QThread* const caller = QThread::currentThread();
    auto opening = std::make_shared<std::packaged_task<std::unique_ptr<NativeSettingsStore>()>>(
        [filePath, sections, caller] {
            auto store = std::make_unique<NativeSettingsStore>(filePath);
            // Opening reads the file and splits it into sections; a section is parsed whole at
            // the first read of any key in it.
            for (const QString& section : sections)
                (void)store->read(section, QStringLiteral("-"), QString());
            // Its deferred saves are then handled by the caller's event loop.
            store->m_settings->moveToThread(caller);
            return store;
        });
    std::future<std::unique_ptr<NativeSettingsStore>> result = opening->get_future();
    StartOn(worker, [opening] { (*opening)(); });
    return result;
}

QString NativeSettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vantro/Vantro.conf");
}

void NativeSettingsStore::checkReadable() {
    // A FormatError (a comment line, say) still leaves the readable keys usable.
    if (m_settings->status() == QSettings::AccessError)
        throw RuntimeError::withNumber(ErrorNumber::PathFileAccessError,
                                       QDir::toNativeSeparators(location()));
}

namespace {

QString settingsKey(const QString& section, const QString& key) {
    return EscapeStoreKey(section) + u'/' + EscapeStoreKey(key);
}

} // namespace

QString NativeSettingsStore::read(const QString& section, const QString& key,
                                  const QString& fallback) {
    const QVariant value = m_settings->value(settingsKey(section, key));
    if (!value.isValid())
        return fallback;
    // A hand-written unquoted "a, b" reads as a list; give it back as it was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void NativeSettingsStore::write(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(settingsKey(section, key), value);
}

void NativeSettingsStore::commit() {
    // The guard is held until the outcome is known.
    RunGuardedCommit(location(), [this] {
        m_settings->sync();
        const QSettings::Status status = m_settings->status();
        // A FormatError only says that a line could not be read; the write itself may have
        // worked.
        const bool failed = status == QSettings::AccessError ||
                            (status == QSettings::FormatError && !canWriteFile(location()));
        if (!failed)
            return;
        const QFileInfo folder(QFileInfo(location()).absolutePath());
        const int number = folder.isDir() && !folder.isWritable()
                               ? ErrorNumber::PermissionDenied
                               : ErrorNumber::PathFileAccessError;
        throw RuntimeError::withNumber(number, QDir::toNativeSeparators(location()));
    });
}

QString NativeSettingsStore::location() const {
    return m_settings->fileName();
}

} // namespace vantro::host
