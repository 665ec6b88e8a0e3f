"""What a machine that is not the backup gets from a primary's mirroring port."""
import socket
import time


def bytes_served(primary_address, seconds=3):
    """Connects to the primary's mirroring port: the bytes the primary sends within the seconds or
    before it closes the connection; 0 when it refuses it, -1 when it keeps it open and sends nothing."""
    received = 0
    try:
        connection = socket.create_connection((primary_address, 54182), timeout=seconds)
        deadline = time.monotonic() + seconds
        while True:
            connection.settimeout(max(deadline - time.monotonic(), 0.01))
            chunk = connection.recv(65536)
            if not chunk:
                break
            received += len(chunk)
    except ConnectionRefusedError:
        pass
    except socket.timeout:
        received = received or -1
    return received
