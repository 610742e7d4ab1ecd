# Kelvar (Ostrani): build, test and run. See README.md.
SHELL := /bin/bash
ROOT := $(CURDIR)
B := $(ROOT)/build
JOBS ?= $(shell nproc)
CORPUS ?=
FUZZ_SECONDS ?= 8
FUZZ_LONG_SECONDS ?= 300
FUZZ_JOBS ?= 4

NATIVE := $(B)/native
SAN := $(B)/sanitize
WIN := $(B)/win32

.PHONY: all deps check-layers build native sanitize win32 corpus test test-native test-sanitize test-win32 run screenshot bench fuzz fuzz-long clean

all: build

deps:
	@scripts/install-deps

$(NATIVE)/CMakeCache.txt: | deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVAR_CORPUS_SRC="$(CORPUS)" >/dev/null

native: deps $(NATIVE)/CMakeCache.txt
	@cmake -S . -B $(NATIVE) -DKELVAR_CORPUS_SRC="$(CORPUS)" >/dev/null
	cmake --build $(NATIVE) -j$(JOBS)

corpus: native
	cmake --build $(NATIVE) --target corpus
	@echo "corpus: $(B)/corpus"

$(SAN)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN) -DCMAKE_BUILD_TYPE=Debug -DKELVAR_SANITIZE=ON -DKELVAR_FUZZ=ON \
	  -DKELVAR_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null

sanitize: deps $(SAN)/CMakeCache.txt
	cmake --build $(SAN) -j$(JOBS)

$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The Windows build embeds the corpus and images that the native tree makes.
win32: native $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j$(JOBS)

build: native win32

test-native: native
	cd $(NATIVE) && ctest -j$(JOBS) --output-on-failure

test-sanitize: sanitize native
	cd $(SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j$(JOBS) --output-on-failure

# One at a time: the Win32 and e2e tests share one display, and focus and
# foreground checks must not race each other.
test-win32: win32
	scripts/wine-session bash -c 'cd $(WIN) && ctest -j1 --output-on-failure; rc=$$?; cat e2e/startup_timing/timing.txt 2>/dev/null; exit $$rc'

check-layers:
	@scripts/check-layers

test: build sanitize
	@failed=0; \
	scripts/check-layers || failed=1; \
	$(MAKE) --no-print-directory test-native || failed=1; \
	$(MAKE) --no-print-directory test-sanitize || failed=1; \
	$(MAKE) --no-print-directory test-win32 || failed=1; \
	if [ $$failed -ne 0 ]; then echo "make test: FAILED"; exit 1; fi; echo "make test: all suites passed"

run: build
	scripts/run-reader $(WIN)/kelvar.exe

# The README's pictures, docs/reader.png and docs/search.png.
screenshot: build
	scripts/screenshot $(WIN)/kelvar.exe

bench: native
	$(NATIVE)/kelvar_bench --benchmark_out=$(B)/bench.json --benchmark_out_format=json

fuzz: sanitize
	@for f in $(SAN)/fuzz_*; do \
	  [ -x "$$f" ] || continue; n=$$(basename $$f); mkdir -p $(SAN)/fuzz-corpus/$$n; \
	  seeds=""; [ -d tests/fuzz/seeds/$$n ] && seeds=tests/fuzz/seeds/$$n; \
	  echo "== $$n ($(FUZZ_LONG_SECONDS) s)"; \
	  $$f -max_total_time=$(FUZZ_LONG_SECONDS) -timeout=10 -rss_limit_mb=2048 $(SAN)/fuzz-corpus/$$n $$seeds || exit 1; \
	done

# Every target in turn for FUZZ_LONG_SECONDS on FUZZ_JOBS cores; corpora,
# logs and crash inputs under build/fuzz-long.
fuzz-long: sanitize
	tests/fuzz/run-long $(SAN) $(B)/fuzz-long $(FUZZ_LONG_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(NATIVE) $(SAN) $(WIN) $(B)/corpus $(B)/images
