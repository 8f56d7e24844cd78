#!/usr/bin/env python3
"""Times row_extremes against the plain stdio yardstick on generated matrices.

Builds both, runs them in turn on the same input file with the output piped
(interleaved pairs, the order alternating), checks that their outputs are
byte-identical (by length and a 64-bit hash), and prints
the median ratios of CPU and wall time and the peak resident memory of each.

With --shapes --plot, it also times the phases and draws both tables as one
chart, doc/benchmark.svg (matplotlib; Debian's python3-matplotlib).

With --phases, it times each phase of a run (entry, echo, sums, report, and
the kernel's share of each) per shape, with bench/phase_times, which runs the
same phases as the program and writes the same bytes.

With --compare PROGRAM, it times each shape against another build of the
program instead, such as one of an earlier commit.

With --instructions [PROGRAM], it counts the instructions that each shape
takes per element, with callgrind, for this build and another one where
given: on a shared machine, times vary with what else runs, and these counts
do not.

With --shapes, it does so for one n on each shape of number that programs
write (fixed decimals, integers, %.8e, %.18e, shortest round-trip doubles,
%.6g), and also runs the I/O floor: a program that reads the same input and
writes as many bytes as row_extremes does, converting nothing, in pairs of
its own with row_extremes, so that no run of either follows the yardstick's.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DROW_EXTREMES_BENCH=ON", "-DROW_EXTREMES_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2)], check=True,
                   stdout=subprocess.DEVNULL)


SHAPES = {
    "fixed": "-123.456",
    "integers": "-12345",
    "e8": "-1.23456789e+02",
    "e18": "-1.234567890123456789e+02",
    "shortest": "-123.45678901234567",
    "g6": "-0.000123457, 1.23457e+06",
}


def run(measure, program, input_path, *arguments):
    """Returns (cpu seconds, wall seconds, peak resident bytes, output length and hash)."""
    done = subprocess.run([measure, input_path, program, *arguments], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{program} failed with status {done.returncode}: {done.stderr}")
    cpu, wall, rss, length, digest = done.stdout.split()
    return float(cpu), float(wall), int(rss), (int(length), digest)


def interleaved(measure, ours, other, input_path, pairs, label, other_arguments=(), same_bytes=True):
    """Runs of two programs on one input in turn, the order alternating, as (ours, other) pairs. Their
    outputs must be the same bytes, or, where same_bytes is false (the floor's), as many."""
    results = []
    for pair in range(pairs):
        ours_first = pair % 2 == 0
        a = run(measure, ours, input_path) if ours_first else run(measure, other, input_path, *other_arguments)
        b = run(measure, other, input_path, *other_arguments) if ours_first else run(measure, ours, input_path)
        mine, theirs = (a, b) if ours_first else (b, a)
        if (mine[3] if same_bytes else mine[3][0]) != (theirs[3] if same_bytes else theirs[3][0]):
            sys.exit(f"{label}: the outputs differ")
        results.append((mine, theirs))
    return results


def generate(generator, n, shape, path):
    with open(path, "wb") as answers:
        subprocess.run([generator, str(n), "1", shape], stdout=answers, check=True)


def shapes_table(args, ours, yardstick, generator, measure, floor):
    print(f"n = {args.shapes_n}, medians of {args.pairs} interleaved pairs, output piped\n")
    print("| shape | example | CPU ours | CPU stdio | ratio to stdio | its spread | CPU floor | ours / floor | its spread "
          "| peak RSS ours | bound 4n²+8MiB |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    n = args.shapes_n
    bound = 4 * n * n + 8 * 2**20
    results = {}
    with tempfile.TemporaryDirectory() as scratch:
        for shape, example in SHAPES.items():
            input_path = os.path.join(scratch, f"{shape}.txt")
            generate(generator, n, shape, input_path)
            pairs = interleaved(measure, ours, yardstick, input_path, args.pairs, shape)
            mine = [o for o, _ in pairs]
            theirs = [t for _, t in pairs]
            # The floor in pairs of its own with the program, in turn: a run right after the
            # yardstick's, which frees a matrix as large, pays the kernel for clearing pages that
            # come fresh from the host on some machines, which the floor, with no matrix, never
            # does; measured after the yardstick, the ratio would hold that.
            with_floor = interleaved(measure, ours, floor, input_path, args.pairs, shape, (str(mine[0][3][0]),),
                                     same_bytes=False)
            floors = [f for _, f in with_floor]
            ratios = sorted(t[0] / o[0] for o, t in zip(mine, theirs))
            to_floors = sorted(o[0] / f[0] for o, f in with_floor)
            ratio = statistics.median(ratios)
            to_floor = statistics.median(to_floors)
            rss = max(o[2] for o in mine)
            results[shape] = (statistics.median(o[0] for o in mine), statistics.median(t[0] for t in theirs),
                              statistics.median(f[0] for f in floors))
            print(f"| {shape} | `{example}` | {statistics.median(o[0] for o in mine):.3f} s "
                  f"| {statistics.median(t[0] for t in theirs):.3f} s | {ratio:.1f} "
                  f"| {ratios[0]:.1f} to {ratios[-1]:.1f} "
                  f"| {statistics.median(f[0] for f in floors):.3f} s | {to_floor:.2f} "
                  f"| {to_floors[0]:.2f} to {to_floors[-1]:.2f} "
                  f"| {rss / 2**20:.1f} MiB | {bound / 2**20:.1f} MiB {'ok' if rss <= bound else 'EXCEEDED'} |",
                  flush=True)
    return results


def compare_table(args, ours, other, generator, measure):
    """Per shape, this build against another build of the program (an earlier commit, say)."""
    print(f"n = {args.shapes_n}, medians of {args.pairs} interleaved pairs, output piped; "
          f"other: {other}\n")
    print("| shape | CPU ours | CPU other | other / ours | spread of other / ours |")
    print("| --- | --- | --- | --- | --- |")
    with tempfile.TemporaryDirectory() as scratch:
        for shape in SHAPES:
            input_path = os.path.join(scratch, f"{shape}.txt")
            generate(generator, args.shapes_n, shape, input_path)
            pairs = interleaved(measure, ours, other, input_path, args.pairs, shape)
            mine = [o for o, _ in pairs]
            theirs = [t for _, t in pairs]
            ratios = sorted(t[0] / o[0] for o, t in zip(mine, theirs))
            print(f"| {shape} | {statistics.median(o[0] for o in mine):.3f} s "
                  f"| {statistics.median(t[0] for t in theirs):.3f} s | {statistics.median(ratios):.3f} "
                  f"| {ratios[0]:.3f} to {ratios[-1]:.3f} |", flush=True)


def instructions(program, input_path):
    """The instructions a run executes in user space, counted by callgrind: the same on every run."""
    with tempfile.NamedTemporaryFile() as out_file, open(input_path, "rb") as answers:
        done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file.name}", program],
                              stdin=answers, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              start_new_session=True)
    for line in done.stderr.splitlines():
        if "refs:" in line:
            return int(line.split()[-1].replace(",", ""))
    sys.exit(f"callgrind gave no count for {program}: {done.stderr}")


def instructions_table(args, ours, other, generator):
    """Per shape, the instructions per element of this build, and of another build where given."""
    n = args.instructions_n
    print(f"n = {n}, instructions executed in user space per element, counted by callgrind\n")
    print("| shape | ours |" + (" other | ours / other |" if other else ""))
    print("| --- | --- |" + (" --- | --- |" if other else ""))
    with tempfile.TemporaryDirectory() as scratch:
        for shape in SHAPES:
            input_path = os.path.join(scratch, f"{shape}.txt")
            generate(generator, n, shape, input_path)
            mine = instructions(ours, input_path) / (n * n)
            row = f"| {shape} | {mine:.1f} |"
            if other:
                theirs = instructions(other, input_path) / (n * n)
                row += f" {theirs:.1f} | {mine / theirs:.3f} |"
            print(row, flush=True)


PHASES = ["entry", "echo", "sums", "report"]


def run_phases(measure, phase_times, input_path):
    """Returns (per phase (user, system) seconds, output length and hash) of one phase-timed run."""
    done = subprocess.run([measure, input_path, phase_times], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{phase_times} failed with status {done.returncode}: {done.stderr}")
    fields = [int(f) for f in done.stderr.split()]
    times = [(fields[2 * i] / 1e6, fields[1 + 2 * i] / 1e6) for i in range(len(PHASES))]
    _, _, _, length, digest = done.stdout.split()
    return times, (int(length), digest)


def phases_table(args, ours, phase_times, generator, measure):
    """Per shape, the nanoseconds of CPU time per element that each phase takes."""
    n = args.shapes_n
    print(f"n = {n}, nanoseconds of CPU time per element, medians of {args.pairs} runs, output piped; "
          "user time is the program's own work, kernel time the copying of what it reads and writes\n")
    print("| shape | entry | echo | sums | report | kernel, entry | kernel, echo | total |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- |")
    rows = {}
    with tempfile.TemporaryDirectory() as scratch:
        for shape in SHAPES:
            input_path = os.path.join(scratch, f"{shape}.txt")
            generate(generator, n, shape, input_path)
            expected = run(measure, ours, input_path)[3]
            runs = []
            for _ in range(args.pairs):
                times, digest = run_phases(measure, phase_times, input_path)
                if digest != expected:
                    sys.exit(f"{shape}: the phase-timed run wrote other bytes than the program")
                runs.append(times)
            per_element = 1e9 / (n * n)
            column = lambda phase, kind: statistics.median(r[phase][kind] for r in runs) * per_element
            row = {
                "entry": column(0, 0), "echo": column(1, 0), "sums": column(2, 0), "report": column(3, 0),
                "kernel, entry": column(0, 1), "kernel, echo": column(1, 1) + column(2, 1) + column(3, 1),
            }
            total = statistics.median(sum(u + k for u, k in r) for r in runs) * per_element
            rows[shape] = (row, total)
            print(f"| {shape} | " + " | ".join(f"{v:.1f}" for v in row.values()) + f" | {total:.1f} |", flush=True)
    return rows


def plot(path, n, shapes, phases):
    """Draws, per shape, ours stacked by phase beside stdio and the floor, in nanoseconds per element."""
    try:
        import matplotlib
        matplotlib.use("svg")
        import matplotlib.pyplot as pyplot
    except ImportError:
        sys.exit("--plot needs matplotlib (Debian: apt-get install python3-matplotlib; run with /usr/bin/python3)")
    matplotlib.rcParams["svg.hashsalt"] = "row_extremes"
    matplotlib.rcParams["svg.fonttype"] = "none"
    per_element = 1e9 / (n * n)
    names = list(shapes)
    figure, axes = pyplot.subplots(figsize=(10, 5))
    width = 0.27
    parts = [("entry", "entry"), ("echo", "echo"), ("sums and report", None),
             ("kernel, entry", "kernel, entry"), ("kernel, echo", "kernel, echo")]
    bottoms = [0.0] * len(names)
    for label, key in parts:
        values = [phases[name][0]["sums"] + phases[name][0]["report"] if key is None else phases[name][0][key]
                  for name in names]
        axes.bar([i - width for i in range(len(names))], values, width, bottom=bottoms, label=f"ours: {label}")
        bottoms = [b + v for b, v in zip(bottoms, values)]
    floors = [shapes[name][2] * per_element for name in names]
    stdios = [shapes[name][1] * per_element for name in names]
    axes.bar(range(len(names)), floors, width, color="0.6", label="I/O floor")
    top = max(bottoms + floors) * 1.6
    axes.bar([i + width for i in range(len(names))], [min(v, top) for v in stdios], width, color="0.3",
             label="scanf/printf (cut off; its value above)")
    for i, v in enumerate(stdios):
        axes.text(i + width, min(v, top), f"{v:.0f}", ha="center", va="bottom", fontsize=8)
    axes.set_ylim(0, top * 1.08)
    axes.set_xticks(range(len(names)))
    axes.set_xticklabels(names)
    axes.set_ylabel("CPU time per element, ns")
    axes.set_title(f"Where the time goes, n = {n}, output piped")
    axes.legend(fontsize=8, loc="upper center", bbox_to_anchor=(0.5, -0.08), ncol=4)
    figure.tight_layout()
    figure.savefig(path, metadata={"Date": None})
    print(f"\nwrote {path}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 3000])
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--shapes", action="store_true", help="compare the shapes of numbers at one n")
    parser.add_argument("--shapes-n", type=int, default=3000)
    parser.add_argument("--plot", action="store_true",
                        help="with --shapes: time the phases too, and draw both as doc/benchmark.svg")
    parser.add_argument("--phases", action="store_true",
                        help="time each phase of a run, per shape, at --shapes-n")
    parser.add_argument("--compare", metavar="PROGRAM",
                        help="time each shape against another build of row_extremes instead")
    parser.add_argument("--instructions", metavar="PROGRAM", nargs="?", const="",
                        help="count the instructions per element of each shape with callgrind (valgrind), "
                             "and of another build where given: a measure that no other load on the machine "
                             "changes")
    parser.add_argument("--instructions-n", type=int, default=1000)
    args = parser.parse_args()

    build(args.build_dir)
    ours = os.path.join(args.build_dir, "row_extremes")
    yardstick = os.path.join(args.build_dir, "bench", "stdio_yardstick")
    generator = os.path.join(args.build_dir, "bench", "generate_matrix")
    measure = os.path.join(args.build_dir, "bench", "measure")
    if args.phases:
        phases_table(args, ours, os.path.join(args.build_dir, "bench", "phase_times"), generator, measure)
        return
    if args.instructions is not None:
        instructions_table(args, ours, os.path.abspath(args.instructions) if args.instructions else None, generator)
        return
    if args.compare:
        compare_table(args, ours, os.path.abspath(args.compare), generator, measure)
        return
    if args.shapes:
        shapes = shapes_table(args, ours, yardstick, generator, measure,
                              os.path.join(args.build_dir, "bench", "io_floor"))
        if args.plot:
            print()
            phases = phases_table(args, ours, os.path.join(args.build_dir, "bench", "phase_times"), generator,
                                  measure)
            plot(os.path.join(ROOT, "doc", "benchmark.svg"), args.shapes_n, shapes, phases)
        return

    results = {}
    with tempfile.TemporaryDirectory() as scratch:
        for n in args.sizes:
            input_path = os.path.join(scratch, f"matrix{n}.txt")
            generate(generator, n, "fixed", input_path)
            samples = {ours: [], yardstick: []}
            for pair in range(args.pairs):
                order = [ours, yardstick] if pair % 2 == 0 else [yardstick, ours]
                digests = set()
                for program in order:
                    cpu, wall, rss, digest = run(measure, program, input_path)
                    samples[program].append((cpu, wall, rss))
                    digests.add(digest)
                if len(digests) != 1:
                    sys.exit(f"n = {n}: the outputs differ")
            results[n] = (os.path.getsize(input_path), samples[ours], samples[yardstick])

    print("| n | input | CPU ours | CPU stdio | CPU ratio | wall ratio | peak RSS ours | peak RSS stdio | RSS bound 4n²+8MiB |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    for n, (size, mine, theirs) in results.items():
        cpu_ratio = statistics.median(t[0] / o[0] for o, t in zip(mine, theirs))
        wall_ratio = statistics.median(t[1] / o[1] for o, t in zip(mine, theirs))
        rss_ours = max(o[2] for o in mine)
        rss_theirs = max(t[2] for t in theirs)
        bound = 4 * n * n + 8 * 2**20
        print(f"| {n} | {size / 1e6:.1f} MB | {statistics.median(o[0] for o in mine):.3f} s "
              f"| {statistics.median(t[0] for t in theirs):.3f} s | {cpu_ratio:.1f} | {wall_ratio:.1f} "
              f"| {rss_ours / 2**20:.1f} MiB | {rss_theirs / 2**20:.1f} MiB "
              f"| {bound / 2**20:.1f} MiB {'ok' if rss_ours <= bound else 'EXCEEDED'} |")
    sizes = sorted(results)
    for small, large in zip(sizes, sizes[1:]):
        a = statistics.median(o[0] for o in results[small][1])
        b = statistics.median(o[0] for o in results[large][1])
        print(f"\nours: CPU time for n = {large} is {b / a:.1f} times that for n = {small} "
              f"(n² grows {(large / small) ** 2:.1f} times)")


if __name__ == "__main__":
    main()
