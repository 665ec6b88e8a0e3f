"""A machine that only listens on the discovery port: one line per datagram heard,
"<monotonic ms> <source address> <id> <messageType> <statusCode> <name>", to the file named first."""
import re
import socket
import sys
import time

out = open(sys.argv[1], "a", buffering=1)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", 54152))


def attribute(text, name):
    m = re.search(r'\b' + name + r'="([^"]*)"', text)
    return m.group(1) if m else "-"


while True:
    data, source = s.recvfrom(4096)
    text = data.decode("utf-8", "replace")
    out.write("%d %s %s %s %s %s\n" % (time.monotonic() * 1000, source[0], attribute(text, "id"),
                                       attribute(text, "messageType"), attribute(text, "statusCode"),
                                       attribute(text, "name")))
