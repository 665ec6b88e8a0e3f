"""Sends one OSC message without arguments to 127.0.0.1 of its machine: send-osc.py PORT ADDRESS."""
import socket
import sys

address = sys.argv[2].encode()
message = address + b"\0" * (4 - len(address) % 4) + b",\0\0\0"
socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(message, ("127.0.0.1", int(sys.argv[1])))
