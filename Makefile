# Thin wrapper over CMake. `make run` builds lhall and the sample door only and runs the demo
# door in local mode; `make test` builds everything (the tests and the wait's benchmark too)
# with warnings as errors and runs every test; `make install PREFIX=...` installs the kit for
# door authors and lhall.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BENCH_CPU ?= 1

.PHONY: all deps configure build demo-programs run demo-caller test install bench pictures clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR=ON >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What the demo runs: the door menu and the sample door on its list, nothing else.
demo-programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target lhall sampledoor

run: demo-programs
	cd examples && HW_BIN_DIR=../$(BUILD) ../$(BUILD)/lhall LOCAL

# The demo with a caller: this terminal is the caller's line, on a copy of examples/.
demo-caller: demo-programs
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
# nodes, three runs take about 17 minutes on 15 cores. Not part of `make test`.
BENCH_RUNS ?= 3
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench_all
	$(BUILD)/bench_driver --lhall $(BUILD)/lhall-stripped --floor $(BUILD)/bench_floor --cpu $(BENCH_CPU) --runs $(BENCH_RUNS)
	$(BUILD)/display_bench --benchmark_min_time=0.2

# The pictures under doc/images/, from real runs under a fixed clock (a build directory of
# their own; libpng and libfaketime are needed for them only).
pictures:
	JOBS=$(JOBS) bash scripts/make-pictures.sh

clean:
	rm -rf $(BUILD)
