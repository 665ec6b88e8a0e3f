"""Strangers that announce made-up ids: COUNT identity messages of ids FIRST, FIRST+1, ... (32 hex
digits), each claiming to be a primary, sent to TARGET's discovery port within half a second. Each is
sent from the next of the SOURCE addresses given, or from this machine's own address when none is.
Usage: burst.py TARGET COUNT FIRST [SOURCE...]"""
import socket
import sys
import time

target, count, first = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 16)
sources = sys.argv[4:]

sockets = []
for source in sources or [""]:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((source, 0))
    sockets.append(s)

start = time.monotonic()
for i in range(count):
    identity = ('<VelmoraRedundancy id="%032X" name="stranger%d" port="54152" protocol="1" messageType="idMessage"'
                ' status="Primary" statusCode="1"/>' % (first + i, i)).encode()
    sockets[i % len(sockets)].sendto(identity, (target, 54152))
    time.sleep(max(0.0, start + 0.5 * (i + 1) / count - time.monotonic()))

print("sent %d in %.2f s" % (count, time.monotonic() - start), flush=True)
