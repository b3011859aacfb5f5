# Wraps the CMake build. `make` builds build/uuvorn, `make test` runs every test,
# `make demo` decodes the bundled examples, `make install` installs binary and man page.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
PREFIX ?= /usr/local
DESTDIR ?=
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
# clang's UndefinedBehaviorSanitizer reports overflows that g++'s misses; use it when present.
SANITIZE_CXX ?= $(shell command -v clang++ 2>/dev/null || echo g++)

.PHONY: all build test test-sanitize demo install bench fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DUUVORN_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DUUVORN_SANITIZE=ON -DUUVORN_WERROR=$(WERROR) \
	  -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The build's own output goes to a log, shown only when the build fails: the demo shows the demo.
demo:
	@$(MAKE) --no-print-directory build >$(BUILD)-demo.log 2>&1 || { cat $(BUILD)-demo.log; exit 1; }
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	@for f in examples/*.uue; do \
	  cp "$$f" $(BUILD)/demo/; \
	  echo "\$$ uuvorn $$(basename $$f)"; \
	  (cd $(BUILD)/demo && ../uuvorn "$$(basename $$f)") || true; \
	done
	@echo; echo "Files in $(BUILD)/demo:"; ls -l $(BUILD)/demo

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

bench:
	bench/compare.sh

fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
