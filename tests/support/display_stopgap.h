// display_stopgap — TEST-ONLY weak stand-ins for UpdateStatusLine and HandleCarrierLoss,
// which the display routines reach and which are not on main yet. The real routines win
// as soon as they are linked. Remove this file and its cmake entry once they are on main.
#pragma once
