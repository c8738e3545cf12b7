#!/usr/bin/python3
"""Memory of an empty window: PSS summed over the process tree, and where the host's part goes.

  bench/memory.py [--runs 3] [--settle 2.0] [--breakdown] -- PROGRAM [ARG...]

Each run starts PROGRAM under a private Xvfb with its own session bus and fresh HOME/XDG
folders (so no settings, no session, no document, no warm cache), waits until the whole tree
has used no CPU for --settle seconds (at least 6 s, at most --max-wait (40) s after the start), then reads
/proc/PID/smaps_rollup of every process in the tree. Prints the sums of PSS, USS (pages of
that process alone) and RSS, the PSS/USS of each larger process, and the medians over the runs.
PSS shares a library's pages among every process on the machine that maps it, and USS counts
only pages no other process maps, so both move with whatever else runs; RSS does not. With --breakdown, each larger process of the last run is
also split by mapping (heap, anonymous, each file), largest first.

Compare with a bare GTK + WebKitGTK window run the same way (wkbase of the shared benchmark
folder): the machine is shared and noisy, the ratio is what counts.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def children_map():
    kids = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        kids.setdefault(int(fields[1]), []).append(int(entry))
    return kids


def tree(pid):
    kids = children_map()
    out, todo = [], [pid]
    while todo:
        p = todo.pop(0)
        out.append(p)
        todo.extend(sorted(kids.get(p, [])))
    return out


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
            fields = stat[stat.rfind(")") + 2:].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def rollup(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                    values[parts[0][:-1]] = int(parts[1])
    except OSError:
        pass
    return values


def uss_of(values):
    return values.get("Private_Clean", 0) + values.get("Private_Dirty", 0)


def breakdown(pid):
    """PSS in kB per mapping name of one process."""
    sizes, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            first = line.split(None, 1)[0]
            if not first.endswith(":"):
                parts = line.split(None, 5)
                name = parts[5].strip() if len(parts) > 5 else "[anonymous]"
            elif first == "Pss:":
                sizes[name] = sizes.get(name, 0) + int(line.split()[1])
    return sorted(sizes.items(), key=lambda item: -item[1])


def one_run(command, settle, show_breakdown, max_wait=40.0):
    root = tempfile.mkdtemp(prefix="tindra-mem-")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    for key, sub in (("HOME", "home"), ("XDG_DATA_HOME", "home/.local/share"),
                     ("XDG_CONFIG_HOME", "home/.config"), ("XDG_CACHE_HOME", "home/.cache"),
                     ("XDG_STATE_HOME", "home/.local/state"), ("XDG_RUNTIME_DIR", "rt")):
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], exist_ok=True)
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    env.update(NO_AT_BRIDGE="1", GTK_A11Y="none", GSETTINGS_BACKEND="memory", LANG="C.UTF-8")

    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 1)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    env["DISPLAY"] = ":" + number.decode().strip()
    bus = os.path.join(env["XDG_RUNTIME_DIR"], "bus")
    dbus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             f"--address=unix:path={bus}"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(bus):
            break
        time.sleep(0.01)
    env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"

    app = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           start_new_session=True)
    start = time.monotonic()
    last_ticks, still_since = -1, time.monotonic()
    while True:
        time.sleep(0.25)
        now = time.monotonic()
        ticks = cpu_ticks(tree(app.pid))
        if ticks != last_ticks:
            last_ticks, still_since = ticks, now
        elapsed = now - start
        if (elapsed >= 6 and now - still_since >= settle) or elapsed >= max_wait or app.poll() is not None:
            break

    pids = tree(app.pid)
    rows = [(pid, comm(pid), rollup(pid)) for pid in pids]
    detail = [(pid, name, breakdown(pid)) for pid, name, values in rows
              if show_breakdown and values.get("Pss", 0) > 4096]

    os.killpg(app.pid, signal.SIGTERM)
    try:
        app.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(app.pid, signal.SIGKILL)
        app.wait()
    for proc in (dbus, xvfb):
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
    shutil.rmtree(root, ignore_errors=True)
    return rows, detail, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=2.0)
    parser.add_argument("--max-wait", type=float, default=40.0, help="seconds after which memory is read anyway")
    parser.add_argument("--breakdown", action="store_true")
    parser.add_argument("--top", type=int, default=20, help="mappings shown per process")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    sums, uss_sums = [], []
    for run in range(args.runs):
        rows, detail, seconds = one_run(args.command, args.settle, args.breakdown and run == args.runs - 1, args.max_wait)
        total = sum(values.get("Pss", 0) for _, _, values in rows)
        sums.append(total)
        uss = sum(uss_of(values) for _, _, values in rows)
        rss = sum(values.get("Rss", 0) for _, _, values in rows)
        uss_sums.append(uss)
        parts = ", ".join(f"{name} {values.get('Pss', 0) / 1024:.1f}/{uss_of(values) / 1024:.1f}"
                          for _, name, values in rows if values.get("Pss", 0) > 1024)
        print(f"run {run + 1}: PSS {total / 1024:.1f} MB, USS {uss / 1024:.1f}, RSS {rss / 1024:.1f}"
              f"  (PSS/USS: {parts})  after {seconds:.1f} s", flush=True)
        for pid, name, mappings in detail:
            print(f"{name} ({pid}), PSS by mapping (kB):")
            for mapping, size in mappings[:args.top]:
                print(f"  {size:8d}  {mapping}")
    print(f"median: PSS {statistics.median(sums) / 1024:.1f} MB, USS {statistics.median(uss_sums) / 1024:.1f} MB"
          f" over {len(sums)} runs")


if __name__ == "__main__":
    sys.exit(main())
