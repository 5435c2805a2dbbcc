/* floor — the least a door can do, for the benchmarks to compare with: it puts the caller's
 * line in raw mode, writes its menu with one write(), echoes each key with one blocking
 * read() and one write(), and when the caller hangs up (end of file, EIO, SIGHUP) replaces
 * DOOR.SYS the safe way (new file, fsync, rename) and exits. No console, no timers.
 * With BENCH_FLOOR_ECHO=exact it writes each key as the door's exact output does (a cursor
 * move to the answer's next cell, the echo colour, the key, the reset: 22 bytes) instead of
 * the key alone. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static volatile sig_atomic_t hangup;
static void on_hangup(int sig) { (void)sig; hangup = 1; }

static const char menu[] =
    "\033[1;37;40m\033[2J"
    "\033[1;1f\033[1;35;40m 1 Today's date and time\033[0m"
    "\033[2;1f\033[1;35;40m 2 Who is on this machine\033[0m"
    "\033[3;1f\033[1;35;40m 3 About this machine\033[0m"
    "\033[5;21f\033[1;35;40mWHICH?(Q to quit)\033[0m";

static void write_back(void) {
    char buf[8192];
    int in = open("DOOR.SYS", O_RDONLY);
    if (in < 0) return;
    ssize_t n = read(in, buf, sizeof buf);
    close(in);
    if (n < 0) return;
    int out = open("DOOR.SYS.new", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return;
    if (write(out, buf, (size_t)n) == n && fsync(out) == 0) rename("DOOR.SYS.new", "DOOR.SYS");
    close(out);
}

int main(void) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_hangup;
    sigaction(SIGHUP, &sa, NULL);
    sigaction(SIGTERM, &sa, NULL);
    signal(SIGPIPE, SIG_IGN);

    int in = 0, out = 1;
    const char* line = getenv("HNGWRK_COM1");
    if (line && strncmp(line, "fd:", 3) != 0) {
        in = out = open(line, O_RDWR | O_NOCTTY);
        if (in < 0) return 1;
    }
    struct termios saved, raw;
    int tty = tcgetattr(in, &saved) == 0;
    if (tty) {
        raw = saved;
        cfmakeraw(&raw);
        tcsetattr(in, TCSANOW, &raw);
    }
    if (write(out, menu, sizeof menu - 1) < 0) return 1;
    const char* form = getenv("BENCH_FLOOR_ECHO");
    const int exact = form && strcmp(form, "exact") == 0;
    int col = 38; /* the answer's first cell, after the prompt at row 5, column 21 */
    char buf[256];
    char echo[256 * 22];
    while (!hangup) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n > 0 && exact) {
            static const char form22[] = "\033[5;38f\033[1;31;40mx\033[0m";
            size_t len = 0;
            for (ssize_t i = 0; i < n; ++i) {
                char* e = echo + len;
                memcpy(e, form22, sizeof form22 - 1);
                e[4] = (char)('0' + col / 10);
                e[5] = (char)('0' + col % 10);
                e[17] = buf[i];
                len += sizeof form22 - 1;
                if (col < 79) ++col;
            }
            if (write(out, echo, len) < 0) break;
            continue;
        }
        if (n > 0) {
            if (write(out, buf, (size_t)n) < 0) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break; /* end of file or EIO: the caller has gone */
    }
    write_back();
    if (tty) tcsetattr(in, TCSANOW, &saved);
    return 0;
}
