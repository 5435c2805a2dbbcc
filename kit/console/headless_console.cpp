// headless_console — the key queue of the console without a terminal; the screen work is
// the TextScreen's.
#include "kit/console/headless_console.h"

namespace hw {

std::string HeadlessConsole::ReadKey() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace hw
