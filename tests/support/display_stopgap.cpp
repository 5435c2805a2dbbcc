// display_stopgap — TEST-ONLY weak stand-ins; see the header. Remove once the drop-file
// dispatch and the screen save are on main.
#include "tests/support/display_stopgap.h"

#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/putsys.h"
#include "kit/display/scrsave.h"

namespace hw {

__attribute__((weak)) bool GetSys(Door&) { return true; }
__attribute__((weak)) void PutSys(Door&) {}
__attribute__((weak)) void ScrSave(Door&, std::vector<uint16_t>&, int16_t, int16_t) {}

}  // namespace hw
