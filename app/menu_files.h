// menu_files — the menu's two files: LHALL.CFG (who may come in) and LHALL.DAT (the door
// list), read with the item rules below. Reads files and text only; never shows anything
// and never writes a file. Faults are RuntimeError with the kit's numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lhall {

/// Location codes of the menu's own steps, logged with an unresolved error.
namespace loc {
inline constexpr int16_t kAccessFile = 4;  ///< reading LHALL.CFG
inline constexpr int16_t kMenuFile = 8;    ///< reading LHALL.DAT
inline constexpr int16_t kRunEntry = 10;   ///< starting a chosen entry
}  // namespace loc

/// Reads items and whole lines from a text.
///
/// Item rules: leading blanks are skipped; an item that begins with a double quote runs to
/// the next double quote (or, when the line has none, to the end of the line), and the rest
/// up to the next comma or line end is dropped; any other item runs to the next comma or the
/// end of the line, without its trailing blanks. A comma followed by the line end gives one
/// empty item. Empty lines between items are skipped, so blank lines in LHALL.DAT never
/// shift the pairs, and blank lines at the end of a file are not items. Line ends are CR LF,
/// LF or CR; a Ctrl-Z ends the text, as it did in files made on DOS.
class ItemReader {
public:
    explicit ItemReader(std::string_view text);

    /// True when no further item can be read (only blanks and line ends are left).
    bool AtEnd() const;
    /// The next item; RuntimeError 62 (input past end) with location when there is none.
    std::string NextItem(int16_t location);
    /// The rest of the current line, blanks included, without its line end; at the start of
    /// a line, that whole line. RuntimeError 62 at the end of the text.
    std::string NextLine(int16_t location);

private:
    bool AtLineEnd() const;
    void SkipLineEnd();
    std::string_view text_;
    size_t pos_{0};
    bool afterComma_{false};  ///< the last item ended at a comma: a line end is an empty item
};

/// The caller may come in: items 1-4 are skipped, N is the numeric value of item 5; N = 0
/// lets everybody in; otherwise N whole lines are read (all of them, even after a match)
/// and one equal to userName ignoring letter case, with no trimming, lets the caller in. A
/// negative N reads nothing and lets nobody in. RuntimeError 62 when the text is too short,
/// 6 when N does not fit 16 bits.
bool CallerHasAccess(std::string_view accessText, std::string_view userName);

struct MenuEntry {
    std::string title;
    std::string command;
};

/// The entries of a door list: its items taken in pairs, title then command; a last
/// unpaired item is ignored. RuntimeError 9 when there is not one whole pair.
std::vector<MenuEntry> ReadMenuEntries(std::string_view listText);

/// The same for the files LHALL.CFG and LHALL.DAT in the current directory, found by their
/// bare names ignoring letter case. RuntimeError 53 when the file is missing, 75 when it is
/// no regular file (a FIFO is never waited on), 14 when it holds more than 16 MiB.
bool ReadAccessFile(std::string_view userName);
std::vector<MenuEntry> ReadMenuFile();

}  // namespace lhall
