// record_buffer — fixed-length binary records of the binary drop files: typed access to a
// record's bytes by named fields, reading one record from a file, and writing records back in
// place with positioned writes. Never overlays a struct on the bytes, never truncates a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// A byte range of a record: offset from the record's first byte, width in bytes.
struct Field {
    size_t offset;
    size_t size;
};

/// Typed access to the bytes of one record, which stay where they are kept from read to
/// write-back. Every Put changes only the bytes of its field. Fields must lie inside the
/// bytes (checked at compile time by each format table's TableFits).
class RecordBuffer {
public:
    explicit RecordBuffer(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    /// Unsigned byte 0-255.
    uint8_t GetByte(Field f) const;
    /// Little-endian two's complement.
    int16_t GetLe16(Field f) const;
    int32_t GetLe32(Field f) const;
    /// The field's bytes as they stand (zero bytes included).
    std::string GetText(Field f) const;
    /// The text without its padding: blanks and zero bytes removed at both ends. Zero bytes
    /// count as padding because that is what the part of a short file that is not there
    /// reads as.
    std::string GetTrimmed(Field f) const;
    /// Every zero byte turned into a blank, then trimmed (names padded with zero bytes).
    std::string GetZeroPadded(Field f) const;
    /// A two-character flag text: true exactly when it is "-1".
    bool GetFlagText(Field f) const;

    void PutByte(Field f, uint8_t value);
    void PutLe16(Field f, int16_t value);
    void PutLe32(Field f, int32_t value);
    /// The text cut to the field's width or padded with blanks.
    void PutText(Field f, std::string_view text);
    /// "-1" when on, " 0" (blank, zero) when off.
    void PutFlagText(Field f, bool on);
    /// Every byte of the field set to value.
    void Fill(Field f, uint8_t value);

private:
    std::vector<uint8_t>& bytes_;
};

/// One record as read from a file.
struct RecordRead {
    std::vector<uint8_t> bytes;  ///< always the record length
    int64_t fileLength{0};       ///< the file's length when it was read
};

/// Record `number` (counted from 1) of `length` bytes, read with one positioned read the
/// way a random-access read of a short file reads it: what the file holds there, zero bytes
/// for whatever lies past its end. The file is opened read-only; a file that cannot be
/// opened is RuntimeError with its mapped errno number (53 when missing) at location.
RecordRead ReadRecord(const std::string& path, size_t length, int64_t number, int16_t location);

/// One record to put in place.
struct RecordWrite {
    std::string path;
    std::vector<uint8_t> bytes;
    int64_t offset{0};  ///< byte offset in the file
    /// When nonzero: the record goes after the last whole record of this length in the file
    /// (its length rounded down to a multiple), and the file is created when missing.
    size_t appendRecordLength{0};
    int16_t location{0};
};

/// Writes the records in order. Every file is opened before any byte is written, so a file
/// that cannot be opened stops the write-back with nothing changed; each record is then
/// written with positioned writes of its whole bytes (the file's other bytes, and any bytes
/// past the record, stay as they are) and synced. Failures are RuntimeError with the mapped
/// errno number at the record's location.
void WriteRecords(std::span<const RecordWrite> writes);

}  // namespace hw
