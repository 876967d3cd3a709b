# The two commands of the README. Both install what is missing, then build.
BUILD ?= build
JOBS ?= $(shell nproc)
# Test programs spend about half their time waiting for the programs they start (the help
# compilers, LibreOffice, the browser), so twice as many run at once as compilers do.
TEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
# RelWithDebInfo: optimised, with source lines for gdb (split DWARF); the test programs' own
# sources unoptimised, so their locals show. BUILD_TYPE=Debug gives an unoptimised full-debug
# build.
BUILD_TYPE ?= RelWithDebInfo
# The compiler cache's settings live in CMakeLists.txt; only its size is set here.
export CCACHE_MAXSIZE ?= 5G

.PHONY: all deps configure build test run bench demos clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

run: build
	@./scripts/run-main.sh $(BUILD)

# Benchmarks and demo programs are not part of the default build.
bench: configure
	@./scripts/install-bench-deps.sh
	@cmake --build $(BUILD) -j $(JOBS) --target bench

demos: configure
	@cmake --build $(BUILD) -j $(JOBS) --target demos

clean:
	rm -rf $(BUILD)
