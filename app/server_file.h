// server_file — LHALL.SRV, who may come in over the door server: read with the item rules
// of LHALL.CFG (menu_files' ItemReader). Item 1 is the node range "first-last"; then, per
// board, the five items tag, secret, minutes, level, order ("rfc": the client user is the
// caller's name and the server user the board's secret; "secret-first" the other way
// round); and "allow", ADDRESS pairs that limit the peers (none: any peer). Text only:
// never opens the connection, never shows or logs a secret.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/rlogin_handshake.h"

namespace lhall {

enum class SecretOrder : uint8_t { Rfc = 0, SecretFirst };

struct BoardRow {
    std::string tag;
    std::string secret;
    int16_t minutes{0};
    int32_t level{0};
    SecretOrder order{SecretOrder::Rfc};
};

struct ServerFile {
    int16_t firstNode{0}, lastNode{0};
    std::vector<BoardRow> boards;
    std::vector<std::string> allowed;  ///< peer addresses as written
};

/// A fault of the file, said for the sysop (never holding a secret, nor an item of a board
/// row after its tag: a secret with an unquoted comma spills into them).
struct ServerFileError {
    std::string why;
};

/// Reads the file's text; ServerFileError on a bad range, a board row that is short or has
/// an empty tag or secret, a secret two boards share, an unknown order, an allow line with
/// an address that is none.
ServerFile ParseServerFile(std::string_view text);

/// The file at path (found ignoring the letter case of its name), at most 1 MiB.
ServerFile ReadServerFile(const std::string& path);

/// Whether the peer (an address as getpeername gives it, in text; an IPv4 address mapped
/// into IPv6 counts as the IPv4 one) may come in: always when nothing is allowed by name.
bool PeerAllowed(const ServerFile& file, std::string_view peerAddress);

/// The caller the handshake names for a board: who the caller is and which board lets them
/// in, decided by the secret each board's order points at, compared in constant time with
/// every board's, whatever matches.
struct ServedCallerName {
    const BoardRow* board{nullptr};
    std::string name;  ///< the handshake's name for the caller, as sent
};
std::optional<ServedCallerName> FindBoard(const ServerFile& file, const RloginHandshake& h);

}  // namespace lhall
