#!/usr/bin/env bash
# A sweep of 4 small cases through a real single-node Slurm: munge, slurmctld
# and slurmd are started here with a configuration in a temporary folder,
# the node being this machine under the name localhost at 127.0.0.1. The
# job array is submitted with sbatch, its rows collected, and the summary
# compared with the same sweep run locally. The sweep's folder has a space,
# a quote, a percent sign and a '#' in its name. Every wait is bounded; the
# daemons are stopped whatever happens.
#
# The daemons need neither a host name that resolves nor a cgroup file
# system (a chroot, a minimal container): they listen on 127.0.0.1 only when
# the host name is known to be that address, on the test's ports of every
# address otherwise; processes are tracked through /proc, and the cgroup
# layer that slurmd always loads is pointed at an empty folder of its own.
#
#   slurm_roundtrip_test.sh TALLOWMERE_CLI
#
# Exit 77 (skipped) only when the Slurm packages are not installed.
set -uo pipefail

cli=${1:?usage: slurm_roundtrip_test.sh TALLOWMERE_CLI}
for tool in munged slurmctld slurmd sbatch squeue sinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh brings munge, slurmctld, slurmd and slurm-client)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/tm_slurm_XXXXXX)
chmod 711 "$work"
pids=()
cleanup() {
  # Our own daemons only, by the ids we started them with.
  for ((n = ${#pids[@]} - 1; n >= 0; n--)); do
    kill -TERM "${pids[n]}" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/log/*; do
    [ -f "$f" ] && { echo "== $f"; tail -20 "$f"; }
  done
  exit 1
}

# wait_for SECONDS WHAT COMMAND...: polls every 0.2 s.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && fail "no $what within $seconds s"
    sleep 0.2
  done
}

port_free() {
  ! (ss -ltnH 2>/dev/null || netstat -ltn 2>/dev/null) | awk '{print $4}' | grep -Eq "[:.]($1|$(($1 + 1)))\$"
}
port=$((20000 + ($$ * 7) % 20000))
for _ in $(seq 20); do port_free $port && break; port=$((port + 2)); done

mkdir -p "$work"/munge "$work"/state "$work"/spool "$work"/log
chmod 711 "$work"/munge
head -c 1024 /dev/urandom >"$work"/munge/munge.key
chmod 600 "$work"/munge/munge.key
user=$(id -un)

# With these the daemons bind to the address their host name resolves to:
# only right when that is the 127.0.0.1 they are reached at.
if [ "$(getent ahosts "$(uname -n)" 2>/dev/null | awk '{ print $1 }' | sort -u)" = 127.0.0.1 ]; then
  listen=CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
else
  listen=
  echo "note: the host name $(uname -n) is not 127.0.0.1; the test's daemons listen on ports $port and $((port + 1)) of every address"
fi

munged -F --force --socket="$work"/munge/socket --key-file="$work"/munge/munge.key \
  --pid-file="$work"/munge/pid --log-file="$work"/log/munged.log --seed-file="$work"/munge/seed \
  >"$work"/log/munged.out 2>&1 &
pids+=($!)
wait_for 10 "munge socket" test -S "$work"/munge/socket

cat >"$work"/slurm.conf <<EOF
ClusterName=tallowmere-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
$listen
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=tallowmere Nodes=localhost Default=YES MaxTime=10 State=UP
EOF
# Not used by linuxproc and task/none, but loaded by slurmd all the same:
# the v1 layer looks at its mount point only when a cgroup is asked for.
mkdir -p "$work"/cgroup
cat >"$work"/cgroup.conf <<EOF
CgroupPlugin=cgroup/v1
CgroupMountpoint=$work/cgroup
CgroupAutomount=no
EOF
export SLURM_CONF="$work"/slurm.conf

slurmctld -D -i -f "$SLURM_CONF" >"$work"/log/slurmctld.out 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N localhost >"$work"/log/slurmd.out 2>&1 &
pids+=($!)
node_idle() { [ "$(sinfo -h -N -o %t 2>/dev/null)" = idle ]; }
wait_for 20 "idle node" node_idle

small=(--set xCells=41 --set zCells=21 --set Soil.depth=40 --set Snow0.depth=40 --set Snow1.depth=10
  --set Snow2.depth=20 --set searchElevation=20)
sweep=("${small[@]}" --vary burialDepth=30,60 --vary inclination=0,90 --from 350,300)
cluster="$work/the cluster's \"100%\" #1"

"$cli" sweep "${sweep[@]}" --out "$cluster" --emit slurm >"$work"/log/emit.out 2>&1 ||
  fail "emit: $(cat "$work"/log/emit.out)"
grep -q -- '--array=0-3' "$cluster"/sweep.sbatch || fail "the script has no array of 4 tasks"

job=$(sbatch --parsable "$cluster"/sweep.sbatch 2>"$work"/log/sbatch.err) ||
  fail "sbatch: $(cat "$work"/log/sbatch.err)"
job=${job%%;*}
array_done() { [ -z "$(squeue -h -j "$job" 2>/dev/null)" ]; }
wait_for 40 "end of job array $job" array_done

logs=$(find "$cluster"/logs -name 'task-[0-3].out' | wc -l)
[ "$logs" -eq 4 ] || fail "$logs task logs, not 4: $(ls "$cluster"/logs)"
"$cli" sweep --collect "$cluster" >"$work"/log/collect.out 2>&1 ||
  fail "collect: $(cat "$work"/log/collect.out)"
"$cli" sweep "${sweep[@]}" --threads 1 --out "$work"/local >"$work"/log/local.out 2>&1 ||
  fail "local sweep: $(cat "$work"/log/local.out)"

# The summaries without the computing time, which differs from run to run
# (no field of this sweep holds a comma).
without_time() {
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "computing_time_s") t = i }
           { line = ""; for (i = 1; i <= NF; i++) if (i != t) line = line (line == "" ? "" : ",") $i; print line }' "$1"
}
rows=$(($(wc -l <"$cluster"/summary.csv) - 1))
[ "$rows" -eq 4 ] || fail "the collected summary has $rows rows, not 4"
grep -c ',done,' "$cluster"/summary.csv | grep -qx 4 || fail "not every case is done: $(cat "$cluster"/summary.csv)"
if ! diff <(without_time "$cluster"/summary.csv) <(without_time "$work"/local/summary.csv); then
  fail "the cluster's summary differs from the local one"
fi
for f in "$work"/local/*.tmcase; do
  [ -f "$cluster/$(basename "$f")" ] || fail "no $(basename "$f") from the cluster"
done
echo "OK: 4 array tasks of job $job collected, equal to the local sweep"
