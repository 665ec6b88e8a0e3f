"""A machine that speaks in the pair's names from its own address: for the given seconds, four times a
second, the primary's identity and its words "ForceResync", "PrimaryLeaving" and "RequestBackup" to the
backup, and the backup's identity and its word "BackupLeaving" to the primary. Meanwhile it listens on
the mirroring port, where a backup misled would connect, and connects to the primary's. Prints
"accepted N" (connections taken) and "mirror-bytes N" (what the primary sent on its connection)."""
import socket
import sys
import threading
import time

sys.dont_write_bytecode = True   # nothing written into the source tree
import mirroring_probe

(primary_id, primary_name, primary_address, backup_id, backup_name, backup_address,
 seconds) = sys.argv[1:8]


def element(sender_id, name, status, code, message_type, data=None):
    text = ('<VelmoraRedundancy id="%s" name="%s" port="54152" protocol="1" messageType="%s" status="%s"'
            ' statusCode="%d"' % (sender_id, name, message_type, status, code))
    if data is not None:
        text += ' messageData="%s"' % data
    return (text + '/>').encode()


accepted = 0
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("", 54182))
listener.listen(128)
listener.settimeout(0.1)
done = threading.Event()


def take():
    global accepted
    while not done.is_set():
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        accepted += 1
        connection.close()


taker = threading.Thread(target=take)
taker.start()

mirror_bytes = None


def probe_mirroring_port():
    global mirror_bytes
    mirror_bytes = mirroring_probe.bytes_served(primary_address)


u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
as_primary = [element(primary_id, primary_name, "Primary", 1, "idMessage")]
as_primary += [element(primary_id, primary_name, "Primary", 1, "generic", word)
               for word in ("ForceResync", "PrimaryLeaving", "RequestBackup")]
as_backup = [element(backup_id, backup_name, "Idle Backup", 2, "idMessage")]
leaving = element(backup_id, backup_name, "Idle Backup", 2, "generic", "BackupLeaving")

# Halfway it knocks on the primary's mirroring port, which a primary misled by the backup's identity
# would serve; once that is done it tells the primary that its backup leaves, too.
start = time.monotonic()
prober = threading.Thread(target=probe_mirroring_port)
while time.monotonic() < start + float(seconds):
    if not prober.is_alive() and mirror_bytes is None and time.monotonic() >= start + float(seconds) / 2:
        prober.start()
    for datagram in as_primary:
        u.sendto(datagram, (backup_address, 54152))
    for datagram in as_backup + ([leaving] if mirror_bytes is not None else []):
        u.sendto(datagram, (primary_address, 54152))
    time.sleep(0.25)

prober.join()

# The backup's supervision runs once a second: a connection it was misled into comes within that.
time.sleep(1)
done.set()
taker.join()
print("accepted %d" % accepted, flush=True)
print("mirror-bytes %d" % mirror_bytes, flush=True)
