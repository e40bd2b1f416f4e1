#include "host/qt_settings_store.h"

#include "common/runtime_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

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
/// Removes the lock file of `filePath` when a writer that was killed left it empty. QSettings
/// creates its lock and then writes its process id into it; an empty lock cannot be told from a
/// live one, so every later save would wait for its 30-second stale time. A live writer fills
/// its lock at once, so a lock still empty after a second is abandoned.
void clearAbandonedLock(const QString& filePath) {
    const QString lockPath = filePath + QStringLiteral(".lock");
    QFileInfo lock(lockPath);
    if (!lock.exists() || lock.size() != 0)
        return;
    const qint64 ageMs = lock.lastModified().msecsTo(QDateTime::currentDateTime());
    if (ageMs >= 0 && ageMs < 1000)
        QThread::msleep(static_cast<unsigned long>(1000 - ageMs));
    lock.refresh();
    if (lock.exists() && lock.size() == 0)
        QFile::remove(lockPath);
}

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

QtSettingsStore::QtSettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vantro/Vantro.conf");
}

void QtSettingsStore::checkReadable() {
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

QString QtSettingsStore::read(const QString& section, const QString& key, const QString& fallback) {
    const QVariant value = m_settings->value(settingsKey(section, key));
    if (!value.isValid())
        return fallback;
    // A hand-written unquoted "a, b" reads as a list; give it back as it was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void QtSettingsStore::write(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(settingsKey(section, key), value);
}

void QtSettingsStore::commit() {
    clearAbandonedLock(location());
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    // A FormatError only says that a line could not be read; the write itself may have worked.
    const bool failed = status == QSettings::AccessError ||
                        (status == QSettings::FormatError && !canWriteFile(location()));
    if (!failed)
        return;
    const QFileInfo folder(QFileInfo(location()).absolutePath());
    const int number = folder.isDir() && !folder.isWritable() ? ErrorNumber::PermissionDenied
                                                              : ErrorNumber::PathFileAccessError;
    throw RuntimeError::withNumber(number, QDir::toNativeSeparators(location()));
}

QString QtSettingsStore::location() const {
    return m_settings->fileName();
}

} // namespace vantro::host
