// sysop_notice — where the kit's own messages to the sysop go when no terminal shows the
// local screen: plain lines on standard error when that is not the caller's line, else the
// system log. Never writes to the caller's line.
#pragma once

#include <cstdint>
#include <string_view>

namespace hw {

enum class NoticeSink : uint8_t { None = 0, StandardError, SystemLog };

/// StandardError when errFd is open and is not the caller's line (the caller is on
/// standard input/output, inFd and outFd, and errFd is the same file as one of them);
/// SystemLog otherwise.
NoticeSink ChooseNoticeSink(int errFd, int inFd, int outFd, bool callerOnStandardIo);

/// Sends line to sink: "<program>: line" and a line feed in one write to errFd, or one
/// syslog record (facility user, level notice). Nothing for None.
void SendNotice(NoticeSink sink, std::string_view line, int errFd = 2);

}  // namespace hw
