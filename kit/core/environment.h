// environment — the door's view of its environment variables. The kit reads them only
// through the Door's lookup (door.env), which is the process environment in a real door and
// whatever a test gives it; ProcessEnv is the one place that reads the real one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hw {

/// Looks up an environment variable; "" when it is not set.
using EnvLookup = std::function<std::string(std::string_view name)>;

/// The process environment.
std::string ProcessEnv(std::string_view name);

}  // namespace hw
