#pragma once

#include "settings/app_settings.h"

#include <functional>

namespace vantro::testing {

/// A settings record in which every field but SaveToFile differs from the defaults, as a user
/// who changed them all left it; `change` then adjusts it for one test. Its configuration file
/// is tests/fixtures/config/written.ini.
AppSettings SampleSettings(const std::function<void(AppSettings&)>& change = {});

} // namespace vantro::testing
