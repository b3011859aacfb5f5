# Wraps the CMake build. `make` builds build/uuvorn, `make test` runs every test,
# `make demo` decodes the bundled examples, `make install` installs binary and man page.
# `make windows` cross-builds build-windows/uuvorn.exe, `make test-windows` runs its tests under
# Wine, `make deb` and `make windows-zip` build the release packages.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
PREFIX ?= /usr/local
DESTDIR ?=
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
WINDOWS_BUILD ?= build-windows
DEB_BUILD ?= build-deb
WINE ?= wine
MINGW_STRIP ?= x86_64-w64-mingw32-strip
# The one version number is project()'s in CMakeLists.txt.
VERSION := $(shell sed -n 's/^project.uuvorn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Wine in a prefix of its own inside the build folder, silent, without the Mono and Gecko
# installers; its server stays up between the tests and ends 30 s after the last of them.
WINE_PREFIX ?= $(abspath $(WINDOWS_BUILD))/wine
WINE_ENV = WINEPREFIX=$(WINE_PREFIX) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Hardening of the packaged binary, as Debian builds its own.
DEB_FLAGS ?= -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
# clang's UndefinedBehaviorSanitizer reports overflows that g++'s misses; use it when present.
# The examples make demo decodes, one of each kind the README names.
DEMO_EXAMPLES ?= examples/single.uue examples/multipart.uue examples/mailbox.mbox examples/yenc-post.txt examples/archive.uue
SANITIZE_CXX ?= $(shell command -v clang++ 2>/dev/null || echo g++)

.PHONY: all build test test-plain test-sanitize demo install bench fuzz clean windows test-windows deb windows-zip

all: build

# The Debian packages the build needs (cmake/debian-packages): installed when missing and this
# may install (root, or sudo without a password), else the apt-get line and exit status 2.
NEED_PACKAGES ?= cmake/need-packages.sh

build:
	@$(NEED_PACKAGES) test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DUUVORN_WERROR=$(WERROR) -DUUVORN_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The plain build: uuvorn itself runs every path without its shortcuts, and the whole suite
# runs against it. (make test already runs the end-to-end cases against uuvorn-plain too.)
PLAIN_BUILD ?= build-plain
test-plain:
	cmake -S . -B $(PLAIN_BUILD) -DCMAKE_BUILD_TYPE=Release -DUUVORN_PLAIN=ON -DUUVORN_WERROR=$(WERROR) \
	  $(CMAKE_FLAGS) >/dev/null
	cmake --build $(PLAIN_BUILD) -j $(JOBS)
	cd $(PLAIN_BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DUUVORN_SANITIZE=ON -DUUVORN_WERROR=$(WERROR) \
	  -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Builds only the program (no tests: GoogleTest is not needed), then decodes each example in
# build/demo; the build's own output goes to a log, shown only when the build fails.
demo:
	@$(NEED_PACKAGES) demo
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DUUVORN_WERROR=$(WERROR) -DUUVORN_TESTS=OFF \
	  $(CMAKE_FLAGS) && cmake --build $(BUILD) -j $(JOBS) --target uuvorn; } >$(BUILD)-demo.log 2>&1 \
	  || { cat $(BUILD)-demo.log; exit 1; }
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	@for f in $(DEMO_EXAMPLES); do \
	  cp "$$f" $(BUILD)/demo/; \
	  echo; echo "\$$ uuvorn $$(basename $$f)"; \
	  (cd $(BUILD)/demo && ../uuvorn "$$(basename $$f)") || true; \
	done
	@echo; echo "Files in $(BUILD)/demo:"; ls -l $(BUILD)/demo

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

bench:
	bench/compare.sh

fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DUUVORN_WERROR=$(WERROR) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The unit tests built for Windows (in a zone with summer time, for the file times), then every
# end-to-end case against uuvorn.exe, run by the native runner of $(BUILD). A new prefix
# prints notes on its first start: it is made first.
test-windows: windows build
	@mkdir -p $(WINE_PREFIX)
	@test -f $(WINE_PREFIX)/.made || { $(WINE_ENV) wineboot -i >/dev/null 2>&1; \
	  $(WINE_ENV) wineserver -w && touch $(WINE_PREFIX)/.made; }
	@$(WINE_ENV) wineserver -p30 2>/dev/null || true
	@$(WINE_ENV) $(WINE) cmd /c exit >/dev/null 2>&1
	cd $(WINDOWS_BUILD) && TZ=Europe/Berlin $(WINE_ENV) ctest --output-on-failure
	$(WINE_ENV) UUVORN_E2E_SYSTEM=windows UUVORN_E2E_LAUNCHER="$$(command -v $(WINE))" \
	  UUVORN_E2E_BINARY=$(abspath $(WINDOWS_BUILD))/uuvorn.exe $(BUILD)/tests/uuvorn_e2e --gtest_brief=1

deb:
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DUUVORN_TESTS=OFF -DUUVORN_WERROR=$(WERROR) \
	  $(DEB_FLAGS) >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB >/dev/null
	@echo "$(DEB_BUILD)/uuvorn_$(VERSION)_amd64.deb"

windows-zip: windows
	rm -rf $(WINDOWS_BUILD)/zip $(WINDOWS_BUILD)/uuvorn-$(VERSION)-win64.zip
	mkdir -p $(WINDOWS_BUILD)/zip
	$(MINGW_STRIP) -o $(WINDOWS_BUILD)/zip/uuvorn.exe $(WINDOWS_BUILD)/uuvorn.exe
	sed 's/\r*$$/\r/' README.md > $(WINDOWS_BUILD)/zip/README.txt
	cd $(WINDOWS_BUILD)/zip && zip -q -X ../uuvorn-$(VERSION)-win64.zip uuvorn.exe README.txt
	@echo "$(WINDOWS_BUILD)/uuvorn-$(VERSION)-win64.zip"

clean:
	rm -rf $(BUILD) $(PLAIN_BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD) $(DEB_BUILD)
