# The two commands of the README, plus benchmarks, fuzzing, the Debian package and the Windows
# build. Each first installs what it is missing: `make run` only what the game needs.
BUILD ?= build
WINBUILD ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench fuzz fuzz-build package deps configure windows windows-configure \
	windows-test windows-package

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target lanepop
	./$(BUILD)/lanepop

# Every test, then the same suite once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end runs and the package, which drive the plain build,
# only once), then the Windows build's under Wine, then a short fuzzing.
test:
	@scripts/install-deps.sh test windows
	@# The Windows build's libraries, built meanwhile at a lower priority, in the idle moments of
	@# the tests that wait on a clock or an X server; the Windows stage waits for them.
	@mkdir -p $(WINBUILD)/third_party
	@(nice scripts/windows-deps.sh $(WINBUILD) >$(WINBUILD)/third_party/build.log 2>&1 &)
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DLANEPOP_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANEPOP_SANITIZE=ON \
		-DLANEPOP_TESTS=ON -DLANEPOP_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS) -E 'EndToEnd|Package'
	@$(MAKE) --no-print-directory windows-test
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
