# Front door: `make run` plays, `make test` checks everything. The real build is CMake (CMakePresets.json).
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
DATA   := build/data
FUZZ_RUNS ?= 60

WEB_BUILD := build/web-build
# Debian's emscripten finds Debian's acorn only through this when it runs on a newer node.
EMENV := NODE_PATH=/usr/share/nodejs

.PHONY: all deps build data run test unit fuzz e2e e2e-stress bench preview package clean web windows windows-test \
  web-deps windows-deps

# A target's prerequisites, except under make test, where scripts/timed-parts.sh starts each part
# alone (VX_PART_ONLY=1) once the parts it needs have passed.
after = $(if $(VX_PART_ONLY),,$(1))

all: build data

deps:
	@scripts/deps.sh test

build: $(call after,deps)
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The default data set, generated from data/ by our own tool; without the tool there is none to make.
data: $(call after,build)
	@[ -x $(BUILD)/vxdata ] || { echo "make data: no $(BUILD)/vxdata to make the data set with" >&2; exit 1; }
	@$(BUILD)/vxdata --out $(DATA)

# Playing needs only the game and the data tool, and only their packages. The game runs in a
# folder that holds only the pack, as a player's copy would.
run:
	@scripts/deps.sh run
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vexmire vxdata vxplay
	@$(BUILD)/vxdata --out $(DATA)
	@mkdir -p build/run && cp $(DATA)/VXDATA.GWP build/run/
	@cd build/run && ../../$(BUILD)/vexmire

unit: $(call after,build data)
	@scripts/unit-tests.sh $(BUILD) $(JOBS)

fuzz: $(call after,deps)
	@cmake --preset fuzz >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@scripts/run-fuzzers.sh build/fuzz $(FUZZ_RUNS)

# The page's own end-to-end test (tests/e2e/browser.sh) runs with the others.
e2e: $(call after,build data web)
	@scripts/e2e.sh $(BUILD) $(DATA)

# The e2e part while stress-ng keeps every core busy: the tests must not depend on speed.
e2e-stress: build data web
	@scripts/e2e-stress.sh $(BUILD) $(DATA)

# Every part, each as soon as the parts it needs have passed (those that do not need each other side
# by side), with when each started and how long it took at the end. Under make test nothing may
# skip: a skipped test has checked nothing.
TEST_PARTS := deps build:deps data:build unit:data fuzz:unit web-deps:deps windows-deps:deps \
  web:build,web-deps e2e:data,web windows:build,windows-deps windows-test:windows,data
test: export VX_ALLOW_SKIP := 0
test:
	@scripts/timed-parts.sh "$(MAKE)" $(TEST_PARTS)

# Every benchmark, the whole process at 1920 x 1080 (sharp and whole-number window surface, GL), the
# page, the page's main thread beside the desktop's at the same size; then the goals missed anywhere,
# and exit code 1 when there are any, or when a benchmark could not run at all.
bench: build data web
	@: >$(BUILD)/bench.txt
	@# (bench_plain_port is a program the process benchmark runs in its X server.)
	@for b in $(BUILD)/bench_*; do case $$b in *_plain_port) continue ;; esac; \
	  [ -x "$$b" ] && "$$b" | tee -a $(BUILD)/bench.txt; done; true
	@E2E_SCREEN=1920x1080 scripts/bench-process.sh $(BUILD) $(DATA) 3 sharp=$(CURDIR)/$(BUILD)/vexmire:sdl:sharp \
	  integer=$(CURDIR)/$(BUILD)/vexmire:sdl:integer gl | tee -a $(BUILD)/bench.txt; true
	@scripts/bench-web.py $(BUILD) build/web 3 | tee -a $(BUILD)/bench.txt; true
	@scripts/bench-page.sh $(BUILD) $(DATA) build/web 3 | tee -a $(BUILD)/bench.txt; true
	@if grep -q "could not run" $(BUILD)/bench.txt; then grep "could not run" $(BUILD)/bench.txt; exit 1; fi
	@if grep -q MISSED $(BUILD)/bench.txt; then echo "goals missed:"; grep MISSED $(BUILD)/bench.txt; exit 1; fi
	@echo "every goal met"

# The libraries of the page and of the Windows build, built once from Debian's sources into caches
# outside the checkout (the source entries come with deps).
web-deps: $(call after,deps)
	@$(EMENV) scripts/web-deps.sh

windows-deps: $(call after,deps)
	@scripts/windows-deps.sh

# The game as a page in build/web/ (serve the folder, open index.html): built with emscripten against
# libraries built once from Debian's sources, carrying the native build's pack and resources.
web: $(call after,build web-deps)
	@# New library versions are a new folder: what CMake found in the old one must not stay.
	@deps=$$(scripts/web-deps.sh --prefix); \
	  if [ "$$(cat $(WEB_BUILD)/web-deps.txt 2>/dev/null)" != "$$deps" ]; then \
	    rm -rf $(WEB_BUILD) && mkdir -p $(WEB_BUILD) && echo "$$deps" >$(WEB_BUILD)/web-deps.txt; fi; \
	  $(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	    -DVX_WEB_DEPS=$$deps -DVX_HOST_BUILD=$(CURDIR)/$(BUILD) >/dev/null
	@$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The Windows zip, build/windows/vexmire-<version>-windows-x64.zip, and the installer beside it
# (...-windows-x64-setup.exe, NSIS): cross-built with mingw-w64 against libraries built once from
# Debian's sources (deps.sh), with the native build's data tools; what they ship is stripped.
windows: $(call after,build windows-deps)
	@# New library versions are a new folder: what CMake found in the old one must not stay.
	@deps=$$(scripts/windows-deps.sh --prefix); \
	  if [ "$$(cat build/windows/windows-deps.txt 2>/dev/null)" != "$$deps" ]; then \
	    rm -rf build/windows && mkdir -p build/windows && echo "$$deps" >build/windows/windows-deps.txt; fi
	@cmake --preset windows -DVX_HOST_BUILD=$(CURDIR)/$(BUILD) >/dev/null
	@cmake --build build/windows -j $(JOBS)
	@cd build/windows && cpack -G ZIP >/dev/null && ls $(CURDIR)/build/windows/vexmire-*-windows-x64.zip
	@scripts/windows-installer.sh build/windows

# The Windows build's unit tests, golden traces and replays, and its e2e, under Wine.
windows-test: $(call after,windows data)
	@scripts/windows-test.sh build/windows $(DATA) $(BUILD)

# The Debian package of the release build: build/<preset>/vexmire_<version>_<arch>.deb.
package: build data
	@cd $(BUILD) && cpack -G DEB

preview: build data
	@scripts/preview.sh $(BUILD) $(DATA) build/preview

clean:
	rm -rf build
