// environment — the process environment, read in one place.
#include "kit/core/environment.h"

#include <cstdlib>

namespace hw {

std::string ProcessEnv(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}

}  // namespace hw
