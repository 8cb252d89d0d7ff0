# Discwright: the two commands a new machine needs are `make demo` and `make check`.
PRESET ?= default
JOBS ?= $(shell nproc)
FUZZ_RUNS ?= 3000
MINUTES ?= 10
FUZZ_WORKERS ?= $(shell nproc)
FUZZ_RATE_SECONDS ?= 10

.PHONY: deps configure build check test format-check fuzz-build fuzz-smoke fuzz-campaign asan tsan \
	bench demo clean

deps:
	scripts/install-deps

configure: deps
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test:
	ctest --preset $(PRESET) -j $(JOBS)

# Build once, run every test, then the short fuzz smoke runs; any failure fails the target.
check: build
	$(MAKE) --no-print-directory format-check
	$(MAKE) --no-print-directory test PRESET=$(PRESET)
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory package-check PRESET=$(PRESET)

# The Debian packages discwright and discwright-dev (CPack), made from the build tree that ran
# the tests: build/$(PRESET)/packages/.
.PHONY: package package-check
package: build
	cmake --build --preset $(PRESET) --target package

# The packages judged: lintian, unpacked and used from a staging root, desktop files, man pages.
package-check: package
	packaging/tests/package-check build/$(PRESET)

# Every C and C++ file of the tree in the house layout (.clang-format, clang-format 14).
format-check: deps
	scripts/format-check

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Replays every target's regression inputs and seeds and fuzzes briefly; prints each rate.
fuzz-smoke: fuzz-build
	scripts/run-fuzz-smoke build/fuzz $(FUZZ_RUNS)

# Every target in parallel for MINUTES minutes in all on FUZZ_WORKERS workers, from corpora kept
# in build/fuzz/campaign (never committed); prints executions, coverage and findings per target.
fuzz-campaign: fuzz-build
	scripts/run-fuzz-campaign build/fuzz $(MINUTES) $(FUZZ_WORKERS)

asan:
	$(MAKE) --no-print-directory build test PRESET=asan

# Qt's own threads are not instrumented (cmake/tsan.supp); tests that run outside tools fork
# after the bridge's worker threads have started.
tsan: export TSAN_OPTIONS = suppressions=$(CURDIR)/cmake/tsan.supp die_after_fork=0
tsan:
	$(MAKE) --no-print-directory build test PRESET=tsan

# The main job end to end on a fresh emulated recorder: layout, ISO image, test and real
# recording, reading back, a second session, all judged by an outside reader.
demo: build
	scripts/demo build/$(PRESET)

bench: build fuzz-build
	FUZZ_RATE_SECONDS=$(FUZZ_RATE_SECONDS) scripts/run-bench build/$(PRESET)

clean:
	rm -rf build
