#!/usr/bin/env python3
"""Runs the program on one machine of the redundancy test's network, driven by a test whose driver
listens on the host's loopback: on-machine.py MACHINE_PID FOLDER PROGRAM [ARGUMENT...], where the
arguments end with the driver's "--e2e-test-port=N".

The program connects to port N of its own machine's loopback, which the host's is not. So a relay on
each side joins the two through a Unix socket in FOLDER, which both network namespaces reach: one in
the host's namespace takes the socket's connection on to the driver, one in the machine's takes the
program's connection on to the socket. Each listens before the next step starts, and each serves one
connection. The program keeps this process's id (every step replaces the process), so that the driver
signals and kills the program itself."""
import os
import select
import socket
import sys

ACCEPT_TIMEOUT_S = 120


def pump(a, b):
    """Copies both ways until either side closes."""
    sockets = [a, b]
    try:
        while True:
            readable, _, _ = select.select(sockets, [], [])
            for source in readable:
                data = source.recv(65536)
                if not data:
                    return
                (b if source is a else a).sendall(data)
    except OSError:
        pass


def serve_one(listener, connect):
    """In a child, which stays in the program's process group: takes one connection and joins it to
    what connect() opens."""
    if os.fork() != 0:
        listener.close()
        return
    try:
        listener.settimeout(ACCEPT_TIMEOUT_S)
        accepted, _ = listener.accept()
        accepted.settimeout(None)
        pump(accepted, connect())
    finally:
        os._exit(0)


def tcp_to(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    s.settimeout(None)
    return s


def unix_to(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    return s


if sys.argv[1] == "--inside":
    # In the machine's namespaces: listen where the program will connect, then become the program.
    port, path = int(sys.argv[2]), sys.argv[3]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    serve_one(listener, lambda: unix_to(path))
    os.execv(sys.argv[4], sys.argv[4:])

machine_pid, folder = sys.argv[1], sys.argv[2]
program = sys.argv[3:]
port = next(int(a.split("=", 1)[1]) for a in program if a.startswith("--e2e-test-port="))
path = os.path.join(folder, "e2e-%d.sock" % port)

if os.path.exists(path):
    os.unlink(path)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(path)
listener.listen(1)
serve_one(listener, lambda: tcp_to(port))

os.execvp("nsenter", ["nsenter", "-t", machine_pid, "-U", "-n", "-u", "--preserve-credentials",
                      sys.executable, os.path.abspath(__file__), "--inside", str(port), path] + program)
