# Kivra: `make run` builds the program and its set-up, installs the starter element table
# and the sample documents into the settings folder where it has none, and starts the
# program on the simulated instrument,
# `make test` builds the sanitizer build and runs every test, `make tsan` runs them under
# ThreadSanitizer, `make fuzz` runs every fuzz target for FUZZ_SECONDS, `make bench` runs the
# benchmarks, `make stress` runs the whole suite N times on a loaded machine.
JOBS ?= $(shell nproc)
BUILD_RUN := build
BUILD_TEST := build-asan
BUILD_BENCH := build-bench
BUILD_TSAN := build-tsan
BUILD_FUZZ := build-fuzz
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60
# Runs of the whole suite in `make stress`.
N ?= 10
FUZZ_TARGETS := archive compound_file document survey_text region_text settings_ini marker_list element_table
FUZZ_ENV := QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: deps run build test stress tsan fuzz fuzz-seeds bench clean

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_RUN) --target kivra kivra_setup_data -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "No display found. Run it under a virtual display instead:"; \
	  echo "  xvfb-run -a make run"; \
	  exit 1; \
	fi
	./$(BUILD_RUN)/tools/kivra_setup $(BUILD_RUN)/setup
	KIVRA_BOARD=$${KIVRA_BOARD:-sim} ./$(BUILD_RUN)/kivra

test: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build's whole suite N times with ctest -j$(nproc) while as many busy loops
# load every processor; prints each test that failed and in how many runs. A test that
# depends on the machine's speed shows here. For developers: not part of `make test`.
stress: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	bash scripts/stress $(BUILD_TEST) $(N)

# The tests built with gcc's ThreadSanitizer in a folder of their own; tests/tsan.supp
# names the Qt-internal hand-offs the checker cannot see.
tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVRA_TSAN=ON -DKIVRA_BENCH=OFF
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	cd $(BUILD_TSAN) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target (fuzz/) built with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, run for FUZZ_SECONDS from its seeds (tests/fixtures/fuzz/);
# any crash, sanitizer report, input slower than 10 s or allocation over 256 MiB fails.
# What a target found is left in build-fuzz/findings/, its log in build-fuzz/fuzz_<target>.log.
fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIVRA_FUZZ=ON -DKIVRA_TESTS=OFF -DKIVRA_BENCH=OFF
	cmake --build $(BUILD_FUZZ) --target fuzz_targets -j $(JOBS)
	@mkdir -p $(BUILD_FUZZ)/findings
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$t; \
	  echo "== fuzz_$$t, $(FUZZ_SECONDS) s"; \
	  if ! $(FUZZ_ENV) $(BUILD_FUZZ)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	      -rss_limit_mb=256 -malloc_limit_mb=256 -print_final_stats=1 \
	      -artifact_prefix=$(BUILD_FUZZ)/findings/$$t- \
	      $(BUILD_FUZZ)/corpus/$$t tests/fixtures/fuzz/$$t > $(BUILD_FUZZ)/fuzz_$$t.log 2>&1; then \
	    tail -n 60 $(BUILD_FUZZ)/fuzz_$$t.log; echo "fuzz_$$t: finding, see $(BUILD_FUZZ)/findings/"; exit 1; \
	  fi; \
	  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" $(BUILD_FUZZ)/fuzz_$$t.log; \
	done

# Writes the fuzz targets' seeds again through the program's own writers.
fuzz-seeds: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON
	cmake --build $(BUILD_TEST) --target fuzz_make_seeds -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ./$(BUILD_TEST)/fuzz/fuzz_make_seeds tests/fixtures/fuzz

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $(BUILD_BENCH)/bench/bench_*; do [ -f $$b ] && [ -x $$b ] || continue; echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD_RUN) $(BUILD_TEST) $(BUILD_BENCH) $(BUILD_TSAN) $(BUILD_FUZZ)
