#!/bin/sh
# Runs inside a fresh user+network namespace (the hub): a bridge and one namespace per machine.
# Each machine is "name" or "name:hostname"; a machine has its own network and host name.
D="$1"; shift
ip link set lo up
ip link add br0 type bridge
ip link set br0 up
i=1
for machine in "$@"; do
  n="${machine%%:*}"
  h="${machine#*:}"
  unshare -nu sh -c "hostname '$h' && echo \$\$ > '$D/pid-$n.tmp' && mv '$D/pid-$n.tmp' '$D/pid-$n' && exec sleep 100000" &
  while [ ! -f "$D/pid-$n" ]; do sleep 0.05; done
  p=$(cat "$D/pid-$n")
  ip link add "v$n" type veth peer name "e$n"
  ip link set "e$n" netns "$p"
  ip link set "v$n" master br0
  ip link set "v$n" up
  nsenter -t "$p" -n sh -c "ip link set lo up && ip link set e$n name eth0 && ip addr add 10.231.0.$i/24 dev eth0 && ip link set eth0 up && ip route add default dev eth0"
  i=$((i+1))
done
touch "$D/ready"
wait
