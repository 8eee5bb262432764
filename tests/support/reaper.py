#!/usr/bin/env python3
"""reaper.py COMMAND [ARGS...]: runs one test so that it can never set this
machine's clock, and nothing it starts outlives it, however it ends.

No process of the test can gain the right to set the clock, whatever
capability a program it runs was granted (setcap on the build's binaries)
and whoever runs the tests:

  - CAP_SYS_TIME leaves the test's own capability sets (it has it only when
    run as root);
  - no_new_privs is set: on exec no process gains a capability it did not
    already hold, whatever file capability or set-user-ID bit the program
    carries, root's included. (The bounding set is left alone: a program
    granted a capability outside it would not start at all.)

The test does not start unless both hold for it.

Every process the test starts inherits KELMAR_TEST_RUN=<id of this run> in
its environment, daemons that leave the test's session or process group
included. When the test ends, or when this wrapper is killed (even by
SIGKILL), every process still carrying the id is killed:

  - the test itself dies with this wrapper (PR_SET_PDEATHSIG);
  - a watchdog in a session of its own holds one end of a pipe whose other
    end only this wrapper holds: the pipe closing, whatever the cause, is
    its signal to sweep.

The wrapper ends as the test did: with its exit status, or killed by the
same signal (so ctest still reports a crash as one).

A test that shows the guard holds names a program in KELMAR_GRANT_CLOCK_RIGHT:
a copy of it in the scratch folder is granted the right to set the clock, as
the README grants it (setcap, through sudo -n when not root: inside the test,
no_new_privs leaves sudo powerless), and KELMAR_GRANTED names the copy; when
that cannot be done, KELMAR_GRANT_REFUSED says why.

HOME and the XDG folders point into a scratch folder of the run's own,
removed when it ends; the desktop's session bus and display, if any, are
out of reach.
"""
import ctypes
import shutil
import tempfile
import os
import resource
import signal
import subprocess
import sys
import time

MARKER = "KELMAR_TEST_RUN"
PR_SET_PDEATHSIG = 1
PR_SET_NO_NEW_PRIVS = 38
PR_CAP_AMBIENT = 47
PR_CAP_AMBIENT_LOWER = 3
CAP_SYS_TIME = 25
LINUX_CAPABILITY_VERSION_3 = 0x20080522


class CapHeader(ctypes.Structure):
    _fields_ = [("version", ctypes.c_uint32), ("pid", ctypes.c_int)]


class CapData(ctypes.Structure):
    _fields_ = [("effective", ctypes.c_uint32), ("permitted", ctypes.c_uint32),
                ("inheritable", ctypes.c_uint32)]


libc = ctypes.CDLL(None, use_errno=True)


def give_up_clock():
    """In the test's process before exec: no way left to set the clock."""
    if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0:
        os._exit(126)
    libc.prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_LOWER, CAP_SYS_TIME, 0, 0)
    header = CapHeader(LINUX_CAPABILITY_VERSION_3, 0)
    data = (CapData * 2)()
    if libc.capget(ctypes.byref(header), data) != 0:
        os._exit(126)
    bit = ~(1 << CAP_SYS_TIME) & 0xFFFFFFFF
    data[0].effective &= bit
    data[0].permitted &= bit
    data[0].inheritable &= bit
    if libc.capset(ctypes.byref(header), data) != 0:
        os._exit(126)


def clock_right_left(status):
    """Why a process with this /proc/PID/status text could still come to set
    the clock, or None."""
    fields = dict(line.split(":\t", 1) for line in status.splitlines() if ":\t" in line)
    for name in ("CapEff", "CapPrm", "CapInh", "CapAmb"):
        if int(fields.get(name, "0"), 16) & (1 << CAP_SYS_TIME):
            return f"{name} holds CAP_SYS_TIME"
    if fields.get("NoNewPrivs", "0").strip() != "1":
        return "no_new_privs is not set"
    return None


def carriers(run_id):
    """Pids of the processes (ours, readable) whose environment holds the id."""
    needle = f"{MARKER}={run_id}\0".encode()
    me = os.getpid()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == me:
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as f:
                if needle in f.read() + b"\0":
                    found.append(int(name))
        except OSError:
            pass  # gone, or another user's
    return found


def sweep(run_id):
    """Kills the carriers until none is left (a dying one may fork); returns
    the names of those killed."""
    killed = []
    for _ in range(100):
        pids = carriers(run_id)
        if not pids:
            break
        for pid in pids:
            try:
                with open(f"/proc/{pid}/comm") as f:
                    name = f.read().strip()
                os.kill(pid, signal.SIGKILL)
                killed.append(name)
            except OSError:
                pass
        time.sleep(0.05)
    return killed


def watchdog(run_id, read_end, scratch):
    os.setsid()
    for sig in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(sig, signal.SIG_IGN)
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1):
        os.dup2(devnull, fd)
    try:
        while os.read(read_end, 1):
            pass
    except OSError:
        pass
    killed = sweep(run_id)
    shutil.rmtree(scratch, ignore_errors=True)
    if killed:
        try:
            print(f"reaper: the test was killed; ended what it left: {' '.join(sorted(set(killed)))}",
                  file=sys.stderr, flush=True)
        except OSError:
            pass
    os._exit(0)


def grant_clock_right(env, scratch):
    source = env.pop("KELMAR_GRANT_CLOCK_RIGHT")
    folder = os.path.join(scratch, "granted")
    os.makedirs(folder)
    target = os.path.join(folder, os.path.basename(source))
    shutil.copy(source, target)
    setcap = shutil.which("setcap", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    if not setcap:
        env["KELMAR_GRANT_REFUSED"] = "setcap is not installed (Debian package libcap2-bin)"
        return
    command = [setcap, "cap_sys_time,cap_net_bind_service+ep", target]
    if os.geteuid() != 0:
        command = ["sudo", "-n"] + command
    try:
        done = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    except OSError as e:
        env["KELMAR_GRANT_REFUSED"] = f"{' '.join(command)}: {e}"
        return
    if done.returncode == 0:
        env["KELMAR_GRANTED"] = target
    else:
        env["KELMAR_GRANT_REFUSED"] = f"{' '.join(command)}: {done.stderr.strip() or 'failed'}"


def main():
    if len(sys.argv) < 2:
        print("usage: reaper.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    run_id = f"{os.getpid()}.{time.time_ns()}"
    scratch = tempfile.mkdtemp(prefix="kelmar-test-")
    read_end, write_end = os.pipe()
    if os.fork() == 0:
        os.close(write_end)
        watchdog(run_id, read_end, scratch)
    os.close(read_end)

    parent = os.getpid()

    def die_with_wrapper():
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
        if os.getppid() != parent:
            os._exit(137)
        give_up_clock()

    probe = subprocess.run(["cat", "/proc/self/status"], preexec_fn=die_with_wrapper,
                           capture_output=True, text=True)
    why = clock_right_left(probe.stdout) if probe.returncode == 0 else "the capabilities could not be dropped"
    if why:
        print(f"reaper: refusing to start the test: it could set this machine's clock ({why})",
              file=sys.stderr)
        os.close(write_end)
        return 1

    env = dict(os.environ, **{MARKER: run_id})
    for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                      ("XDG_CACHE_HOME", "home/.cache"), ("XDG_DATA_HOME", "home/.local/share"),
                      ("XDG_STATE_HOME", "home/.local/state"), ("XDG_RUNTIME_DIR", "runtime")):
        env[name] = os.path.join(scratch, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    # A test that needs a bus or a display starts its own.
    env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={scratch}/no-session-bus"
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    if env.get("KELMAR_GRANT_CLOCK_RIGHT"):
        grant_clock_right(env, scratch)
    test = subprocess.Popen(sys.argv[1:], env=env, preexec_fn=die_with_wrapper)

    def forward(sig, _frame):
        test.send_signal(sig)

    for sig in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(sig, forward)
    code = test.wait()
    # What the test left behind: peers that missed its own clean-up.
    killed = sweep(run_id)
    if killed:
        print(f"reaper: ended what the test left running: {' '.join(sorted(set(killed)))}",
              file=sys.stderr)
    shutil.rmtree(scratch, ignore_errors=True)
    os.close(write_end)
    if code < 0:
        sys.stdout.flush()
        sys.stderr.flush()
        signal.signal(-code, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # the test's core, if any, is written
        os.kill(os.getpid(), -code)
        return 128 - code
    return code


if __name__ == "__main__":
    sys.exit(main())
