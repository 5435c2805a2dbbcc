// page_sysop — the wait is InputLine of one unechoed key with a short time-out, asked again
// until the page's time is up: the chat starts from the sysop's F10 inside it, and the
// door's chat count says it did.
#include "kit/console/page_sysop.h"

#include <string>

#include "kit/console/input_line.h"
#include "kit/console/status_lines.h"
#include "kit/display/display.h"

namespace hw {
namespace {

constexpr int32_t kBellEverySecs = 10;

// The bell, and the notice for whoever reads the sysop's notices (an attached console, a
// headless door's log).
void Ring(Door& door, const std::string& notice) {
    door.console.Bell();
    door.console.Notice(notice);
}

}  // namespace

bool PageSysop(Door& door, const PageSysopOptions& o) {
    return Guard(door, [&]() -> bool {
        CallerRecord& rec = door.rec;
        const int chatsBefore = door.chatsHeld;
        DisplayText(door, "Paging the sysop...", {.fg = o.fg, .newline = 1});
        const std::string notice = "Node " + std::to_string(rec.nodeNumber) + ": " + rec.userName +
                                   " is paging you; F10 starts a chat.";
        Ring(door, notice);
        const int64_t start = door.clock.NowMs();
        int64_t nextBell = start + kBellEverySecs * 1000;
        for (;;) {
            const int64_t now = door.clock.NowMs();
            if (door.chatsHeld != chatsBefore) {
                UpdateStatusLine(door);
                return true;
            }
            if (now - start >= int64_t{o.seconds} * 1000) break;
            if (rec.carrierLost != 0 && rec.endOnCarrierLoss == 0) return false;
            if (now >= nextBell) {
                Ring(door, notice);
                nextBell += kBellEverySecs * 1000;
            }
            ShowSysopNotice(door, notice);  // put back at every turn: the status refresh draws over it
            // Asked again every second or two: a chat that ended inside one is seen at once after.
            rec.skipNewLine = 1;
            InputLine(door, {.maxLen = 1, .timeoutSecs = 1, .autoEnter = 1, .echo = 0});
            rec.skipNewLine = 0;
        }
        UpdateStatusLine(door);  // the status line back in place of the notice
        DisplayText(door, "The sysop is not answering right now.", {.fg = o.fg, .newline = 1});
        return false;
    });
}

}  // namespace hw
