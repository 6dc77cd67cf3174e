# The two commands for people: `make run` and `make test`.
# Both install what is missing, configure and build; nothing else needs setting up.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: run test deps build build-asan check check-asan install-tools clean format format-check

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

# The layout check, every test, then every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: format-check check check-asan

run: build
	@if [ -x $(BUILD)/bin/inkwick ]; then exec $(BUILD)/bin/inkwick; \
	else echo "There is no program yet: everything else is built."; fi

# `format` rewrites and `format-check` checks exactly the same files: the C++ sources in git.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h'

format: deps
	$(FORMAT_FILES) | xargs -0 clang-format -i

format-check: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror || \
	{ echo "format-check: the files above are not formatted; run 'make format'." >&2; exit 1; }

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
