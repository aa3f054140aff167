#!/usr/bin/env python3
"""Opens and closes the panel of a running Corvane and reports how long each opening took.

Run by bench/panel-open-under-xvfb.sh, which says what is measured and how. The application writes
its open trace (CORVANE_OPEN_TRACE) to --trace; this reads CLOCK_MONOTONIC just before each click
on the tray item (xdotool) or each `corvane --toggle`, and the trace's stamp of the first paint
with server rows on it, on the same clock.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

# The double-click guard of the tray item: a press within this of an opening or closing is taken
# as the second press of a double click.
GUARD_S = 0.3


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trace", required=True)
    parser.add_argument("--app", type=int, required=True, help="the application's process id")
    parser.add_argument("--corvane", required=True, help="the built application, for --toggle")
    parser.add_argument("--means", choices=["click", "toggle"], required=True)
    parser.add_argument("--opens", type=int, default=20, help="openings after the first")
    parser.add_argument("--label", default="")
    parser.add_argument("--picture", default="")
    parser.add_argument("--count-first", action="store_true",
                        help="the application runs under callgrind with its counting off: count "
                        "the whole first opening, from just before the press to its drawn panel")
    parser.add_argument("--x", type=int, default=1266, help="the tray item's place")
    parser.add_argument("--y", type=int, default=16)
    return parser.parse_args()


class Trace:
    """The trace file, read line by line as the application appends."""

    def __init__(self, path):
        self.file = open(path, encoding="utf-8")

    def lines_until(self, wanted, seconds=60):
        """Reads lines until one starts with `wanted`; returns those read, that one last."""
        read = []
        end = time.monotonic() + seconds
        pending = ""
        while time.monotonic() < end:
            chunk = self.file.readline()
            if not chunk:
                time.sleep(0.002)
                continue
            pending += chunk
            if not pending.endswith("\n"):
                continue
            line, pending = pending.strip(), ""
            read.append(line)
            if line.startswith(wanted):
                return read
        raise TimeoutError(f"no '{wanted}' line in the trace within {seconds} s")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def await_settled(pid, timeout=120):
    """Waits until the application's CPU time stands still for a second: started, its tray item
    placed and its first poll applied."""
    end = time.monotonic() + timeout
    last, since = cpu_ticks(pid), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = cpu_ticks(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= 1.0:
            return
    raise TimeoutError("the application never settled")


def press(args):
    if args.means == "click":
        command = ["xdotool", "mousemove", str(args.x), str(args.y), "click", "1"]
    else:
        command = [args.corvane, "--toggle"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stamp(line):
    return int(line.split()[1])


def counting(args, on):
    """Turns callgrind's counting in the application on or off; off, writes out what it counted."""
    app = str(args.app)
    subprocess.run(["callgrind_control", "-i", "on" if on else "off", app], check=True,
                   stdout=subprocess.DEVNULL)
    if not on:
        subprocess.run(["callgrind_control", "-d", app], check=True, stdout=subprocess.DEVNULL)


def open_once(args, trace, count=False):
    """One opening: milliseconds from the press to the drawn panel, from the application's hearing
    of it to the drawn panel, and the phases in milliseconds."""
    if count:
        counting(args, True)
    before = time.monotonic_ns()
    press(args)
    read = trace.lines_until("phases", seconds=600 if count else 60)
    if count:
        counting(args, False)
    heard = next(stamp(line) for line in read if line.startswith("open "))
    drawn = read[-1].split()
    phases = {}
    for item in drawn[2:]:
        name, micros = item.split("=")
        phases[name] = int(micros) / 1000
    done = int(drawn[1])
    return (done - before) / 1e6, (done - heard) / 1e6, phases


def close_once(args, trace):
    time.sleep(GUARD_S + 0.05)
    press(args)
    trace.lines_until("close")
    time.sleep(GUARD_S + 0.05)


def picture(args):
    """The screen with the open panel on it, taken by one GetImage of the whole screen."""
    if not args.picture:
        return
    check = os.path.join(os.path.dirname(args.corvane), "tests", "tray_host_check")
    subprocess.run([check, "--screen", args.picture], check=False, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    args = parse_args()
    trace = Trace(args.trace)
    await_settled(args.app, timeout=900 if args.count_first else 120)
    first = open_once(args, trace, count=args.count_first)
    picture(args)
    close_once(args, trace)
    rest = []
    for _ in range(args.opens):
        rest.append(open_once(args, trace))
        close_once(args, trace)

    first_phases = " ".join(f"{n} {v:.1f}" for n, v in first[2].items())
    if not rest:
        # CORVANE_BENCH_OPENS=0: the first opening alone (as a profile of it wants).
        print(f"{args.label}: first {first[0]:.1f} ms (heard {first[1]:.1f})")
        print(f"    where the time went (ms), first: {first_phases}")
        sys.stdout.flush()
        return
    totals = [r[0] for r in rest]
    heard = [r[1] for r in rest]
    names = []
    for r in [first] + rest:
        names += [n for n in r[2] if n not in names]
    phases = " ".join(
        f"{n} {statistics.median(r[2].get(n, 0) for r in rest):.1f}" for n in names)
    print(f"{args.label}: first {first[0]:.1f} ms (heard {first[1]:.1f}); "
          f"then median {statistics.median(totals):.1f} ms, worst {max(totals):.1f} ms "
          f"over {len(rest)} (from the application's hearing: median "
          f"{statistics.median(heard):.1f} ms, worst {max(heard):.1f} ms)")
    print(f"    where the time went (ms), first: {first_phases}")
    print(f"    where the time went (ms), median of the rest: {phases}")
    sys.stdout.flush()


if __name__ == "__main__":
    try:
        main()
    except (TimeoutError, subprocess.CalledProcessError) as error:
        print(f"{sys.argv}: {error}", file=sys.stderr)
        sys.exit(1)
