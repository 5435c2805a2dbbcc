// menu_files_fuzz — arbitrary text as LHALL.CFG or LHALL.DAT through the menu's item reader.
// Besides crashes and undefined behaviour it stops on anything but the kit's RuntimeError
// escaping, on an item or line that holds a line end or a Ctrl-Z, on an item reader whose
// AtEnd disagrees with what NextItem then does, and on a door list with no entry.
//
// Input: [bit 0: LHALL.CFG (1) or LHALL.DAT (0)] [for LHALL.CFG: the caller's name up to
// the first NUL] [the file].
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/menu_files.h"
#include "kit/core/errors.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

void CheckText(std::string_view s) {
    if (s.find_first_of("\r\n\x1a") != std::string_view::npos) hw::fuzz::Fail("a line end inside an item");
}

// Every item the reader gives, checking AtEnd against NextItem at each step.
void WalkItems(std::string_view text) {
    lhall::ItemReader reader(text);
    for (std::size_t n = 0;; ++n) {
        if (n > text.size() + 1) hw::fuzz::Fail("more items than bytes");
        const bool atEnd = reader.AtEnd();
        try {
            CheckText(reader.NextItem(lhall::loc::kMenuFile));
        } catch (const hw::RuntimeError&) {
            if (!atEnd) hw::fuzz::Fail("no item where AtEnd promised one");
            return;
        }
        if (atEnd) hw::fuzz::Fail("an item after AtEnd");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    WalkItems(bytes);
    try {
        if (data[0] & 1) {
            const hw::fuzz::Parts p = hw::fuzz::SplitAt(bytes, std::string_view("\0", 1));
            if (!p.found) return 0;
            lhall::CallerHasAccess(p.after, p.before);
        } else {
            const auto entries = lhall::ReadMenuEntries(bytes);
            if (entries.empty()) hw::fuzz::Fail("a door list without an entry");
            for (const lhall::MenuEntry& e : entries) {
                CheckText(e.title);
                CheckText(e.command);
            }
        }
    } catch (const hw::RuntimeError&) {
    }
    return 0;
}
