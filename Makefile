# Entry points for people and CI. `make run` and `make test` install what is
# missing first (nothing, silently, when everything is there), then build.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Make's "Entering directory" lines tell a user nothing.
MAKEFLAGS += --no-print-directory

.PHONY: deps configure build run test bench fuzz clean

deps:
	@bash scripts/install-deps.sh

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@echo "Building in $(BUILD)/"
	@cmake --build $(BUILD) -j $(JOBS)

run: deps build
	@bash scripts/run.sh $(BUILD)

test: deps build
	@cd $(BUILD) && ctest --output-on-failure --progress -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined" >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/corpus
	@# Seeds: the small ones kept in fuzz/corpus, and those too large to keep.
	@cp fuzz/corpus/* build-fuzz/corpus/
	@build-fuzz/write_seed_corpus --all build-fuzz/corpus
	build-fuzz/fuzz_case_file -max_total_time=$${FUZZ_SECONDS:-300} build-fuzz/corpus

clean:
	rm -rf $(BUILD) build-bench build-fuzz
