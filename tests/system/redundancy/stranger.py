"""A stranger on the network: control words in the primary's name and in its own to the backup, then a
connection to the primary's mirroring port. Prints how many bytes the primary sent on that connection
before closing it ("mirror-bytes N", -1 when it stayed open)."""
import socket
import sys

primary_id, primary_address, backup_address = sys.argv[1:4]


def word(sender_id, data):
    return ('<VelmoraRedundancy id="%s" name="stranger" port="54152" protocol="1" messageType="generic"'
            ' status="Primary" statusCode="1" messageData="%s"/>' % (sender_id, data)).encode()


u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for data in ("PrimaryLeaving", "ForceResync", "RequestBackup"):
    u.sendto(word(primary_id, data), (backup_address, 54152))
u.sendto(word("5" * 32, "RequestBackup"), (backup_address, 54152))

received = 0
try:
    t = socket.create_connection((primary_address, 54182), timeout=10)
    t.settimeout(10)
    while True:
        chunk = t.recv(65536)
        if not chunk:
            break
        received += len(chunk)
except ConnectionRefusedError:
    pass
except socket.timeout:
    received = -1
print("mirror-bytes %d" % received, flush=True)
