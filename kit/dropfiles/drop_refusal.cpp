// drop_refusal — see the header.
#include "kit/dropfiles/drop_refusal.h"

namespace hw {

void RefuseDropFile(Door& door, std::string message, int16_t location) {
    door.console.Notice(message);
    throw DropFileRefused(std::move(message), location);
}

}  // namespace hw
