#!/usr/bin/env python3
"""Times row_extremes against the plain stdio yardstick on generated matrices.

Builds both, runs them in turn on the same input file with the output piped
(interleaved pairs, the order alternating), checks that their outputs are
byte-identical (by length and a 64-bit hash), and prints
the median ratios of CPU and wall time and the peak resident memory of each.

With --compare PROGRAM, it times each shape against another build of the
program instead, such as one of an earlier commit.

With --shapes, it does so for one n on each shape of number that programs
write (fixed decimals, integers, %.8e, %.18e, shortest round-trip doubles,
%.6g), and also runs the I/O floor: a program that reads the same input and
writes as many bytes as row_extremes does, converting nothing.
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
    subprocess.run(["cmake", "--build", build_dir, "-j"], check=True, stdout=subprocess.DEVNULL)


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


def interleaved(measure, ours, other, input_path, pairs, label):
    """Runs of two programs on one input in turn, the order alternating, as (ours, other) pairs."""
    results = []
    for pair in range(pairs):
        first, second = (ours, other) if pair % 2 == 0 else (other, ours)
        a = run(measure, first, input_path)
        b = run(measure, second, input_path)
        if a[3] != b[3]:
            sys.exit(f"{label}: the outputs differ")
        results.append((a, b) if first == ours else (b, a))
    return results


def generate(generator, n, shape, path):
    with open(path, "wb") as answers:
        subprocess.run([generator, str(n), "1", shape], stdout=answers, check=True)


def shapes_table(args, ours, yardstick, generator, measure, floor):
    print(f"n = {args.shapes_n}, medians of {args.pairs} interleaved pairs, output piped\n")
    print("| shape | example | CPU ours | CPU stdio | ratio to stdio | CPU floor | ours / floor | peak RSS ours | bound 4n²+8MiB |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    n = args.shapes_n
    bound = 4 * n * n + 8 * 2**20
    with tempfile.TemporaryDirectory() as scratch:
        for shape, example in SHAPES.items():
            input_path = os.path.join(scratch, f"{shape}.txt")
            generate(generator, n, shape, input_path)
            mine, theirs, floors = [], [], []
            for o, t in interleaved(measure, ours, yardstick, input_path, args.pairs, shape):
                mine.append(o)
                theirs.append(t)
                floors.append(run(measure, floor, input_path, str(o[3][0])))
            ratio = statistics.median(t[0] / o[0] for o, t in zip(mine, theirs))
            to_floor = statistics.median(o[0] / f[0] for o, f in zip(mine, floors))
            rss = max(o[2] for o in mine)
            print(f"| {shape} | `{example}` | {statistics.median(o[0] for o in mine):.3f} s "
                  f"| {statistics.median(t[0] for t in theirs):.3f} s | {ratio:.1f} "
                  f"| {statistics.median(f[0] for f in floors):.3f} s | {to_floor:.1f} "
                  f"| {rss / 2**20:.1f} MiB | {bound / 2**20:.1f} MiB {'ok' if rss <= bound else 'EXCEEDED'} |",
                  flush=True)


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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 3000])
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--shapes", action="store_true", help="compare the shapes of numbers at one n")
    parser.add_argument("--shapes-n", type=int, default=3000)
    parser.add_argument("--compare", metavar="PROGRAM",
                        help="time each shape against another build of row_extremes instead")
    args = parser.parse_args()

    build(args.build_dir)
    ours = os.path.join(args.build_dir, "row_extremes")
    yardstick = os.path.join(args.build_dir, "bench", "stdio_yardstick")
    generator = os.path.join(args.build_dir, "bench", "generate_matrix")
    measure = os.path.join(args.build_dir, "bench", "measure")
    if args.compare:
        compare_table(args, ours, os.path.abspath(args.compare), generator, measure)
        return
    if args.shapes:
        shapes_table(args, ours, yardstick, generator, measure, os.path.join(args.build_dir, "bench", "io_floor"))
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
