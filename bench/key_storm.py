#!/usr/bin/env python3
"""Key storm: random keys, random bytes and random resizes sent to a PC through a
pseudo-terminal, for a given time, across the main menu, the command shell, the file
manager and the DOS prompt. Meant for a sanitizer build: every sanitizer report the PC's
programs write (ASAN_OPTIONS/UBSAN_OPTIONS log_path) and every program that stops
answering is counted. Stops by itself after --minutes.

  bench/key_storm.py --build build-asan --minutes 60 --out /tmp/storm

The PC runs with a PATH that holds no host programs, so that random text typed at the DOS
prompt or into a menu cannot start one, and with EDITOR set to `true`.
"""
import argparse
import fcntl
import os
import pty
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

KEYS = [
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[5~", "\x1b[6~", "\x1b[H", "\x1b[F",
    "\x1b[2~", "\x1b[3~", "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~",
    "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
    "\x1b[6;5~", "\x1b[5;5~", "\x1b[1;5F", "\x1b[1;5H", "\x1b[1;5C", "\x1b[1;5D",
    "\r", "\r", "\r", "\x1b", "\x1b", "\x03", "\x08", "\x7f", "\t", "\x1b[Z", " ",
]
# Where the storm should spend its time: the built-in utilities (X: command shell, file
# manager, DOS prompt) most, the main menu's letters too.
MENU_LETTERS = "xxxxxxxxabcdefghijklmnopqrstuvw"
TEXT = "abcdefghijklmnopqrstuvwxyz0123456789:\\.*?/ -_"
ALT = "abcdefghijklmnopqrstuvwxyz0123456789"


# Texts that show where the storm has been (counted in the output, as drawn).
# A sanitizer that could not write its log file reports on the terminal instead.
TERMINAL_REPORTS = (b"ERROR: AddressSanitizer", b"runtime error:", b"ERROR: LeakSanitizer")
PLACES = {"main menu": b"Enter Activity Code", "sub menu X": b"Sub Menu X",
          "command shell": b"DOS COMMAND SHELL", "file manager": b"Default DRIVE:PATH",
          "DOS prompt": b"Enter EXIT to return"}


ESCAPES = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[^\[()]")


def random_input(rng):
    r = rng.random()
    if r < 0.35:
        return rng.choice(KEYS)
    if r < 0.50:
        return rng.choice(MENU_LETTERS) if rng.random() < 0.5 else rng.choice("12345678")
    if r < 0.70:
        return "".join(rng.choice(TEXT) for _ in range(rng.randint(1, 20)))
    if r < 0.80:
        return "\x1b" + rng.choice(ALT)
    if r < 0.88:  # a burst: many keys in one write
        return "".join(rng.choice(KEYS + list(TEXT)) for _ in range(rng.randint(5, 60)))
    if r < 0.95:  # command-like lines for the DOS prompt and the entry fields
        return rng.choice(["dir\r", "dir /w\r", "cd \\\r", "type notes.txt\r", "ver\r", "echo hi\r",
                           "tree c:\\ /f | more\r", "copy notes.txt x.txt\r", "exit\r",
                           "c:\\work\r", "c:\\\r", "a:\r", "*.*\r"])
    return "".join(chr(rng.randint(0, 255)) for _ in range(rng.randint(1, 12)))  # raw bytes


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def count_reports(log_dir):
    reports = []
    for name in sorted(os.listdir(log_dir)):
        if name.startswith(("asan", "ubsan")):
            path = os.path.join(log_dir, name)
            if os.path.getsize(path) > 0:
                reports.append(path)
    return reports


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory with bin/vorn")
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--out", required=True, help="directory for the PC, logs and the summary")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--hang-seconds", type=float, default=60)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    logs = os.path.join(out, "reports")
    os.makedirs(logs, exist_ok=True)
    empty_path = os.path.join(out, "no-programs")
    os.makedirs(empty_path, exist_ok=True)
    vorn = os.path.join(build, "bin", "vorn")

    env = dict(os.environ)
    env.update({
        "PATH": empty_path,
        "EDITOR": "/bin/true", "VISUAL": "/bin/true",
        "TERM": "xterm-256color",
        "XDG_RUNTIME_DIR": os.path.join(out, "run"),
        "ASAN_OPTIONS": "log_path=%s/asan:detect_leaks=0:abort_on_error=0" % logs,
        "UBSAN_OPTIONS": "log_path=%s/ubsan:print_stacktrace=1" % logs,
    })
    os.makedirs(env["XDG_RUNTIME_DIR"], exist_ok=True)

    deadline = time.time() + args.minutes * 60
    stats = {"boots": 0, "keys": 0, "bytes": 0, "resizes": 0, "hangs": 0, "crashes": 0, "terminal reports": 0}
    seen = {place: 0 for place in PLACES}
    summary_path = os.path.join(out, "summary.txt")
    started = time.time()

    def write_summary(final=False):
        with open(summary_path, "w") as f:
            f.write("seed %d\nran %.1f minutes%s\n" % (args.seed, (time.time() - started) / 60,
                                                      "" if final else " (running)"))
            for k, v in stats.items():
                f.write("%s %d\n" % (k, v))
            for k, v in seen.items():
                f.write("seen %s %d times\n" % (k, v))
            reports = count_reports(logs)
            f.write("sanitizer reports %d\n" % len(reports))
            for r in reports:
                f.write("  %s\n" % r)

    while time.time() < deadline:
        pc = os.path.join(out, "pc")
        shutil.rmtree(pc, ignore_errors=True)
        subprocess.run([vorn, "--init", pc], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stats["boots"] += 1
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(vorn, [vorn, "--pc", pc], env)
        set_size(fd, 25, 80)
        last_output = time.time()
        tail = b""
        ended = False
        while time.time() < deadline and not ended:
            # Read whatever came (the harness must never block the PC's output).
            while True:
                ready, _, _ = select.select([fd], [], [], 0)
                if not ready:
                    break
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    ended = True
                    break
                if not data:
                    ended = True
                    break
                last_output = time.time()
                text = ESCAPES.sub(b"", tail + data)
                stats["terminal reports"] += sum(marker in data for marker in TERMINAL_REPORTS)
                for place, marker in PLACES.items():
                    if marker in text[len(tail) - len(marker):] if tail else marker in text:
                        seen[place] += 1
                tail = text[-256:]
            if ended:
                break
            r = rng.random()
            try:
                if r < 0.03:
                    rows, columns = rng.choice([(25, 80), (25, 80), (30, 100), (20, 60), (24, 80), (50, 132), (5, 10)])
                    set_size(fd, rows, columns)
                    stats["resizes"] += 1
                    if (rows, columns) != (25, 80) and rng.random() < 0.7:
                        time.sleep(rng.random() * 0.2)
                        set_size(fd, 25, 80)
                        stats["resizes"] += 1
                else:
                    data = random_input(rng).encode("latin-1")
                    os.write(fd, data)
                    stats["keys"] += 1
                    stats["bytes"] += len(data)
            except OSError:
                ended = True
                break
            time.sleep(rng.choice([0, 0, 0.005, 0.02, 0.05, 0.1, 0.3]))
            if time.time() - last_output > args.hang_seconds:
                # Keys and resizes brought nothing for this long: the PC stopped answering.
                stats["hangs"] += 1
                with open(os.path.join(logs, "hang-%d.txt" % stats["hangs"]), "w") as f:
                    f.write(subprocess.run(["ps", "-o", "pid,ppid,stat,wchan:20,args", "-g", str(pid)],
                                           capture_output=True, text=True).stdout)
                break
            if stats["keys"] % 500 == 0:
                write_summary()
        # End this boot: kill the PC (its programs end with vorn) and reap it.
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        for _ in range(50):
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            time.sleep(0.1)
        else:
            os.kill(pid, signal.SIGKILL)
            done, status = os.waitpid(pid, 0)
        if os.WIFSIGNALED(status) and os.WTERMSIG(status) not in (signal.SIGTERM, signal.SIGKILL, signal.SIGHUP):
            stats["crashes"] += 1
        try:
            os.close(fd)
        except OSError:
            pass
    write_summary(final=True)
    print(open(summary_path).read())
    clean = stats["hangs"] == 0 and stats["crashes"] == 0 and stats["terminal reports"] == 0
    return 0 if clean and not count_reports(logs) else 1


if __name__ == "__main__":
    sys.exit(main())
