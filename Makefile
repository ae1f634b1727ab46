# Front door: `make run` installs what is needed, builds and starts the
# program; `make test` installs, builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-asan clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/grant-ports.sh $(BUILD)/zndrk32
	$(BUILD)/zndrk32 $(ARGS)

test: deps
	./scripts/run-tests.sh

clean:
	rm -rf $(BUILD) build-asan
