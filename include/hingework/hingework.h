// hingework — the one header a door program includes: the door context and caller record,
// the process wiring, start-up and shut-down, the text writer and screen routines, line
// input and the everyday calls on it, the pauses, the file viewers, the Top Ten, the file
// helpers and shared files, running a child program, the nodes of this run directory, the
// caller's terminal and the kit's version. The kit's own code never includes it; each of
// its files includes the headers it uses.
#pragma once

#include "kit/core/caller_record.h"
#include "kit/core/child_wait.h"
#include "kit/core/door.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/shared_file.h"
#include "kit/core/version.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/error_trap.h"
#include "kit/core/session/last_message.h"
#include "kit/core/session/start_door.h"
#include "kit/console/answers.h"
#include "kit/console/input_line.h"
#include "kit/console/node_messages.h"
#include "kit/console/page_sysop.h"
#include "kit/console/status_lines.h"
#include "kit/display/clreol.h"
#include "kit/display/detect_graphics.h"
#include "kit/display/display.h"
#include "kit/display/display_file.h"
#include "kit/display/file_view.h"
#include "kit/display/pauses.h"
#include "kit/display/scrsave.h"
#include "kit/display/top_ten.h"
#include "kit/serial/caller_terminal.h"
#include "kit/process/door_process.h"
