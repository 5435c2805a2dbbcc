// scrsave — the copy of the local screen for chat and shell: the console model's 2000
// cells, status rows included. It reads the model only and never draws.
#include "kit/display/scrsave.h"

namespace hw {

// There is one screen page and no display retrace to wait for, so page and fast change
// nothing. The buffer is sized here rather than trusted: a short buffer would otherwise be
// written past its end.
void ScrSave(Door& door, std::vector<uint16_t>& buffer, int16_t page, int16_t fast) {
    (void)page;
    (void)fast;
    Guard(door, [&] {
        buffer.resize(kScreenCells);
        for (int k = 0; k < kScreenCells; ++k) buffer[static_cast<size_t>(k)] = door.console.Cell(k);
    });
}

}  // namespace hw
