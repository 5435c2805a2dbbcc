// display_stopgap — TEST-ONLY weak stand-ins; see the header. Remove once the status lines
// and the drop-file dispatch are on main.
#include "tests/support/display_stopgap.h"

#include "kit/console/status_lines.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/putsys.h"

namespace hw {

__attribute__((weak)) void UpdateStatusLine(Door&) {}
__attribute__((weak)) bool GetSys(Door&) { return true; }
__attribute__((weak)) void PutSys(Door&) {}

}  // namespace hw
