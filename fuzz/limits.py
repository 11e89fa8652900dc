#!/usr/bin/env python3
"""limits.py BUILD [DIR...]: every command of cpz and modrender on every input under 1 MB of the
fuzz corpora and kept faults (and of each DIR, such as the inputs a long run left in
/tmp/fuzz-long), one run at a time, with the time and memory of each run measured by the
kernel; prints the slowest and the largest run of each command, and every run over 2 s or
200 MB. BUILD is the ordinary build (build/), not the sanitizer build. Each run is held to
20 s of processor time and 2 GB of address space (the machine is shared), and a run stopped
there counts as over. Exit status 1 when a run went over."""
import os, resource, shutil, signal, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1])
extra = sys.argv[2:]
LIMIT_SECONDS, LIMIT_MB, MAX_INPUT = 2.0, 200, 1 << 20


def inputs(name):
    dirs = [os.path.join(here, "corpus", name), os.path.join(here, "regressions", name)]
    dirs += [os.path.join(d, name) for d in extra]
    for d in dirs:
        if os.path.isdir(d):
            for f in sorted(os.listdir(d)):
                p = os.path.join(d, f)
                if os.path.isfile(p) and os.path.getsize(p) < MAX_INPUT:
                    yield p


def measure(args, cwd):
    """Seconds and peak memory (MB) of one child run."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        resource.setrlimit(resource.RLIMIT_CPU, (20, 20))
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
        os.chdir(cwd)
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.dup2(fd, 2)
        try:
            os.execv(args[0], args)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    stopped = os.WIFSIGNALED(status) and os.WTERMSIG(status) in (signal.SIGXCPU, signal.SIGKILL)
    return time.monotonic() - start, usage.ru_maxrss / 1024, stopped


worst = {}
over = []


def run(command, args, cwd, source):
    seconds, mb, stopped = measure(args, cwd)
    w = worst.setdefault(command, {"runs": 0, "time": (0, ""), "memory": (0, "")})
    w["runs"] += 1
    if seconds > w["time"][0]:
        w["time"] = (seconds, source)
    if mb > w["memory"][0]:
        w["memory"] = (mb, source)
    if seconds > LIMIT_SECONDS or mb > LIMIT_MB or stopped:
        over.append(f"{command} on {source}: {seconds:.2f} s, {mb:.0f} MB" + (" (stopped)" if stopped else ""))


cpz, modrender = os.path.join(build, "cpz"), os.path.join(build, "modrender")
with tempfile.TemporaryDirectory() as work:
    issue = os.path.join(work, "issue")
    for kind in ("archive", "extract"):
        for p in inputs(kind):
            shutil.rmtree(issue, ignore_errors=True)
            os.makedirs(issue)
            shutil.copy(p, os.path.join(issue, "20.cpz"))
            for name, args in [("cpz info", ["info", issue]), ("cpz dump", ["dump", issue]),
                               ("cpz dump --json", ["dump", "--json", issue]), ("cpz text", ["text", issue, "1"]),
                               ("cpz extract", ["extract", issue, os.path.join(issue, "src")]),
                               ("cpz build (extracted)", ["build", os.path.join(issue, "src"), os.path.join(issue, "out")]),
                               ("cpz html", ["html", issue, os.path.join(issue, "site")])]:
                run(name, [cpz] + args, work, p)
    tree = os.path.join(work, "tree")
    for p in inputs("sources"):
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(tree)
        parts = (open(p, "rb").read().split(b"\n==\n", 2) + [b"", b""])[:3]
        for name, data in zip(("manifest.txt", "mensajes.txt", "seccion01.txt"), parts):
            open(os.path.join(tree, name), "wb").write(data)
        run("cpz build", [cpz, "build", tree, os.path.join(work, "out")], work, p)
    for p in inputs("png"):
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(tree)
        open(os.path.join(tree, "manifest.txt"), "w").write(
            "code 20\nmessages file m.txt\nsection 1 start -2 file s1.txt\nlayout -2 0 1 0 100 100 70\n"
            "layout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\nlayout 1 2 1 0 100 100 32\npicture p.png\n")
        open(os.path.join(tree, "m.txt"), "w").write("uno\n\\<EOF>\n")
        open(os.path.join(tree, "s1.txt"), "w").write("P1\n\\<PAGE>\n\\<END>\n")
        shutil.copy(p, os.path.join(tree, "p.png"))
        run("cpz build (picture)", [cpz, "build", tree, os.path.join(work, "out")], work, p)
    for p in inputs("module"):
        mod = os.path.join(work, "m.mod")
        open(mod, "wb").write(open(p, "rb").read()[1:])   # the harness's first byte picks the device
        run("modrender", [modrender, mod, os.path.join(work, "m.wav"), "--trace=" + os.path.join(work, "m.txt")], work, p)

for command, w in worst.items():
    print(f"{command}: {w['runs']} runs; slowest {w['time'][0]:.2f} s ({os.path.basename(w['time'][1])}), "
          f"largest {w['memory'][0]:.0f} MB ({os.path.basename(w['memory'][1])})")
for line in over:
    print("over:", line)
sys.exit(1 if over else 0)
