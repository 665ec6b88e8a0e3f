#!/bin/sh
# Runs a program under a host name of its own, in a user and host-name namespace of its own:
# with-host-name.sh HOSTNAME PROGRAM [ARGUMENT...]
exec unshare -Uru sh -c 'hostname "$0" && exec "$@"' "$@"
