#include "host/native_settings_store.h"

#include "common/runtime_error.h"
#include "host/settings_commit_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <memory>

namespace vantro::host {

namespace {

constexpr char16_t EscapedByteFirst = 0xDC80; // undecodable bytes, see file_names.h
constexpr char16_t EscapedByteLast = 0xDCFF;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

void appendPercent(QString& out, unsigned byte) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    out.append(u'%');
    out.append(QChar(digits[byte >> 4]));
    out.append(QChar(digits[byte & 0xF]));
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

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

QString EscapeStoreKey(QStringView key) {
    QString escaped;
    escaped.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t unit = key[i].unicode();
        const bool afterHighSurrogate = i > 0 && isHighSurrogate(key[i - 1].unicode());
        if (unit == u'%' || unit == u'\\' || unit == u'/')
            appendPercent(escaped, unit);
        else if (unit >= EscapedByteFirst && unit <= EscapedByteLast && !afterHighSurrogate)
            appendPercent(escaped, unit - 0xDC00);
        else
            escaped.append(QChar(unit));
    }
    return escaped;
}

QString UnescapeStoreKey(QStringView escaped) {
    QString key;
    key.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == u'%' && i + 2 < escaped.size()) {
            const int high = hexValue(escaped[i + 1]);
            const int low = hexValue(escaped[i + 2]);
            if (high >= 0 && low >= 0) {
                const int byte = high * 16 + low;
                key.append(QChar(static_cast<char16_t>(byte < 0x80 ? byte : 0xDC00 + byte)));
                i += 2;
                continue;
            }
        }
        key.append(escaped[i]);
    }
    return key;
}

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
    worker.start([opening] { (*opening)(); });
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
