#pragma once

namespace ostrel {

// Which theme the window uses; it lasts only for the run.
enum class ThemeMode { system, light, dark };

} // namespace ostrel
