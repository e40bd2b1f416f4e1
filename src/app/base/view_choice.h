#pragma once

#include <QString>

namespace vantro {

namespace host {
class SettingsStore;
}

/// Keeps a choice made in the View menu in the settings store's section of the settings, at
/// once; a store that cannot be written is told on standard error (the choice still holds).
void KeepViewChoice(host::SettingsStore& store, const QString& key, const QString& value);

} // namespace vantro
