# The two commands of the README, plus benchmarks, fuzzing, the Debian package and the Windows
# build. Each first installs what it is missing: `make run` only what the game needs.
BUILD ?= build
WINBUILD ?= build-windows
WEBBUILD ?= build-web
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench fuzz fuzz-build package deps configure windows windows-configure \
	windows-test windows-package web web-configure web-package web-test

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target lanepop
	./$(BUILD)/lanepop

# Every test, then the same suite once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end runs and the package, which drive the plain build,
# only once), then the Windows build's under Wine, the browser build's under Node and in
# Chromium, then a short fuzzing.
test:
	@scripts/install-deps.sh test windows web-test
	@# The Windows and browser builds' libraries, built meanwhile at a lower priority, in the idle
	@# moments of the tests that wait on a clock or an X server; their stages wait for them.
	@mkdir -p $(WINBUILD)/third_party
	@(nice scripts/windows-deps.sh $(WINBUILD) >$(WINBUILD)/third_party/build.log 2>&1 &)
	@mkdir -p $(WEBBUILD)/third_party
	@(nice scripts/web-deps.sh $(WEBBUILD) >$(WEBBUILD)/third_party/build.log 2>&1 &)
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DLANEPOP_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANEPOP_SANITIZE=ON \
		-DLANEPOP_TESTS=ON -DLANEPOP_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS) -E 'EndToEnd|Package'
	@$(MAKE) --no-print-directory windows-test
	@$(MAKE) --no-print-directory web-test
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10

# Windows: lanepop.exe cross-built with MinGW-w64, the libraries from third_party/ built once
# per build folder, the asset generator taken from the Linux build.
WINE = $(abspath tests/windows/wine.sh) $(abspath $(WINBUILD))/wine
windows-configure: configure
	@scripts/install-deps.sh windows
	@scripts/windows-deps.sh $(WINBUILD)
	@cmake --build $(BUILD) -j $(JOBS) --target assetgen
	@cmake -S . -B $(WINBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) \
		-DLANEPOP_DEPS_PREFIX=$(abspath $(WINBUILD))/third_party/prefix \
		-DLANEPOP_ASSETGEN=$(abspath $(BUILD))/assets/assetgen >/dev/null

windows: windows-configure
	@cmake --build $(WINBUILD) -j $(JOBS) --target lanepop

# What Windows players download: lanepop-VERSION-windows-x64.zip and lanepop-VERSION-setup.exe.
windows-package: windows-configure
	@cmake --build $(WINBUILD) -j $(JOBS) --target windows-package

# The unit suite under Wine, and the end-to-end runs against the Linux build, with one
# wineserver kept up for all of them.
windows-test: windows-configure
	@scripts/install-deps.sh test windows
	@cmake -S . -B $(WINBUILD) -DLANEPOP_TESTS=ON -DLANEPOP_LINUX_BUILD=$(abspath $(BUILD)) \
		"-DCMAKE_CROSSCOMPILING_EMULATOR=$(subst $() ,;,$(WINE))" >/dev/null
	@cmake --build $(WINBUILD) -j $(JOBS)
	@$(WINE) --start
	cd $(WINBUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; $(WINE) --stop; exit $$status

# The browser: build-web/lanepop.html, one page, made by Debian's Emscripten, the libraries from
# third_party/ built once per build folder, the asset generator taken from the Linux build.
# Debian's Emscripten runs scripts that need Node's modules of Debian's packages.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs
web-configure: configure
	@scripts/install-deps.sh web
	@scripts/web-deps.sh $(WEBBUILD)
	@cmake --build $(BUILD) -j $(JOBS) --target assetgen
	@cmake -S . -B $(WEBBUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake \
		-DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node) \
		-DLANEPOP_DEPS_PREFIX=$(abspath $(WEBBUILD))/third_party/prefix \
		-DLANEPOP_ASSETGEN=$(abspath $(BUILD))/assets/assetgen >/dev/null

web: web-configure
	@$(EMSDK_ENV) cmake --build $(WEBBUILD) -j $(JOBS) --target lanepop

# What a game site takes: build-web/lanepop-VERSION-web.zip, and lanepop-VERSION-web-site.zip.
web-package: web-configure
	@$(EMSDK_ENV) cmake --build $(WEBBUILD) -j $(JOBS) --target web-package

# The browser build's unit suite under Node, and its pages in headless Chromium, driven by
# puppeteer-core (the version package-lock.json pins, installed by npm ci into the build folder).
web-test: web-configure
	@scripts/install-deps.sh web-test
	@cmake -S . -B $(WEBBUILD) -DLANEPOP_TESTS=ON -DLANEPOP_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	@$(EMSDK_ENV) cmake --build $(WEBBUILD) -j $(JOBS)
	@cd $(WEBBUILD)/node && { cmp -s package-lock.json node_modules/.lanepop-lock || \
		{ npm ci --ignore-scripts --no-audit --no-fund --loglevel=error && \
		  cp package-lock.json node_modules/.lanepop-lock; }; }
	cd $(WEBBUILD) && ctest --output-on-failure -j $(JOBS)

# The loaders and the reader of recordings under libFuzzer: the saved corpus, then FUZZ_SECONDS
# of new inputs each.
FUZZ_SECONDS ?= 120
fuzz-build:
	@scripts/install-deps.sh fuzz
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DLANEPOP_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_picture fuzz_sound fuzz_replay

fuzz: fuzz-build
	fuzz/run.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# The Debian package, built by debhelper from a copy of the tree: lanepop_VERSION_ARCH.deb in
# the build folder.
package:
	@scripts/install-deps.sh package
	@scripts/package.sh $(BUILD)

bench:
	@scripts/install-deps.sh bench
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DLANEPOP_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do $$b; done
