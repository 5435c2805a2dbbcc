// display_stopgap — TEST-ONLY weak stand-ins; see the header. Remove once the status lines
// and the carrier handler are on main.
#include "tests/support/display_stopgap.h"

#include "kit/console/status_lines.h"
#include "kit/core/watch.h"

namespace hw {

__attribute__((weak)) void UpdateStatusLine(Door&) {}
__attribute__((weak)) void HandleCarrierLoss(Door&) {}

}  // namespace hw
