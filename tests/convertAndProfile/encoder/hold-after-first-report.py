#!/usr/bin/env python3
"""Runs the program that VANTREL_HELD_PROGRAM names, with this one's arguments, and holds it once
it has printed its first line, until this one is told to stop (SIGTERM): the signal goes on to the
program, which then goes on, and this one ends as the program did. It stands in for a program
whose work would otherwise end before a stop could reach it.

The program prints into a pipe of one page that is full but for room for one line, so it cannot
print a second line, nor end, before it is held."""
import fcntl
import os
import signal
import struct
import subprocess
import sys
import termios
import time

ROOM = 60  # bytes: one line of progress, not two


def waiting_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def main():
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    padding = fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ) - ROOM
    os.write(write_end, b"\n" * padding)

    stopping = False

    def stop(signum, frame):
        nonlocal stopping
        stopping = True
        program.send_signal(signal.SIGTERM)
        program.send_signal(signal.SIGCONT)

    program = subprocess.Popen([os.environ["VANTREL_HELD_PROGRAM"], *sys.argv[1:]], stdout=write_end)
    os.close(write_end)
    signal.signal(signal.SIGTERM, stop)
    while waiting_bytes(read_end) <= padding and program.poll() is None:
        time.sleep(0.001)
    if program.poll() is None:
        program.send_signal(signal.SIGSTOP)
        if stopping:  # the stop came in between
            program.send_signal(signal.SIGCONT)
    while padding > 0:
        padding -= len(os.read(read_end, padding))
    while chunk := os.read(read_end, 65536):
        sys.stdout.buffer.write(chunk)
        sys.stdout.buffer.flush()
    status = program.wait()
    if status < 0:
        signal.signal(-status, signal.SIG_DFL)
        os.kill(os.getpid(), -status)
    sys.exit(status)


main()
