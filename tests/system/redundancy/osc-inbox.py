"""Listens for OSC on 127.0.0.1 of its machine at the port given first and writes the address of every
message it receives, one a line, to the file named second, which it makes once it listens."""
import socket
import sys

s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))
out = open(sys.argv[2], "a", buffering=1)

while True:
    data, _ = s.recvfrom(65536)
    out.write(data.split(b"\0", 1)[0].decode("utf-8", "replace") + "\n")
