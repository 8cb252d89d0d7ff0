#!/usr/bin/env python3
"""Whole-process image building, editing and reading back, against the usual peers.

Ours is the path a user takes: `dwcli new` + `add` + `mkiso`. Theirs: genisoimage (-J, and
-J -r), xorriso, and `cat` of the same files into a new file (the I/O floor). Every run writes
a new output file on both sides, runs are interleaved, and each figure is the median. Cold
runs evict the sources from the page cache first (posix_fadvise DONTNEED; drop_caches as well
when run as root and the kernel allows it).

Each comparison prints `ratio NAME VALUE <= GOAL ok|goal missed`; the last line says
"goal missed" when any goal was missed, and the exit status is then 1.

  bench/bench_images.py BUILD_DIR        (DW_BENCH_SCALE=N enlarges the trees, default 1;
                                          DW_BENCH_REPEAT=N runs, default 3; DW_BENCH_COLD=0
                                          skips the cold runs; DW_BENCH_PARTS=images,
                                          editing,reading picks parts, DW_BENCH_TREES=empty,
                                          small,... picks trees)
"""

import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

SCALE = max(1, int(os.environ.get("DW_BENCH_SCALE", "1")))
REPEAT = max(1, int(os.environ.get("DW_BENCH_REPEAT", "3")))
COLD = os.environ.get("DW_BENCH_COLD", "1") != "0"
PARTS = os.environ.get("DW_BENCH_PARTS", "images,editing,reading").split(",")
TREES = os.environ.get("DW_BENCH_TREES", "empty,small,large,flat,deep").split(",")

results = []  # (name, value, goal)


def run(argv, cwd=None, stdin=subprocess.DEVNULL):
    """Runs one process under /usr/bin/time; returns (wall seconds, peak resident kilobytes)."""
    import time
    with tempfile.NamedTemporaryFile() as rss, tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name] + argv, cwd=cwd,
                           stdin=stdin, stdout=subprocess.DEVNULL, stderr=errors)
        wall = time.perf_counter() - start
        if p.returncode != 0:
            errors.seek(0)
            err = errors.read().decode(errors="replace")[-2000:]
            sys.exit(f"bench_images: {' '.join(argv)} failed ({p.returncode}): {err.strip()}")
        return wall, int(open(rss.name).read().split()[-1])


def make_tree(root, kind):
    rnd = random.Random(7)
    os.makedirs(root)
    if kind == "empty":
        for d in range(40):
            os.mkdir(f"{root}/d{d:02}")
            for f in range(205 * SCALE):
                open(f"{root}/d{d:02}/f{f:05}.txt", "wb").close()
    elif kind == "small":
        for d in range(100):
            os.mkdir(f"{root}/d{d:03}")
            for f in range(200 * SCALE):
                with open(f"{root}/d{d:03}/f{f:05}.dat", "wb") as out:
                    out.write(os.urandom(rnd.randint(1024, 8192)))
    elif kind == "large":
        block = os.urandom(1 << 20)
        for f in range(8):
            with open(f"{root}/big{f}.bin", "wb") as out:
                for _ in range(16 * SCALE):
                    out.write(block)
    elif kind == "flat":
        os.mkdir(f"{root}/all")
        for f in range(4000 * SCALE):
            with open(f"{root}/all/file{f:06}.txt", "wb") as out:
                out.write(b"x" * 100)
    elif kind == "deep":
        def fill(path, depth):
            for f in range(5 * SCALE):
                with open(f"{path}/a file with a long name {f:03}.txt", "wb") as out:
                    out.write(b"y" * 500)
            if depth < 8:
                for d in range(2):
                    sub = f"{path}/long folder {depth}-{d}"  # paths stay under 240
                    os.mkdir(sub)
                    fill(sub, depth + 1)
        fill(root, 1)
    return root


def source_files(root):
    for dirpath, _, names in os.walk(root):
        for n in sorted(names):
            yield os.path.join(dirpath, n)


def evict(root):
    for path in source_files(root):
        fd = os.open(path, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)
    if os.geteuid() == 0:
        try:
            with open("/proc/sys/vm/drop_caches", "w") as f:
                f.write("3\n")
        except OSError:
            pass


class Counter:
    def __init__(self, work):
        self.work = work
        self.n = 0

    def path(self, name):
        self.n += 1
        return os.path.join(self.work, f"{name}-{self.n}")


def ours(dwcli, tree, out, rock_ridge, have_rr):
    layout = out + ".cdx"
    new = [dwcli, "--quiet", "new", layout, "--naming", "joliet"]
    if have_rr:  # new data tracks carry POSIX attributes unless told otherwise
        new.append("--rock-ridge" if rock_ridge else "--rock-ridge=off")
    t1, m1 = run(new)
    entries = [os.path.join(tree, n) for n in sorted(os.listdir(tree))]
    t2, m2 = run([dwcli, "--quiet", "--yes", "add", layout] + entries)
    t3, m3 = run([dwcli, "--quiet", "mkiso", layout, "-o", out, "--blank"])
    return t1 + t2 + t3, max(m1, m2, m3)


def cat_floor(tree, out):
    files = list(source_files(tree))
    with open(out, "wb") as sink:
        import time
        start = time.perf_counter()
        for i in range(0, len(files), 2000):
            subprocess.run(["cat"] + files[i:i + 2000], stdout=sink, check=True)
        return time.perf_counter() - start, 0


def add_ratio(name, ours_s, theirs_s, goal):
    value = ours_s / theirs_s if theirs_s > 0 else float("inf")
    results.append((name, value, goal))


def images(dwcli, work, have_rr):
    names = [n for n in ["empty", "small", "large", "flat", "deep"] if n in TREES]
    peers = {
        "genisoimage-J": lambda t, o: run(["genisoimage", "-quiet", "-J", "-o", o, t]),
        "genisoimage-J-r": lambda t, o: run(["genisoimage", "-quiet", "-J", "-r", "-o", o, t]),
        "xorriso": lambda t, o: run(["xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", o, t]),
        "cat": cat_floor,
    }
    for kind in names:
        tree = make_tree(os.path.join(work, "tree-" + kind), kind)
        counter = Counter(work)
        for temperature in (["warm", "cold"] if COLD else ["warm"]):
            times = {k: [] for k in ["ours", "ours-rr"] + list(peers)}
            peak = {k: 0 for k in times}
            for _ in range(REPEAT):
                order = list(times)
                for who in order:
                    if who == "ours-rr" and not have_rr:
                        continue
                    if kind == "deep" and who in ("genisoimage-J", "xorriso"):
                        continue  # Joliet's 64-character names: those peers refuse this tree
                    if temperature == "cold":
                        evict(tree)
                    out = counter.path(who) + ".iso"
                    if who.startswith("ours"):
                        t, m = ours(dwcli, tree, out, who == "ours-rr", have_rr)
                    else:
                        t, m = peers[who](tree, out)
                    times[who].append(t)
                    peak[who] = max(peak[who], m)
                    for leftover in (out, out + ".cdx"):
                        if os.path.exists(leftover):
                            os.unlink(leftover)
            med = {k: statistics.median(v) for k, v in times.items() if v}
            print(f"{kind:6} {temperature}: " +
                  "  ".join(f"{k} {v:.3f}s/{peak[k] // 1024}MB" for k, v in med.items()))
            tag = f"{kind}-{temperature}"
            if "genisoimage-J" in med:
                add_ratio(f"mkiso/genisoimage-J {tag}", med["ours"], med["genisoimage-J"], 0.8)
            rr = med.get("ours-rr", med["ours"])
            add_ratio(f"mkiso/genisoimage-J-r {tag}", rr, med["genisoimage-J-r"], 0.8)
            if "ours-rr" in med:
                add_ratio(f"rock-ridge/off {tag}", med["ours-rr"], med["ours"], 1.1)
            add_ratio(f"mkiso/cat {tag}", med["ours"], med["cat"], 1.3)
            if temperature == "warm":
                results.append((f"peak-memory/genisoimage {kind}",
                                peak["ours"] / max(1, peak["genisoimage-J-r"]), 1.0))
        shutil.rmtree(tree)


def editing(dwcli, work):
    """One file added to, and a listing of, a layout of 100,000 entries (more at scale > 5)."""
    count = max(100000, 20000 * SCALE)
    tree = os.path.join(work, "edit-tree")
    os.makedirs(tree)
    for d in range(count // 1000):
        os.mkdir(f"{tree}/d{d:03}")
        for f in range(1000):
            open(f"{tree}/d{d:03}/f{f:04}", "wb").close()
    one = os.path.join(work, "one-more.txt")
    with open(one, "w") as f:
        f.write("one more\n")
    layout = os.path.join(work, "edit.cdx")
    run([dwcli, "--quiet", "new", layout, "--naming", "joliet"])
    t_all, _ = run([dwcli, "--quiet", "--yes", "add", layout, tree])
    t_add = statistics.median(
        [run([dwcli, "--quiet", "--yes", "add", layout, "--to", f"\\edit-tree\\d{i:03}", one])[0]
         for i in range(REPEAT)])
    t_ls = statistics.median([run([dwcli, "--quiet", "ls", layout])[0] for _ in range(REPEAT)])
    print(f"editing {count} entries: add all {t_all:.3f}s, add one {t_add:.3f}s, ls {t_ls:.3f}s")
    # Limits, scaled to the tree: 1 s for 100,000 files, 0.1 s per command.
    results.append((f"add-all/limit {count}", t_all / (count / 100000.0), 1.0))
    results.append((f"add-one/limit {count}", t_add / 0.1, 1.0))
    results.append((f"ls/limit {count}", t_ls / 0.1, 1.0))
    shutil.rmtree(tree)


def reading_back(dwcli, work):
    """A burn on a fresh emulated recorder, `copy 1` and `virtual export --user-data` of it, each
    against `cp` of the image of the same bytes, interleaved run by run."""
    tree = make_tree(os.path.join(work, "read-tree"), "large")
    layout = os.path.join(work, "read.cdx")
    run([dwcli, "--quiet", "new", layout, "--naming", "joliet"])
    run([dwcli, "--quiet", "--yes", "add", layout, tree])
    image = os.path.join(work, "read.iso")
    run([dwcli, "--quiet", "mkiso", layout, "-o", image, "--blank"])
    counter = Counter(work)

    def cp():
        out = counter.path("cp")
        t = run(["cp", image, out])[0]
        os.unlink(out)
        return t

    burns, copies, cps, exports = [], [], [], []
    for _ in range(REPEAT):
        drive = counter.path("drive")
        run([dwcli, "virtual", "create", drive, "--minutes", "80"])
        burns.append(run([dwcli, "--quiet", "--virtual", drive, "--yes", "burn", layout,
                          "--tao"])[0])
        cps.append(cp())
        out = counter.path("copy") + ".iso"
        copies.append(run([dwcli, "--quiet", "--virtual", drive, "copy", "1", "-o", out])[0])
        os.unlink(out)
        cps.append(cp())
        out = counter.path("export") + ".img"
        exports.append(run([dwcli, "--quiet", "virtual", "export", drive, "--user-data", out])[0])
        os.unlink(out)
        shutil.rmtree(drive)
    t_cp = statistics.median(cps)
    t_burn, t_copy, t_export = (statistics.median(x) for x in (burns, copies, exports))
    print(f"reading back {os.path.getsize(image) >> 20} MB (medians of {REPEAT}, load "
          f"{os.getloadavg()[0]:.1f}): burn {t_burn:.3f}s, copy {t_copy:.3f}s, export "
          f"{t_export:.3f}s, cp {t_cp:.3f}s")
    add_ratio("copy/cp", t_copy, t_cp, 1.3)
    add_ratio("export/cp", t_export, t_cp, 1.3)
    add_ratio("burn/cp", t_burn, t_cp, 1.3)
    shutil.rmtree(tree)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
    dwcli = os.path.abspath(os.path.join(build, "bin", "dwcli"))
    for tool in ("genisoimage", "xorriso"):
        if shutil.which(tool) is None:
            sys.exit(f"bench_images: {tool} is missing (scripts/install-deps installs it)")
    help_text = subprocess.run([dwcli, "new", "--help"], capture_output=True, text=True).stdout
    have_rr = "--rock-ridge" in help_text
    work = tempfile.mkdtemp(prefix="dw-bench-images-", dir=os.environ.get("DW_BENCH_DIR"))
    try:
        if "images" in PARTS:
            images(dwcli, work, have_rr)
        if "editing" in PARTS:
            editing(dwcli, work)
        if "reading" in PARTS:
            reading_back(dwcli, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    missed = 0
    for name, value, goal in results:
        ok = value <= goal
        missed += not ok
        print(f"ratio {name} {value:.2f} <= {goal} {'ok' if ok else 'goal missed'}")
    print(f"bench_images: {len(results) - missed} goals met, {missed} goal missed"
          if missed else f"bench_images: all {len(results)} goals met")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
