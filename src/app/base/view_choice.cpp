/*
 * Writes one View menu choice to the settings store and commits it straight away.
 */
#include "app/base/view_choice.h"

#include "common/runtime_error.h"
#include "host/settings_store.h"
#include "settings/app_settings.h"

#include <cstdio>

namespace vantro {

void KeepViewChoice(host::SettingsStore& store, const QString& key, const QString& value) {
    try {
        store.write(SettingsSection, key, value);
        store.commit();
    } catch (const RuntimeError& error) {
        // A RuntimeError from writing or committing is only reported; the caller carries on.
        std::fprintf(stderr, "vantro: the view chosen was not kept: %s\n",
                     error.description().toLocal8Bit().constData());
    }
}

} // namespace vantro
