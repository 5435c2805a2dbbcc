// version — the release number of the Hingework kit, which door programs show beside
// their own. Raised with each release of the kit; nothing else lives here.
#pragma once

#include <string_view>

namespace hw {

inline constexpr std::string_view kKitVersion = "1.0";

}  // namespace hw
