# The two commands of the README:
#   make run   installs what is missing, builds and starts the program (ARGS="a.mp3 b.mp3")
#   make test  installs what is missing, builds everything (tests, benchmarks and fuzz
#              targets included) and runs every test headless
BUILD ?= build
JOBS  ?= $(shell nproc)
ARGS  ?=

.PHONY: all deps configure build run test bench fuzz check-asan check-tsan deb clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Everything: the program, every test, benchmark and fuzz target.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and what it is made of.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tovrik
	@scripts/run $(BUILD)/src/tovrik $(ARGS)

test: build
	@scripts/test $(BUILD)

# Measurements and hardening; each installs what it needs (scripts/install-deps --bench).
#   make bench       release build, every benchmark beside its baseline, as one table
#   make fuzz        every fuzz target for FUZZ_SECONDS each (libFuzzer, ASan + UBSan)
#   make check-asan  the whole test suite under AddressSanitizer + UBSan
#   make check-tsan  the whole test suite under ThreadSanitizer
FUZZ_SECONDS ?= 600

bench:
	@scripts/install-deps --bench
	@scripts/bench

fuzz:
	@scripts/install-deps --bench
	@scripts/fuzz $(FUZZ_SECONDS)

check-asan:
	@scripts/install-deps
	@scripts/check-sanitizer asan

check-tsan:
	@scripts/install-deps
	@scripts/check-sanitizer tsan

# The Debian package of the build in BUILD, checked with lintian.
deb:
	@scripts/install-deps --deb
	@scripts/deb $(BUILD)

clean:
	rm -rf $(BUILD)
