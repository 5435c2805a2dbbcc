# Thin wrapper over CMake. `make run` builds and runs the demo door in local mode;
# `make test` builds with warnings as errors and runs every test; `make install PREFIX=...`
# installs the kit for door authors and lhall.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BENCH_CPU ?= 1

.PHONY: all deps build run demo-caller test install bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples && HW_BIN_DIR=../$(BUILD) ../$(BUILD)/lhall LOCAL

# The demo with a caller: this terminal is the caller's line, on a copy of examples/.
demo-caller: build
	sh examples/demo_caller.sh $(BUILD)/lhall

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The kit for door authors (library, headers, CMake package, hingework.pc) and a stripped
# lhall under PREFIX; DESTDIR is honoured as usual.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Benchmarks: lhall beside a minimal floor program (and one that writes the door's echo
# bytes) on real ptys and a loopback socket, then DisplayText in process. The doors and floors
# run on core BENCH_CPU and the driver on the others, so that both programs meet the same
# caches (a single core: nothing is pinned). Every figure is measured BENCH_RUNS times and
# shown as the median with its spread; with two-minute idle windows and a thousand idle
# nodes, three runs take about 35 minutes. Not part of `make test`.
BENCH_RUNS ?= 3
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target bench_all
	$(BUILD)/bench_driver --lhall $(BUILD)/lhall-stripped --floor $(BUILD)/bench_floor --cpu $(BENCH_CPU) --runs $(BENCH_RUNS)
	$(BUILD)/display_bench --benchmark_min_time=0.2

clean:
	rm -rf $(BUILD)
