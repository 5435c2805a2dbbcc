#!/bin/sh
# For inetd: lhall's door server in the directory of LHALL.SRV, LHALL.CFG and LHALL.DAT.
# The node locks and node sockets go to the default run directory (/tmp/hingework-<uid>)
# unless HNGWRK_RUN names another.
cd /srv/lanternhall || exit 1
exec /usr/local/bin/lhall --rlogin LHALL.SRV
