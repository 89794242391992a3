# vxregis: build, test, demo, install and package.  `make demo` and `make
# test` work on a fresh machine: as root they install missing Debian packages,
# otherwise they say which packages to install.

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := g++ cmake make libgtest-dev libpng-dev pkg-config zlib1g-dev
PACKAGE_PACKAGES := dpkg-dev file
TEST_PACKAGES := ghostscript groff-base python3 qpdf poppler-utils librsvg2-bin chromium tmux $(PACKAGE_PACKAGES)
BENCH_PACKAGES := libbenchmark-dev
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev llvm-14
# `make fuzz`: seconds per target and processes per target.
FUZZ_SECONDS ?= 600
FUZZ_WORKERS ?= 1
PREFIX ?= /usr/local

.PHONY: all build deps test test-release test-asan demo install package bench fuzz clean

all: build

deps:
	@scripts/ensure-packages $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	@scripts/ensure-packages --optional $(TEST_PACKAGES)
	$(MAKE) --no-print-directory test-release test-asan

test-release:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/ensure-packages --optional ghostscript
	@scripts/demo $(BUILD) out

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@scripts/ensure-packages $(PACKAGE_PACKAGES)
	cd $(BUILD) && cpack -G DEB

bench: deps
	@scripts/ensure-packages $(BENCH_PACKAGES)
	@scripts/ensure-packages --optional gnuplot-nox
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@bench/run $(BUILD)

# Every fuzz target at once, for FUZZ_SECONDS, in FUZZ_WORKERS processes each.
fuzz: deps
	@scripts/ensure-packages $(FUZZ_PACKAGES)
	VXFUZZ_SECONDS=$(FUZZ_SECONDS) VXFUZZ_WORKERS=$(FUZZ_WORKERS) scripts/fuzz-ci

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz out
