// drop_refusal — a drop file the door will not read, with the message that says which line
// and why. The message goes to the sysop's console (its notices: the local screen's message
// area, standard error when headless) and rides the run-time error to the error trap, so
// `lhall --check` can print it too.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/door.h"
#include "kit/core/errors.h"

namespace hw {

/// A refused drop file: error 5 (Illegal Function Call) at the reader's location, and the
/// message ("BBSDEV.DRP line 6: a width of 0").
struct DropFileRefused : RuntimeError {
    std::string message;
    DropFileRefused(std::string text, int16_t location)
        : RuntimeError(err::kIllegalFunctionCall, location), message(std::move(text)) {}
};

/// Tells the sysop's console the message and throws DropFileRefused.
[[noreturn]] void RefuseDropFile(Door& door, std::string message, int16_t location);

}  // namespace hw
