# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
TEST_BUILD ?= build-test
JOBS ?= $(shell nproc)

.PHONY: deps run build test test-build bench screenshots clean

deps:
	bash scripts/install-deps.sh

# The program, and the sample-window maker that `make run` uses on a machine without a display.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target pavrin-app pavrin-fixture-window

run: build
	bash scripts/run.sh $(BUILD)/pavrin-app

test-build: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVRIN_TESTING=ON -DPAVRIN_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: test-build
	cd $(TEST_BUILD) && ctest --output-on-failure --timeout 600

clean:
	rm -rf $(BUILD) $(TEST_BUILD)

# Benchmarks against Xvfb, openbox and MiniBrowser; prints a table (see bench/RESULTS.md).
bench: deps
	bash bench/run.sh

# ui/screenshots/ from the testing build against real programs on private desktops.
screenshots: test-build
	cd $(TEST_BUILD) && PAVRIN_APP=$$PWD/pavrin-app PAVRIN_FIXTURE_WINDOW=$$PWD/tests/pavrin-fixture-window \
		node ../scripts/take-screenshots.mjs ../ui/screenshots
