# make run    install what is missing, build, and start the application
# make test   install what is missing, build, and run every test
# make bench  print the benchmark figures
# make package  build the Debian package build/tindra-markdown_<version>_amd64.deb

BUILD := build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps ui native build package run test test-native test-ui test-e2e test-fuzz fuzz-build bench clean

all: build

deps:
	@bash scripts/install-deps.sh

ui: deps
	npm run build

native: ui
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j$$(nproc)

build: native

# Only the shipped program and its desktop files go in; its dependencies come from dpkg-shlibdeps.
package: build
	cd $(BUILD) && cpack -G DEB

run: build
	./$(BUILD)/tindra-markdown

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j2

test-ui: deps
	npx vitest run

test-e2e: build
	bash tests/e2e/run.sh

# The fuzz target runs for FUZZ_SECONDS on the corpus kept in tests/fuzz/corpus; what it finds
# new goes to a scratch folder, and a crash fails the target. `make test-fuzz FUZZ_SECONDS=3600`
# runs it for an hour.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTINDRA_FUZZ=ON -DTINDRA_BUILD_TESTS=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j$$(nproc) --target bridge_request_fuzz

test-fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_BUILD)/bridge_request_fuzz $(FUZZ_SECONDS)

test: build
	$(MAKE) --no-print-directory test-native test-ui test-e2e test-fuzz

bench: build
	bash bench/run-all.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
