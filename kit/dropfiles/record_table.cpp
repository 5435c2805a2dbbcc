// record_table — the table walk in both directions and the shared field codecs.
#include "kit/dropfiles/record_table.h"

#include "kit/core/errors.h"

namespace hw::records {

void DecodeRecord(CallerRecord& rec, std::span<const RecordRow> rows, const RecordBuffer& b,
                  Uses uses, int16_t location) {
    for (const RecordRow& row : rows) {
        // With uses 2, a row whose read bits are 1 is skipped and its member keeps its value,
        // while a row with 3 runs.
        if ((row.read & uses) == 0) continue;
        // The visit recovers the member type that the row was built with, so codec and member
        // always match without a cast.
        std::visit([&](const auto& f) { f.codec.read(rec, f.member, b, row.field, location); },
                   row.bound);
    }
}

// Takes the kept bytes by value, so the caller's copy stays as it was read even when a codec
// throws halfway. Bytes that no running row covers pass through unchanged.
std::vector<uint8_t> EncodeRecord(std::vector<uint8_t> kept, size_t length,
                                  std::span<const RecordRow> rows, const WriteContext& c,
                                  Uses uses) {
    // Must come before any row runs, because the Put methods expect their field to lie inside the
    // bytes.
    kept.resize(length, 0);
    RecordBuffer b(kept);
    for (const RecordRow& row : rows) {
        if ((row.write & uses) == 0) continue;
        std::visit([&](const auto& f) { f.codec.write(c, f.member, b, row.field); }, row.bound);
    }
    return kept;
}

// Takes an int32_t so that members of both widths are checked before narrowing; unchecked, 256
// would be stored as 0.
uint8_t ByteValue(int32_t value, int16_t location) {
    if (value < 0 || value > 255) throw RuntimeError(err::kIllegalFunctionCall, location);
    return static_cast<uint8_t>(value);
}

namespace codec {

void ReadText(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetText(f);
}
// Also the writing half for the trimmed codecs, so a text that had leading blanks or zero padding
// goes back left-aligned and padded with blanks.
void WriteText(const WriteContext& c, TextMember m, RecordBuffer& b, Field f) {
    b.PutText(f, c.rec.*m);
}

void ReadTrimmed(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetTrimmed(f);
}

void ReadZeroPadded(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetZeroPadded(f);
}

void ReadLe16(CallerRecord& rec, Int16Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetLe16(f);
}
void WriteLe16(const WriteContext& c, Int16Member m, RecordBuffer& b, Field f) {
    b.PutLe16(f, c.rec.*m);
}

// The sign is extended: stored bytes for 40000 read as -25536, and WriteLe16Low turns that back
// into the same two bytes.
void ReadLe16Wide(CallerRecord& rec, Int32Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetLe16(f);
}
void WriteLe16Low(const WriteContext& c, Int32Member m, RecordBuffer& b, Field f) {
    // A larger value wraps instead of raising an error: 70000 is stored as 4464.
    b.PutLe16(f, static_cast<int16_t>(c.rec.*m));  // low 16 bits
}

void ReadLe32(CallerRecord& rec, Int32Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetLe32(f);
}
void WriteLe32(const WriteContext& c, Int32Member m, RecordBuffer& b, Field f) {
    b.PutLe32(f, c.rec.*m);
}

void ReadByte(CallerRecord& rec, Int16Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetByte(f);
}
void WriteByte(const WriteContext& c, Int16Member m, RecordBuffer& b, Field f) {
    b.PutByte(f, ByteValue(c.rec.*m, c.location));
}

void ReadByte32(CallerRecord& rec, Int32Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetByte(f);
}
void WriteByte32(const WriteContext& c, Int32Member m, RecordBuffer& b, Field f) {
    b.PutByte(f, ByteValue(c.rec.*m, c.location));
}

// Any text other than "-1" reads as 0, so an unusual one is written back as " 0" if its row is
// written.
void ReadFlagText(CallerRecord& rec, Int16Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetFlagText(f) ? Flag{-1} : Flag{0};
}
void WriteFlagText(const WriteContext& c, Int16Member m, RecordBuffer& b, Field f) {
    b.PutFlagText(f, c.rec.*m != 0);
}

// The member is unused and must not be dereferenced, since rows with this codec give nullptr for
// it.
void WriteBlanks(const WriteContext&, TextMember, RecordBuffer& b, Field f) { b.Fill(f, ' '); }

}  // namespace codec
}  // namespace hw::records
