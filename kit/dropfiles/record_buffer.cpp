// record_buffer — field access by offset, one-record reads and in-place record writes.
#include "kit/dropfiles/record_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "kit/core/errors.h"
#include "kit/core/files.h"

namespace hw {
namespace {

bool IsPadding(char c) { return c == ' ' || c == '\0'; }

// When the string is all padding, the first loop runs to the end and the second has nothing to do,
// so the result is empty. Zero bytes between other characters are kept.
std::string TrimPadding(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && IsPadding(s[b])) ++b;
    while (e > b && IsPadding(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

uint8_t RecordBuffer::GetByte(Field f) const {
    assert(f.size == 1 && f.offset < bytes_.size());
    return bytes_[f.offset];
}

int16_t RecordBuffer::GetLe16(Field f) const {
    assert(f.size == 2 && f.offset + 2 <= bytes_.size());
    // The bytes are joined as an unsigned value and then reinterpreted, so FF FF becomes 65535 and
    // then -1.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes_[f.offset] | bytes_[f.offset + 1] << 8));
}

int32_t RecordBuffer::GetLe32(Field f) const {
    assert(f.size == 4 && f.offset + 4 <= bytes_.size());
    uint32_t v = 0;
    // Each byte is widened to uint32_t before the shift, because a top byte of 0x80 or more would
    // otherwise land in the sign bit of an int.
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[f.offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string RecordBuffer::GetText(Field f) const {
    assert(f.offset + f.size <= bytes_.size());
    return std::string(reinterpret_cast<const char*>(bytes_.data() + f.offset), f.size);
}

std::string RecordBuffer::GetTrimmed(Field f) const { return TrimPadding(GetText(f)); }

// Differs from GetTrimmed only for zero bytes inside the text: A, zero, B becomes "A B" here but
// keeps its zero byte there.
std::string RecordBuffer::GetZeroPadded(Field f) const {
    std::string s = GetText(f);
    for (char& c : s)
        if (c == '\0') c = ' ';
    return TrimPadding(std::move(s));
}

bool RecordBuffer::GetFlagText(Field f) const { return GetText(f) == "-1"; }

void RecordBuffer::PutByte(Field f, uint8_t value) {
    assert(f.size == 1 && f.offset < bytes_.size());
    bytes_[f.offset] = value;
}

void RecordBuffer::PutLe16(Field f, int16_t value) {
    assert(f.size == 2 && f.offset + 2 <= bytes_.size());
    // Splitting the unsigned form keeps negative values exact: -2 is FFFE and is stored as FE, FF.
    auto u = static_cast<uint16_t>(value);
    bytes_[f.offset] = static_cast<uint8_t>(u & 0xFF);
    bytes_[f.offset + 1] = static_cast<uint8_t>(u >> 8);
}

void RecordBuffer::PutLe32(Field f, int32_t value) {
    assert(f.size == 4 && f.offset + 4 <= bytes_.size());
    auto u = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) bytes_[f.offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void RecordBuffer::PutText(Field f, std::string_view text) {
    assert(f.offset + f.size <= bytes_.size());
    // The loop runs over the field, not the text, so leftovers of a longer old value are blanked
    // and a text that is too long is cut without an error.
    for (size_t i = 0; i < f.size; ++i)
        bytes_[f.offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

void RecordBuffer::PutFlagText(Field f, bool on) { PutText(f, on ? "-1" : " 0"); }

void RecordBuffer::Fill(Field f, uint8_t value) {
    assert(f.offset + f.size <= bytes_.size());
    for (size_t i = 0; i < f.size; ++i) bytes_[f.offset + i] = value;
}

RecordRead ReadRecord(const std::string& path, size_t length, int64_t number, int16_t location) {
    Fd f = OpenRegularFile(path, O_RDONLY, location);
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) ThrowErrno(location);
    RecordRead r;
    // Lets a caller tell a record past the end of the file from one that really holds zeros, since
    // both give the same bytes.
    r.fileLength = st.st_size;
    r.bytes.assign(length, 0);
    // Record 3 of 400 bytes starts at 800. The number must be at least 1, as 0 would give a
    // negative offset.
    auto offset = static_cast<off_t>((number - 1) * static_cast<int64_t>(length));
    size_t got = 0;
    // pread may return fewer bytes than asked for, so each pass continues after those already
    // read; an interrupted call is simply repeated.
    while (got < length) {
        ssize_t n = ::pread(f.get(), r.bytes.data() + got, length - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(location);
        }
        if (n == 0) break;  // end of file: the rest stays zero
        got += static_cast<size_t>(n);
    }
    return r;
}

void WriteRecords(std::span<const RecordWrite> writes) {
    std::vector<Fd> files;
    files.reserve(writes.size());
    for (const RecordWrite& w : writes) {
        int flags = O_WRONLY | (w.appendRecordLength > 0 ? O_CREAT : 0);
        // Opened in the order of writes, so files[k] belongs to writes[k] in the second loop.
        files.push_back(OpenRegularFile(w.path, flags, w.location));
    }
    for (size_t k = 0; k < writes.size(); ++k) {
        const RecordWrite& w = writes[k];
        int fd = files[k].get();
        off_t offset = w.offset;
        if (w.appendRecordLength > 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0) ThrowErrno(w.location);
            auto len = static_cast<off_t>(w.appendRecordLength);
            // The integer division drops a partial record at the end: with length 64 and a file of
            // 200 bytes the offset is 192, and the last 8 bytes are overwritten. The size is taken
            // just before this write, so it includes records appended earlier in the same call.
            offset = st.st_size / len * len;
        }
        size_t done = 0;
        while (done < w.bytes.size()) {
            ssize_t n = ::pwrite(fd, w.bytes.data() + done, w.bytes.size() - done,
                                 offset + static_cast<off_t>(done));
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowErrno(w.location);
            }
            done += static_cast<size_t>(n);
        }
        // EINVAL and EROFS mean that the descriptor does not support syncing, not that the data
        // failed to be written, so they are not errors here.
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(w.location);
    }
}

}  // namespace hw
