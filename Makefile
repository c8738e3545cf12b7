# make run    install what is missing, build, and start the application
# make test   install what is missing, build, and run every test
# make bench  print the benchmark figures

BUILD := build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps ui native build run test test-native test-ui test-e2e bench clean

all: build

deps:
	@bash scripts/install-deps.sh

ui: deps
	npm run build

native: ui
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j$$(nproc)

build: native

run: build
	./$(BUILD)/tindra-markdown

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j2

test-ui: deps
	npx vitest run

test-e2e: build
	bash tests/e2e/run.sh

test: build
	$(MAKE) --no-print-directory test-native test-ui test-e2e

bench: build
	bash bench/run-all.sh $(BUILD)

clean:
	rm -rf $(BUILD)
