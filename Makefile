# The two commands of the README:
#   make run   installs what is missing, builds and starts the program (ARGS="a.mp3 b.mp3")
#   make test  installs what is missing, builds and runs every test headless
BUILD ?= build
JOBS  ?= $(shell nproc)
ARGS  ?=

.PHONY: all deps build run test bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run $(BUILD)/src/tovrik $(ARGS)

test: build
	@scripts/test $(BUILD)

# Benchmarks and their extra tools; each prints its own figures (see bench/).
bench: build
	@scripts/install-deps --bench
	@ls $(BUILD)/bench

clean:
	rm -rf $(BUILD)
