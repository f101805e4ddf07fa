# The two commands of the README: `make play` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_PKGS := cmake g++ ninja-build pkg-config libsdl2-dev console-data
# The window's icon is rendered from its SVG at build time.
BUILD_PKGS += librsvg2-bin python3
TEST_PKGS  := libgtest-dev tmux
# The real terminals the key tests type into, on a virtual X server.
TEST_PKGS  += xvfb xdotool xterm rxvt-unicode stterm python3
# The window's tests: xwd for its shots, a small window manager.
TEST_PKGS  += x11-apps evilwm
# The window on national keyboards: the X keymap set as a desktop sets it.
TEST_PKGS  += x11-xkb-utils
# The menu entry is checked with desktop-file-validate.
TEST_PKGS  += desktop-file-utils
# The X core fonts, which SDL's message boxes draw with.
TEST_PKGS  += xfonts-base
# The keyboard tests compare the national layouts with the desktop's own.
TEST_PKGS  += xkb-data libxkbcommon-dev
# The packaging test checks the Debian package with lintian.
TEST_PKGS  += lintian
# CI builds with warnings as errors.
WERROR     := $(if $(CI),ON,OFF)

.PHONY: play test build deps-build deps-test clean

deps-build:
	@tools/ensure-packages.sh $(BUILD_PKGS)

deps-test: deps-build
	@tools/ensure-packages.sh $(TEST_PKGS)

build: deps-test
	@cmake -S . -B $(BUILD) -G Ninja -DFF_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Plays in play/ (PLAY), which receives the options and hall-of-fame files
# the game writes; the program finds its paragraph files in the build tree.
# A run ended by a signal (Ctrl-C, a kill, the terminal closed) has already
# saved both files: make then ends by the same signal, quietly, instead of
# reporting the game's status as its own failure.
PLAY ?= play
play: deps-build
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target fingerfall
	@mkdir -p $(PLAY)
	@trap : INT QUIT TERM HUP; cd $(PLAY) && "$(abspath $(BUILD))/fingerfall"; status=$$?; \
	case $$status in 129|130|131|143) trap '' TERM; kill -$$((status - 128)) $$PPID; exit 0;; esac; \
	exit $$status

# The real terminals, the window and the page all run beside each other on one
# machine; a test that fails is run once more, so that a tmux server or a
# browser starved at start-up does not fail the suite, while a real fault,
# which fails both times, still does.
# Every test that passed only on its second run is named at the end
# (tools/retried-tests.py reads ctest's log), so that the retry never hides
# a flaky test; the suite's status stays ctest's.
CTEST_FLAGS ?= --output-on-failure --repeat until-pass:2
RUN_CTEST = ctest $(CTEST_FLAGS) -j $(JOBS); status=$$?; \
  python3 "$(CURDIR)/tools/retried-tests.py" "$$PWD/Testing/Temporary/LastTest.log"; exit $$status

test: build web deps-test-web
	@cmake -S . -B $(BUILD) -DFF_WEB_PAGE=$(abspath $(WEB_BUILD)) >/dev/null
	@test -f $(BUILD)/CTestTestfile.cmake || { echo "GoogleTest was not found: no tests built" >&2; exit 1; }
	@cd $(BUILD) && $(RUN_CTEST)

clean:
	rm -rf $(BUILD)

# `make bench`: every benchmark (bench/*.cpp, Google Benchmark) in a Release
# build of its own, run one after the other. The whole-process figures, set
# against the typing programs a player would pick instead, are
# bench/measure.sh; docs/performance.md explains both.
BENCH_BUILD ?= build-bench
BENCH_PROGRAMS := $(patsubst bench/%.cpp,%,$(wildcard bench/*.cpp))

.PHONY: bench

bench: deps-build
	@tools/ensure-packages.sh libbenchmark-dev
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@set -e; for b in $(BENCH_PROGRAMS); do echo "== $$b"; $(BENCH_BUILD)/$$b; done

# ---- Robustness: the suite under the sanitizers, and the fuzz targets ----
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
# Seconds each fuzz target runs; seven targets make about a minute and a half.
FUZZ_SECONDS ?= 12
FUZZ_PKGS    := clang libclang-rt-dev

.PHONY: test-sanitize fuzz

# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; a report stops the program that made it, so the
# test fails.
test-sanitize: deps-test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DFF_SANITIZE=ON -DFF_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@test -f $(ASAN_BUILD)/CTestTestfile.cmake || { echo "GoogleTest was not found: no tests built" >&2; exit 1; }
	@cd $(ASAN_BUILD) && $(RUN_CTEST)

# Every reader of outside bytes under libFuzzer (clang), from the seeds in
# fuzz/corpus/; fails on any crash, leak or sanitizer report.
fuzz: deps-build
	@tools/ensure-packages.sh $(FUZZ_PKGS)
	@FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run.sh $(FUZZ_SECONDS)

# ---- The page: the same game built by emscripten into build-web/ ----
# build-web/ holds what a static server serves (index.html, page.js,
# fingerfall.js and .wasm, the paragraph file); CMake's own files go to
# build-web/obj/. Debian's emcc finds its optimiser's acorn through NODE_PATH.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8000
WEB_PKGS  := emscripten node-acorn cmake ninja-build console-data python3 librsvg2-bin
# The page tests: chromium driven by puppeteer-core (tests/page/package-lock.json)
# under Node; a Node that came with its own npm (NodeSource's) is kept.
TEST_WEB_PKGS := chromium
EMCC_ENV  := NODE_PATH=/usr/share/nodejs

.PHONY: web play-web deps-test-web bench-web

web:
	@tools/ensure-packages.sh $(WEB_PKGS)
	@$(EMCC_ENV) emcmake cmake -S . -B $(WEB_BUILD)/obj -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_WEB_OUT=$(abspath $(WEB_BUILD)) \
	  -DFF_WERROR=$(WERROR) >/dev/null
	@$(EMCC_ENV) cmake --build $(WEB_BUILD)/obj -j $(JOBS)

# Serves the page on this machine only, until Ctrl-C.
play-web: web
	@echo "Fingerfall Touch-Typing: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	@cd $(WEB_BUILD) && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

deps-test-web:
	@tools/ensure-packages.sh $(TEST_WEB_PKGS)
	@command -v node >/dev/null || tools/ensure-packages.sh nodejs
	@command -v npm >/dev/null || tools/ensure-packages.sh npm
	@cd tests/page && { cmp -s package-lock.json node_modules/.installed-lock.json || \
	  { npm ci --no-audit --no-fund && cp package-lock.json node_modules/.installed-lock.json; }; }

# The page's figures in headless chromium (bench/page_bench.js; docs/performance.md).
bench-web: web deps-test-web build
	@node bench/page_bench.js
