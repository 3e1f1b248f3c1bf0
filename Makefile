# Entry points for people and CI. `make run` and `make test` install what is
# missing first (nothing, silently, when everything is there), then build.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Make's "Entering directory" lines tell a user nothing.
MAKEFLAGS += --no-print-directory

.PHONY: deps configure build run test bench fuzz sanitize clean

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

# Two targets, each for FUZZ_SECONDS: the case-file loader, and the sweep's
# text readers (--vary lists, summary rows, the case list and its row files).
# The kept seeds beyond the generated ones are what a long run's corpus adds
# in edges: `-merge=1 -use_counters=0 NEW RUN` with NEW holding the seeds
# already kept (fuzz/corpus and the large generated ones, or
# fuzz/corpus_sweep); keep the files the merge adds, each under 64 KiB.
FUZZ_TARGETS = fuzz_case_file fuzz_sweep_text

fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined" >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target write_seed_corpus $(FUZZ_TARGETS)
	@mkdir -p build-fuzz/corpus build-fuzz/corpus_sweep
	@# Seeds: the generated ones kept in fuzz/corpus, those too large to keep,
	@# and the best of earlier runs (fuzz/corpus_grown).
	@cp fuzz/corpus/* fuzz/corpus_grown/* build-fuzz/corpus/
	@build-fuzz/write_seed_corpus --all build-fuzz/corpus
	@cp fuzz/corpus_sweep/* build-fuzz/corpus_sweep/
	build-fuzz/fuzz_case_file -max_total_time=$${FUZZ_SECONDS:-300} build-fuzz/corpus
	build-fuzz/fuzz_sweep_text -max_len=8192 -max_total_time=$${FUZZ_SECONDS:-300} build-fuzz/corpus_sweep

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own. The first finding fails its test; leaks are
# suppressed only where they lie in system libraries (tests/sanitizer/lsan.supp).
SANITIZE_JOBS ?= 5
# Left out there: the address-space limit checks (the sanitizer's shadow
# memory takes terabytes of address space, so no RLIMIT_AS test can hold)
# and the Python module (an instrumented extension cannot load into the
# system's uninstrumented interpreter).
SANITIZE_EXCLUDE = AddressRoomIsTheLimitLessWhatIsMapped|AddressSpaceLimit|^Python\.
SANITIZE_ENV = ASAN_OPTIONS=print_stacktrace=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=print_stacktrace=1:suppressions=$(CURDIR)/tests/sanitizer/lsan.supp

sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_SANITIZE=ON >/dev/null
	@echo "Building in build-asan/"
	@cmake --build build-asan -j $(SANITIZE_JOBS)
	@cd build-asan && $(SANITIZE_ENV) ctest --output-on-failure --progress -j $(SANITIZE_JOBS) -E '$(SANITIZE_EXCLUDE)'

clean:
	rm -rf $(BUILD) build-bench build-fuzz build-asan
