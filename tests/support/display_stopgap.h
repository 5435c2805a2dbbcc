// display_stopgap — TEST-ONLY weak stand-ins for routines the display tests reach through the
// kit that are not on main yet: GetSys and PutSys (drop files),
// ScrSave (screen save). The real routines win as
// soon as they are linked. Remove this file and its cmake entry once they are on main.
#pragma once
