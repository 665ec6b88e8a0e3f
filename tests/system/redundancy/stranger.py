"""A stranger on the network: control words in the primary's name and in its own to the backup, then a
connection to the primary's mirroring port. Prints how many bytes the primary sent on that connection
within three seconds or before closing it ("mirror-bytes N", -1 when it stayed open and sent nothing)."""
import socket
import sys

sys.dont_write_bytecode = True   # nothing written into the source tree
import mirroring_probe

primary_id, primary_address, backup_address = sys.argv[1:4]


def word(sender_id, data):
    return ('<VelmoraRedundancy id="%s" name="stranger" port="54152" protocol="1" messageType="generic"'
            ' status="Primary" statusCode="1" messageData="%s"/>' % (sender_id, data)).encode()


u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for data in ("PrimaryLeaving", "ForceResync", "RequestBackup"):
    u.sendto(word(primary_id, data), (backup_address, 54152))
u.sendto(word("5" * 32, "RequestBackup"), (backup_address, 54152))

print("mirror-bytes %d" % mirroring_probe.bytes_served(primary_address), flush=True)
