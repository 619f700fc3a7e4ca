# Kivra: `make run` builds and starts the program on the simulated instrument,
# `make test` builds the sanitizer build and runs every test, `make tsan` runs them under
# ThreadSanitizer, `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)
BUILD_RUN := build
BUILD_TEST := build-asan
BUILD_BENCH := build-bench
BUILD_TSAN := build-tsan

.PHONY: deps run build test tsan bench clean

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_RUN) --target kivra -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "No display found. Run it under a virtual display instead:"; \
	  echo "  xvfb-run -a make run"; \
	  exit 1; \
	fi
	KIVRA_BOARD=$${KIVRA_BOARD:-sim} ./$(BUILD_RUN)/kivra

test: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The tests built with gcc's ThreadSanitizer in a folder of their own; tests/tsan.supp
# names the Qt-internal hand-offs the checker cannot see.
tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVRA_TSAN=ON -DKIVRA_BENCH=OFF
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	cd $(BUILD_TSAN) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $(BUILD_BENCH)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD_RUN) $(BUILD_TEST) $(BUILD_BENCH) $(BUILD_TSAN)
