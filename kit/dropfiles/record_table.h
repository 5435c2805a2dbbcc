// record_table — the engine shared by the binary drop files: decodes a fixed-length record
// into the caller record through a table of rows (field, codec, record member) and encodes
// the record back into the bytes kept from the read. It knows no format; each format file
// holds its table and its special codecs. Range checks live in the codecs' writing halves,
// so they run over the same rows, while the image is built and before any file is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "kit/core/caller_record.h"
#include "kit/core/clock.h"
#include "kit/dropfiles/record_buffer.h"

namespace hw::records {

/// The ways a format reads or writes its record (as the drop file, beside another file, the
/// hang-up, a later version's block...), one bit each; every format names its own. A row
/// runs when its uses share a bit with the uses of the call.
using Uses = uint8_t;

/// What a writing half may need beyond the record.
struct WriteContext {
    const CallerRecord& rec;
    LocalTime now;     ///< the time of the write-back, for the fields that stamp it
    int16_t location;  ///< the writer's error location, for values that do not fit
};

template <class T>
using Member = T CallerRecord::*;

/// How one field turns into a record member and back. A half given as nullptr does not
/// exist: the rows using the codec must then never read (or never write) it. Which halves
/// exist is recorded apart from the pointers, so the table check can run at compile time in
/// every build (a sanitizer build cannot compare a function's address there).
template <class T>
struct FieldCodec {
    using ReadFn = void (*)(CallerRecord& rec, Member<T> member, const RecordBuffer& b, Field f,
                            int16_t location);
    using WriteFn = void (*)(const WriteContext& c, Member<T> member, RecordBuffer& b, Field f);
    constexpr FieldCodec(ReadFn r, WriteFn w) : read(r), write(w), reads(true), writes(true) {}
    constexpr FieldCodec(std::nullptr_t, WriteFn w) : read(nullptr), write(w), reads(false), writes(true) {}
    constexpr FieldCodec(ReadFn r, std::nullptr_t) : read(r), write(nullptr), reads(true), writes(false) {}
    ReadFn read;
    WriteFn write;
    bool reads;
    bool writes;
};

namespace detail {
template <class T>
struct BoundField {
    FieldCodec<T> codec;
    Member<T> member;
};
}  // namespace detail

/// One row of a format table:
/// `{{145, 2}, Le16Low, &R::securityLevel, kBlock, kBlock},  // security level`.
/// The codec and the member must agree on the member's type, or the table does not compile;
/// a row whose codec stands for no member (a stamp, a fill) gives nullptr.
struct RecordRow {
    template <class T>
    constexpr RecordRow(Field field, FieldCodec<T> codec, std::type_identity_t<Member<T>> member,
                        Uses read, Uses write)
        : field(field), bound(detail::BoundField<T>{codec, member}), read(read), write(write) {}
    Field field;
    std::variant<detail::BoundField<std::string>, detail::BoundField<int16_t>,
                 detail::BoundField<int32_t>>
        bound;
    Uses read;   ///< the uses that read the row; 0: never read
    Uses write;  ///< the uses that write it; 0: its bytes are kept as read
};

/// True when every row lies inside a record of the given length and has the codec half for
/// each direction it runs in (for static_assert).
template <size_t N>
constexpr bool TableFits(const RecordRow (&rows)[N], size_t recordLength) {
    for (const RecordRow& r : rows) {
        if (r.field.offset + r.field.size > recordLength) return false;
        bool halves = std::visit(
            [&](const auto& b) {
                return (r.read == 0 || b.codec.reads) && (r.write == 0 || b.codec.writes);
            },
            r.bound);
        if (!halves) return false;
    }
    return true;
}

/// Runs the reading half of every row read in `uses`, in table order.
void DecodeRecord(CallerRecord& rec, std::span<const RecordRow> rows, const RecordBuffer& b,
                  Uses uses, int16_t location);

/// The kept bytes, cut or padded with zero bytes to length, with the writing half of every
/// row written in `uses` run in table order. A value that does not fit raises its error
/// here, so no file has been touched yet.
std::vector<uint8_t> EncodeRecord(std::vector<uint8_t> kept, size_t length,
                                  std::span<const RecordRow> rows, const WriteContext& c,
                                  Uses uses);

/// value as one byte; RuntimeError 5 (illegal function call) at location when outside 0-255.
uint8_t ByteValue(int32_t value, int16_t location);

// ---- Codecs shared by the formats --------------------------------------------------------

namespace codec {
// Each codec's two halves; the tables use the named pairs below.
using TextMember = Member<std::string>;
using Int16Member = Member<int16_t>;
using Int32Member = Member<int32_t>;
void ReadText(CallerRecord&, TextMember, const RecordBuffer&, Field, int16_t);
void WriteText(const WriteContext&, TextMember, RecordBuffer&, Field);
void ReadTrimmed(CallerRecord&, TextMember, const RecordBuffer&, Field, int16_t);
void ReadZeroPadded(CallerRecord&, TextMember, const RecordBuffer&, Field, int16_t);
void ReadLe16(CallerRecord&, Int16Member, const RecordBuffer&, Field, int16_t);
void WriteLe16(const WriteContext&, Int16Member, RecordBuffer&, Field);
void ReadLe16Wide(CallerRecord&, Int32Member, const RecordBuffer&, Field, int16_t);
void WriteLe16Low(const WriteContext&, Int32Member, RecordBuffer&, Field);
void ReadLe32(CallerRecord&, Int32Member, const RecordBuffer&, Field, int16_t);
void WriteLe32(const WriteContext&, Int32Member, RecordBuffer&, Field);
void ReadByte(CallerRecord&, Int16Member, const RecordBuffer&, Field, int16_t);
void WriteByte(const WriteContext&, Int16Member, RecordBuffer&, Field);
void ReadByte32(CallerRecord&, Int32Member, const RecordBuffer&, Field, int16_t);
void WriteByte32(const WriteContext&, Int32Member, RecordBuffer&, Field);
void ReadFlagText(CallerRecord&, Int16Member, const RecordBuffer&, Field, int16_t);
void WriteFlagText(const WriteContext&, Int16Member, RecordBuffer&, Field);
void WriteBlanks(const WriteContext&, TextMember, RecordBuffer&, Field);
}  // namespace codec

/// The field's bytes as they stand; written cut to the width or padded with blanks.
inline constexpr FieldCodec<std::string> Text{codec::ReadText, codec::WriteText};
/// Read without its blank (or zero-byte) padding; written as Text.
inline constexpr FieldCodec<std::string> TrimmedText{codec::ReadTrimmed, codec::WriteText};
/// Read with zero bytes turned into blanks, then trimmed; written as Text.
inline constexpr FieldCodec<std::string> ZeroPaddedText{codec::ReadZeroPadded, codec::WriteText};
/// Little-endian int16 in an int16 member.
inline constexpr FieldCodec<int16_t> Le16{codec::ReadLe16, codec::WriteLe16};
/// Little-endian int16 widened into an int32 member; written as the member's low 16 bits.
inline constexpr FieldCodec<int32_t> Le16Low{codec::ReadLe16Wide, codec::WriteLe16Low};
/// Little-endian int32.
inline constexpr FieldCodec<int32_t> Le32{codec::ReadLe32, codec::WriteLe32};
/// One unsigned byte; a member outside 0-255 is error 5 on writing.
inline constexpr FieldCodec<int16_t> Byte{codec::ReadByte, codec::WriteByte};
inline constexpr FieldCodec<int32_t> Byte32{codec::ReadByte32, codec::WriteByte32};
/// Two characters, "-1" for yes (-1), " 0" for no (0).
inline constexpr FieldCodec<int16_t> FlagText{codec::ReadFlagText, codec::WriteFlagText};
/// Write-only, no member: every byte of the field a blank.
inline constexpr FieldCodec<std::string> Blanks{nullptr, codec::WriteBlanks};

}  // namespace hw::records
