// server_file — see the header.
#include "app/server_file.h"

#include <arpa/inet.h>

#include <cstring>

#include "app/menu_files.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/numbers.h"

namespace lhall {
namespace {

// Turns the text of a server configuration into a ServerFile, then answers from it whether a
// peer's address may come in and which board's secret a handshake carries. ReadServerFile loads
// the file and hands the text to ParseServerFile; faults of either come out as ServerFileError
// with the path in front. PeerAllowed and FindBoard only read the parsed result. FindBoard's
// answer points into the boards list, so the ServerFile must outlive it with that list unchanged.
constexpr std::size_t kMaxServerFileBytes = 1 << 20;
constexpr int16_t kLocation = 12;  // what an item fault of the file would be logged with

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && hw::Upper(a) == hw::Upper(b);
}

// The number an item holds, whole and in range; nullopt for anything else.
std::optional<long> WholeNumber(std::string_view item, long low, long high) {
    // Ten digits reach at most 9999999999, which a 64-bit long holds, so the sum cannot overflow
    // before the range check refuses it. An empty item gives nullopt, not 0.
    if (item.empty() || item.size() > 10) return std::nullopt;
    long value = 0;
    for (char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// 16 bytes of an address: IPv4 as mapped into IPv6, so both forms compare alike.
std::optional<std::string> AddressBytes(std::string_view text) {
    std::string s(text);
    unsigned char v6[16];
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        // Ten zero bytes, two of ff, then the four IPv4 bytes: the layout inet_pton gives for the
        // same address written in its IPv6-mapped form.
        std::memset(v6, 0, 10);
        v6[10] = v6[11] = 0xff;
        std::memcpy(v6 + 12, &v4, 4);
    } else if (inet_pton(AF_INET6, s.c_str(), v6) != 1) {
        return std::nullopt;
    }
    // The length is passed because an address may hold zero bytes, which would otherwise end the
    // string early.
    return std::string(reinterpret_cast<char*>(v6), 16);
}

// Equal texts, in time that depends on their lengths only, never on where they differ.
bool SameSecret(std::string_view given, std::string_view secret) {
    // The loop covers only given's length, so a length difference is noted first. Without it "lan"
    // would pass for "lantern", its three bytes all matching.
    unsigned char diff = given.size() == secret.size() ? 0 : 1;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ (i < secret.size() ? secret[i] : 0));
    return diff == 0;
}

}  // namespace

ServerFile ParseServerFile(std::string_view text) {
    ServerFile file;
    ItemReader reader(text);
    try {
        const std::string range = reader.NextItem(kLocation);
        // "100 - 119" splits at the first dash into 100 and 119 once trimmed. "1-2-3" leaves "2-3"
        // as the second half, which is no whole number, so the range is refused.
        const std::size_t dash = range.find('-');
        std::optional<long> first, last;
        if (dash != std::string::npos) {
            first = WholeNumber(hw::Trim(range.substr(0, dash)), 1, INT16_MAX);
            last = WholeNumber(hw::Trim(range.substr(dash + 1)), 1, INT16_MAX);
        }
        if (!first || !last || *first > *last)
            throw ServerFileError{"line 1 must be the node range first-last (say 100-119), not \"" +
                                  range + "\""};
        file.firstNode = static_cast<int16_t>(*first);
        file.lastNode = static_cast<int16_t>(*last);
        while (!reader.AtEnd()) {
            std::string first = reader.NextItem(kLocation);
            // Tested before a row is begun, in any letter case, so no board can have the tag
            // "allow".
            if (SameWord(first, "allow")) {
                std::string address = reader.NextItem(kLocation);
                if (!AddressBytes(address))
                    throw ServerFileError{"allow names no address: \"" + address + "\""};
                file.allowed.push_back(address);
                continue;
            }
            BoardRow row;
            row.tag = first;
            row.secret = reader.NextItem(kLocation);
            const std::string minutes = reader.NextItem(kLocation);
            const std::string level = reader.NextItem(kLocation);
            const std::string order = reader.NextItem(kLocation);
            const std::string where = "board \"" + row.tag + "\": ";
            if (row.tag.empty()) throw ServerFileError{"a board row has an empty tag"};
            if (row.secret.empty()) throw ServerFileError{where + "the secret is empty"};
            std::optional<long> m = WholeNumber(minutes, 0, INT16_MAX);
            std::optional<long> l = WholeNumber(level, 0, INT32_MAX);
            // The row's own values are not quoted: in a row whose secret holds an unquoted
            // comma, the items after the secret are pieces of it.
            if (!m) throw ServerFileError{where + "item 3, the minutes, must be a number 0-32767"};
            if (!l) throw ServerFileError{where + "item 4, the level, must be a number"};
            row.minutes = static_cast<int16_t>(*m);
            row.level = static_cast<int32_t>(*l);
            if (SameWord(order, "rfc")) row.order = SecretOrder::Rfc;
            else if (SameWord(order, "secret-first")) row.order = SecretOrder::SecretFirst;
            else throw ServerFileError{where + "item 5, the order, must be rfc or secret-first"};
            // FindBoard tells boards apart by secret alone, so with a shared one the earlier row
            // would take the later board's callers.
            for (const BoardRow& other : file.boards)
                if (other.secret == row.secret)
                    throw ServerFileError{where + "its secret is board \"" + other.tag + "\"'s too"};
            file.boards.push_back(std::move(row));
        }
    } catch (const hw::RuntimeError&) {
        throw ServerFileError{"a board row ends before its five items (tag,secret,minutes,level,order)"};
    }
    if (file.boards.empty()) throw ServerFileError{"no board is named"};
    return file;
}

ServerFile ReadServerFile(const std::string& path) {
    std::string text;
    try {
        text = hw::ReadBoundedFile(hw::ResolvePath(path), kMaxServerFileBytes, kLocation);
    } catch (const hw::RuntimeError& e) {
        throw ServerFileError{path + ": " + hw::ErrorText(e.number)};
    }
    try {
        return ParseServerFile(text);
    } catch (const ServerFileError& e) {
        throw ServerFileError{path + ": " + e.why};
    }
}

bool PeerAllowed(const ServerFile& file, std::string_view peerAddress) {
    if (file.allowed.empty()) return true;
    std::optional<std::string> peer = AddressBytes(peerAddress);
    // Once addresses are listed, a peer whose text is no address is refused rather than let
    // through.
    if (!peer) return false;
    for (const std::string& a : file.allowed)
        if (AddressBytes(a) == peer) return true;
    return false;
}

std::optional<ServedCallerName> FindBoard(const ServerFile& file, const RloginHandshake& h) {
    std::optional<ServedCallerName> found;
    // Every board is compared, so the time taken does not tell which one came close.
    for (const BoardRow& row : file.boards) {
        const bool rfc = row.order == SecretOrder::Rfc;
        const std::string& secret = rfc ? h.serverUser : h.clientUser;
        // SameSecret stands left of the && so that it still runs after a match. The handshake's
        // value goes first, which makes the loop's length follow what the caller sent.
        if (SameSecret(secret, row.secret) && !found)
            found = ServedCallerName{&row, rfc ? h.clientUser : h.serverUser};
    }
    return found;
}

}  // namespace lhall
