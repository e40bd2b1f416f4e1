#pragma once

#include <QString>

namespace vantro::host {

/// The per-user settings store: texts addressed by section and key.
/// Keys are kept exactly, letter case included, whatever characters they hold.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// Throws RuntimeError when the store exists but could not be read.
    virtual void checkReadable() = 0;

    /// The stored text, or `fallback` when the key is absent.
    virtual QString read(const QString& section, const QString& key, const QString& fallback) = 0;

    /// Stores `value`; it becomes permanent with the next commit().
    virtual void write(const QString& section, const QString& key, const QString& value) = 0;

    /// Makes all writes permanent at once; the store is never left half-written.
    /// Throws RuntimeError naming the reason when it cannot be written.
    virtual void commit() = 0;

    /// Where the store keeps its data, for messages.
    virtual QString location() const = 0;
};

} // namespace vantro::host
