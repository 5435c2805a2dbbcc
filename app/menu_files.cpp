// menu_files — the item reader and the two menu files.
#include "app/menu_files.h"

#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/numbers.h"

namespace lhall {
namespace {

// The most either menu file may hold: far beyond any real door list, small enough that a
// runaway file cannot take the memory of a door per node.
constexpr std::size_t kMaxMenuFileBytes = 16 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && hw::Upper(a) == hw::Upper(b);
}

}  // namespace

// The reader keeps a view, not a copy, so the text given must outlive it. Cutting at the first
// Ctrl-Z here lets every later test against the size stop there too.
ItemReader::ItemReader(std::string_view text) : text_(text) {
    size_t eof = text_.find('\x1a');
    if (eof != std::string_view::npos) text_ = text_.substr(0, eof);
}

bool ItemReader::AtLineEnd() const {
    return pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n');
}

// CR LF is taken as one line end, while LF LF counts as two, so the empty line between them stays
// visible to NextLine.
void ItemReader::SkipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
}

bool ItemReader::AtEnd() const {
    // A comma just read still owes an item even when nothing follows: "a," holds two items, "a"
    // and an empty one.
    if (afterComma_) return false;
    for (size_t i = pos_; i < text_.size(); ++i)
        if (!IsBlank(text_[i]) && text_[i] != '\r' && text_[i] != '\n') return false;
    return true;
}

std::string ItemReader::NextItem(int16_t location) {
    for (;;) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) {
            // Past the end, a pending comma yields its empty item once; clearing the flag makes
            // the next call throw.
            if (!afterComma_) throw hw::RuntimeError(hw::err::kInputPastEnd, location);
            afterComma_ = false;
            return {};
        }
        if (!AtLineEnd()) break;
        SkipLineEnd();
        // A line end right after a comma is the empty item itself; without a comma it was a blank
        // line, and the loop goes on to the next one.
        if (afterComma_) {
            afterComma_ = false;
            return {};
        }
    }
    afterComma_ = false;
    std::string item;
    // For "Chess, fast" x,run the item is Chess, fast: the comma inside the quotes is kept and the
    // x is dropped.
    if (text_[pos_] == '"') {
        size_t start = ++pos_;
        while (pos_ < text_.size() && !AtLineEnd() && text_[pos_] != '"') ++pos_;
        item.assign(text_.substr(start, pos_ - start));
        if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
        while (pos_ < text_.size() && !AtLineEnd() && text_[pos_] != ',') ++pos_;
    } else {
        size_t start = pos_;
        while (pos_ < text_.size() && !AtLineEnd() && text_[pos_] != ',') ++pos_;
        size_t end = pos_;
        while (end > start && IsBlank(text_[end - 1])) --end;
        item.assign(text_.substr(start, end - start));
    }
    if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        afterComma_ = true;
    } else {
        // Taking the line end along with the item leaves the position at the start of the next
        // line, where CallerHasAccess begins reading whole names.
        SkipLineEnd();
    }
    return item;
}

std::string ItemReader::NextLine(int16_t location) {
    // Unlike NextItem, an empty line is returned as an empty string, so a blank line among the
    // names uses up one of the N.
    if (pos_ >= text_.size()) throw hw::RuntimeError(hw::err::kInputPastEnd, location);
    afterComma_ = false;
    size_t start = pos_;
    while (pos_ < text_.size() && !AtLineEnd()) ++pos_;
    std::string line(text_.substr(start, pos_ - start));
    SkipLineEnd();
    return line;
}

bool CallerHasAccess(std::string_view accessText, std::string_view userName) {
    ItemReader reader(accessText);
    for (int i = 1; i <= 4; ++i) reader.NextItem(loc::kAccessFile);
    int16_t names = hw::TextToInt16(reader.NextItem(loc::kAccessFile), loc::kAccessFile);
    if (names == 0) return true;
    bool granted = false;
    // Every name line is read even after a match, so a list shorter than it says is an
    // error whoever calls.
    for (int i = 0; i < names; ++i)
        if (EqualsIgnoringCase(reader.NextLine(loc::kAccessFile), userName)) granted = true;
    return granted;
}

std::vector<MenuEntry> ReadMenuEntries(std::string_view listText) {
    size_t items = 0;
    // A first pass counts with the same rules the second pass reads by, so filling the pairs
    // cannot run past the end. Five items give two entries, and the fifth is left unread.
    for (ItemReader counter(listText); !counter.AtEnd(); ++items) counter.NextItem(loc::kMenuFile);
    size_t count = items / 2;
    if (count == 0) throw hw::RuntimeError(hw::err::kSubscriptOutOfRange, loc::kMenuFile);
    std::vector<MenuEntry> entries(count);
    ItemReader reader(listText);
    for (MenuEntry& e : entries) {
        e.title = reader.NextItem(loc::kMenuFile);
        e.command = reader.NextItem(loc::kMenuFile);
    }
    return entries;
}

bool ReadAccessFile(std::string_view userName) {
    return CallerHasAccess(
        hw::ReadBoundedFile(hw::ResolvePath("LHALL.CFG"), kMaxMenuFileBytes, loc::kAccessFile),
        userName);
}

std::vector<MenuEntry> ReadMenuFile() {
    return ReadMenuEntries(
        hw::ReadBoundedFile(hw::ResolvePath("LHALL.DAT"), kMaxMenuFileBytes, loc::kMenuFile));
}

}  // namespace lhall
