// menu_rules — the menu's texts and the choice rule.
#include "app/menu_rules.h"

#include <cmath>

#include "kit/core/errors.h"
#include "kit/core/numbers.h"

namespace lhall {

std::string MenuRowText(size_t k, std::string_view title) {
    return " " + std::to_string(k) + " " + std::string(title);
}

bool AsksToQuit(std::string_view answer) { return hw::Upper(answer) == "Q"; }

size_t ChosenEntry(std::string_view answer, size_t count) {
    // An answer too large for a 16-bit number simply names no entry: a caller's typing
    // never ends the door with an error.
    double n = std::floor(hw::NumericValue(answer));
    if (!(n >= 1.0) || n > static_cast<double>(count)) return 0;
    return static_cast<size_t>(n);
}

std::vector<std::string> ApplicationErrorLines(int16_t number, std::string_view currentFile) {
    std::string file(currentFile);
    if (number == hw::err::kFileNotFound) return {"FILE " + file + " NOT FOUND."};
    // 52 is the PC's "bad file name or number"; the kit numbers a bad name 64 of its own.
    if (number == hw::err::kBadFileNumber || number == hw::err::kBadFileName)
        return {file + " IS NOT A VALID FILE NAME."};
    // Past the menu files' size bound, and a FIFO, device or directory in a file's place.
    if (number == hw::err::kOutOfStringSpace) return {"FILE " + file + " IS LARGER THAN 16 MB."};
    if (number == hw::err::kPathFileAccess) return {"FILE " + file + " IS NOT A REGULAR FILE."};
    return {"ERROR #" + std::string(number < 0 ? "" : " ") + std::to_string(number) +
                " NOT DEFINED FOR THIS PROGRAM.",
            "Please report this error to the author of this program."};
}

}  // namespace lhall
