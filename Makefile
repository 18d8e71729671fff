# Two commands set everything up on a fresh machine with Debian 12 or Ubuntu 24.04, or a later
# release of either (README.md); CI runs `make check` on Debian 12 and Debian 13, `make run` on
# Debian 13:
#   make run    installs what the program needs, builds the program and what it loads (the
#               framework library and the plug-ins, no test), and starts Vellumet
#   make check  installs what the tests need too, builds the program and the tests, and runs
#               every test
# Both show a compiler's warnings and build on: a newer compiler's new warning must not stop a
# user. Warnings are errors (VELLUMET_WERROR) in CI's own targets only, each in a build folder
# of its own: `make check-asan` runs the tests again under AddressSanitizer and UBSan, in a
# locale whose decimal mark is a comma; `make check-release` builds and tests everything fully
# optimised (CMAKE_BUILD_TYPE=Release, the optimiser's extra warnings included);
# `make check-clang` builds the same Release with clang and runs the tests, so that code either
# compiler warns about stops the build. Every check fails when no test ran.
# Nothing here changes the system but installing missing packages (with sudo where the user is
# not root): the comma locale the tests use is made in the build folder (tests/CMakeLists.txt).

BUILD         ?= build
ASAN_BUILD    ?= build-asan
RELEASE_BUILD ?= build-release
CLANG_BUILD   ?= build-clang
JOBS       ?= $(shell nproc)
# Each package once: what the program needs to build and run, what the tests need on top of
# that, and the second compiler of check-clang.
RUN_DEBS   = cmake make g++ pkg-config qt6-base-dev libgl-dev zlib1g-dev
CHECK_DEBS = $(RUN_DEBS) libgtest-dev qpdf poppler-utils mupdf-tools gzip locales xvfb xauth \
             x11-utils acl strace ghostscript e2fsprogs
CLANG_DEBS = $(CHECK_DEBS) clang
COMMA_LOCALE = de_DE.UTF-8
# CI's record of what a check ran (`make check CTEST_JUNIT=FILE`, the same for the others):
# ctest's JUnit report, which holds a skipped test's output and so the reason it gave
# (.ci/skips reads it). No user needs it.
CTEST_JUNIT ?=
# A run that finds no test fails: a build folder that lists none has tested nothing.
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS) \
        $(if $(CTEST_JUNIT),--output-junit $(abspath $(CTEST_JUNIT)))
# The shared build folder is configured every time, so that a folder made by hand, or by an
# earlier target with other options, gets these: warnings shown, not errors; with or without
# the tests.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMET_WERROR=OFF

.PHONY: all deps deps-check deps-clang build build-tests run check check-asan check-release \
        check-clang bench clean

all: build

# Installs the packages of the list $(1) that are missing, and nothing when none is.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  $$SUDO apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(RUN_DEBS))

deps-check:
	$(call install_missing,$(CHECK_DEBS))

deps-clang:
	$(call install_missing,$(CLANG_DEBS))

# The program and what it loads; a build folder that had the tests keeps their programs, but
# lists no test any more.
build: deps
	$(CONFIGURE) -DVELLUMET_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

build-tests: deps-check
	$(CONFIGURE) -DVELLUMET_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/vellumet

check: build-tests
	cd $(BUILD) && $(CTEST)

# Every test runs in the comma locale, which the build made in the build folder: a run without
# it would test nothing that the other checks do not.
check-asan: deps-check
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELLUMET_SANITIZE=ON -DVELLUMET_WERROR=ON \
	  -DVELLUMET_TESTS=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@[ -d $(ASAN_BUILD)/locale/de_DE.utf8 ] || \
	  { echo "$(COMMA_LOCALE) could not be made in $(ASAN_BUILD)/locale (see cmake's message)"; \
	    exit 1; }
	cd $(ASAN_BUILD) && LC_ALL=$(COMMA_LOCALE) \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CTEST)

# The optimiser's own warnings and anything that behaves differently at -O3 show here.
check-release: deps-check
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELLUMET_WERROR=ON -DVELLUMET_TESTS=ON
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cd $(RELEASE_BUILD) && $(CTEST)

# A build folder keeps the compiler it was first configured with, hence a folder of its own.
check-clang: deps-clang
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELLUMET_WERROR=ON \
	  -DVELLUMET_TESTS=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && $(CTEST)

bench: build-tests
	$(BUILD)/bin/bench_pdf

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(CLANG_BUILD)
