#!/usr/bin/env python3
"""Times a command as a whole process: ptime.py RUNS [--in FILE] [--out FILE] -- COMMAND...

Prints the median wall-clock seconds of RUNS runs and the largest peak resident set in KiB.
Standard input comes from FILE (else /dev/null), standard output goes to FILE (else /dev/null),
standard error to /dev/null. Exits 2 when a run fails."""
import os
import statistics
import sys
import time

args = sys.argv[1:]
runs = int(args.pop(0))
stdin = stdout = os.devnull
while args and args[0] != "--":
    option, value = args.pop(0), args.pop(0)
    if option == "--in":
        stdin = value
    elif option == "--out":
        stdout = value
args.pop(0)
seconds, peak = [], 0
for _ in range(runs):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(os.open(stdin, os.O_RDONLY), 0)
        os.dup2(os.open(stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 1)
        os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
        os.execvp(args[0], args)
    _, status, usage = os.wait4(pid, 0)
    seconds.append(time.perf_counter() - start)
    peak = max(peak, usage.ru_maxrss)
    if status != 0:
        sys.exit(2)
print(f"{statistics.median(seconds):.4f} {peak}")
