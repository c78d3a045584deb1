# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
TEST_BUILD ?= build-test
JOBS ?= $(shell nproc)

SANITIZE_BUILD ?= build-sanitize

.PHONY: deps run build test test-build test-sanitize bench screenshots clean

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

# The native test programs (those that start no web view) under AddressSanitizer and UBSan; any
# report fails them. The libraries' own leaks at exit are not ours (tests/sanitizer-leaks.supp).
# The window-manager matrix stays out: it holds each hide to a user's time limit, which a sanitized
# build does not keep, and the commands it runs are the cmd_ tests' own.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVRIN_TESTING=ON -DPAVRIN_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target native-tests
	cd $(SANITIZE_BUILD) && \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-leaks.supp:print_suppressions=0 \
		ctest --output-on-failure --timeout 600 -R '^(unit|x11_|cmd_|desktop_)'

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(SANITIZE_BUILD)

# Benchmarks against Xvfb, openbox and MiniBrowser; prints a table (see bench/RESULTS.md).
bench: deps
	bash bench/run.sh

# ui/screenshots/ from the testing build against real programs on private desktops.
screenshots: test-build
	cd $(TEST_BUILD) && PAVRIN_APP=$$PWD/pavrin-app PAVRIN_FIXTURE_WINDOW=$$PWD/tests/pavrin-fixture-window \
		node ../scripts/take-screenshots.mjs ../ui/screenshots
