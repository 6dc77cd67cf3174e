# The two commands for people: `make run` and `make test`.
# Both install what is missing, configure and build; nothing else needs setting up.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# How long `make fuzz` runs each target; `make fuzz FUZZ_SECONDS=600 -j` runs them all at once.
FUZZ_SECONDS ?= 180
FUZZ_TARGETS := settings feed pagemerge journal entries tarrow ini bmp jpeg png wmf emf wmf_draw emf_draw \
	metafile_reply metadata gif webp heic avif
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: run test deps build build-asan check check-asan install-tools clean format format-check \
	fuzz fuzz-build screenshots

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DINKWICK_SANITIZE=ON -DINKWICK_BUILD_BENCH=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

check-asan: build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE no-sanitize

# The fuzz targets as libFuzzer programs: everything built with clang, instrumented, in a tree
# of its own so the gcc trees stay as they are.
$(FUZZ_BUILD)/build.ninja: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DINKWICK_FUZZ=ON -DINKWICK_BUILD_TESTS=OFF \
	  -DINKWICK_BUILD_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

# Each target for FUZZ_SECONDS; what breaks one is kept in $(FUZZ_BUILD)/fuzz-work/<name>/.
fuzz: $(addprefix fuzz-run-,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do grep -hE '^#[0-9]+: cov:' $(FUZZ_BUILD)/fuzz-work/$$t/log | \
	  tail -1 | sed "s/^/fuzz_$$t: /"; done
	@! ls $(FUZZ_BUILD)/fuzz-work/*/ | grep -qE '^(crash|leak|timeout|oom)-' || \
	{ echo "fuzz: inputs that break a target are kept in $(FUZZ_BUILD)/fuzz-work (see above)"; exit 1; }

fuzz-run-%: fuzz-build
	@scripts/run-fuzz $(FUZZ_BUILD) $* $(FUZZ_SECONDS)

# The layout check, every test, then every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: format-check check check-asan

# Only the program, its helpers and its data: the tests, benchmarks and fuzz targets are
# `make test`'s to build.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target program
	@if [ -x $(BUILD)/bin/inkwick ]; then exec $(BUILD)/bin/inkwick; \
	else echo "There is no program yet: everything else is built."; fi

# `format` rewrites and `format-check` checks exactly the same files: the C++ sources in git.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h'

format: deps
	$(FORMAT_FILES) | xargs -0 clang-format -i

format-check: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror || \
	{ echo "format-check: the files above are not formatted; run 'make format'." >&2; exit 1; }

# The manual's pictures, drawn by the screenshot tool on an offscreen screen of a fixed size
# (the one the window tests run on), so they change only when the windows do.
SHOT = QT_QPA_PLATFORM=offscreen:configfile=$(abspath $(BUILD))/app/tests/screen-1920x1200.json \
	$(BUILD)/tests/inkwick_screenshot
screenshots: build
	$(SHOT) docs/screenshot.png
	for view in options table find upload section; do $(SHOT) $$view docs/$$view.png || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
