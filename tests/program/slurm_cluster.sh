# slurm_cluster.sh: a Slurm cluster of one node on this machine, for cragfield-farm's test and
# for trying the farm by hand: munged, slurmctld and slurmd from Debian's packages, with their
# key, configuration and state in one folder, on two free ports, as root, with no cgroups.
# Source it, then:  cluster_start DIR [--no-cgroups]
#                       (exports SLURM_CONF; sbatch and squeue use it; every folder above DIR
#                        must be open to all, for munged; --no-cgroups runs the node where
#                        nothing is mounted on /sys/fs/cgroup, as on a fresh root)
#                   cluster_stop        (cancels every job, stops the daemons by their ids)
cluster_daemons=()

cluster_start() {
  local dir=$1 hide_cgroups=${2:-}
  mkdir -p "$dir/munge" "$dir/run" "$dir/state" "$dir/spool"
  # munged refuses a key others can read, and a socket in a folder others cannot enter.
  chmod 700 "$dir/munge"
  chmod 755 "$dir" "$dir/run"
  head -c 1024 /dev/urandom >"$dir/munge/munge.key"
  chmod 400 "$dir/munge/munge.key"
  local socket=$dir/run/munge.socket
  munged --foreground --key-file "$dir/munge/munge.key" --socket "$socket" \
    --pid-file "$dir/munge/pid" --seed-file "$dir/munge/seed" --log-file "$dir/munge/log" \
    >"$dir/munged.out" 2>&1 &
  cluster_daemons+=($!)

  # Two free ports, so that other clusters on this machine are left alone.
  local controller_port node_port
  read -r controller_port node_port < <(python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
  cat >"$dir/slurm.conf" <<EOF
ClusterName=farmtest
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
CredType=cred/munge
# A requeued job waits out the credential's lifetime before it starts again (default 120 s),
# and then for the scheduler's next pass.
AuthInfo=socket=$socket,cred_expire=5
SchedulerParameters=bf_interval=1,sched_interval=2
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
# No cgroups in a container: processes are tracked by their parents, tasks are not bound, and
# cgroup.conf below keeps slurmd from looking for a hierarchy.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MailProg=/bin/true
NodeName=farmnode NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=farm Nodes=farmnode Default=YES MaxTime=INFINITE State=UP
EOF
  # slurmd always loads a cgroup plugin, and 22.05's default, autodetect, fails where nothing
  # is mounted on /sys/fs/cgroup ("Unable to initialize cgroup plugin"); it has no "disabled"
  # yet. Named, the v1 plugin loads anywhere and, with none of the plugins above using it,
  # never touches a hierarchy nor mounts one.
  cat >"$dir/cgroup.conf" <<EOF
CgroupPlugin=cgroup/v1
CgroupAutomount=no
EOF
  export SLURM_CONF=$dir/slurm.conf
  local _
  for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
  [ -S "$socket" ] || { echo "slurm_cluster: munged did not start:"; cat "$dir/munged.out"; return 1; }
  slurmctld -D -i -f "$SLURM_CONF" >"$dir/slurmctld.out" 2>&1 &
  cluster_daemons+=($!)
  local node=()
  if [ "$hide_cgroups" = --no-cgroups ]; then
    # A mount namespace of its own (unshare without --fork: the same process id, which
    # becomes slurmd's), whose /sys/fs/cgroup has nothing mounted; its jobs inherit it.
    # shellcheck disable=SC2016 # expanded by that shell
    node=(unshare --mount --propagation private sh -c
      'umount -R /sys/fs/cgroup 2>/dev/null || umount -l /sys/fs/cgroup 2>/dev/null; exec "$@"' sh)
  fi
  "${node[@]}" slurmd -D -N farmnode -f "$SLURM_CONF" >"$dir/slurmd.out" 2>&1 &
  cluster_daemons+=($!)
  for _ in $(seq 100); do
    [ "$(sinfo -h -n farmnode -o %t 2>/dev/null)" = idle ] && break
    sleep 0.2
  done
  if [ "$(sinfo -h -n farmnode -o %t 2>/dev/null)" != idle ]; then
    echo "slurm_cluster: the node never became idle (see $dir/slurmctld.log, $dir/slurmd.log):"
    tail -n 3 "$dir/slurmd.out"
    return 1
  fi
  if [ "$hide_cgroups" = --no-cgroups ] && grep -q ' cgroup2\? ' "/proc/${cluster_daemons[2]}/mountinfo"; then
    echo "slurm_cluster: slurmd still sees a cgroup hierarchy"
    return 1
  fi
  return 0
}

cluster_stop() {
  # Jobs first, so that no chunk outlives the cluster that ran it.
  if [ ${#cluster_daemons[@]} -eq 3 ]; then
    scancel --full --signal=KILL --user=root 2>/dev/null || true
    local _
    for _ in $(seq 50); do
      [ -z "$(squeue -h 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  local pid
  for pid in "${cluster_daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${cluster_daemons[@]}"; do wait "$pid" 2>/dev/null || true; done
  cluster_daemons=()
}
