# Front door: `make run` installs what is needed, builds and starts the
# program; `make test` installs (the real talk peers too), builds and runs
# every test; `make bench` measures Zandrik's daemon against netkit talkd
# (needs root: it uses sudo otherwise), a talk window's conversation on
# loopback, and what a user sees of the real zndrk32 (keys, bursts, ten
# windows, memory, --version) under Xvfb beside netkit talk in xterms and a
# floor window, all watched on the screen by one watcher.
BUILD ?= build
JOBS ?= $(shell nproc)

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: deps peers build run test test-asan bench deb clean

deps:
	./scripts/install-deps.sh

# The real Unix talk client and daemons for the tests in tests/peers.
peers: deps
	./scripts/install-peers.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Only what the program needs to run (itself, its GUI part, its help file and
# sounds), so the first window comes up without waiting for the tests to build.
run: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target zndrk32 zk_help_file zk_sound_files
	./scripts/grant-ports.sh $(BUILD)/zndrk32
	$(BUILD)/zndrk32 $(ARGS)

test: deps peers
	JOBS=$(JOBS) ./scripts/run-tests.sh

bench: build peers
	$(SUDO) tests/peers/bench.sh --zandrik "exec $(BUILD)/tests/peers/zandrik_driver --bench" $(BENCH_ARGS)
	for mode in burst keys long panes; do $(BUILD)/tests/session/widgets/bench_talk_window $$mode || exit 1; done
	$(SUDO) python3 tests/peers/bench_user.py --program $(BUILD)/zndrk32 --floor $(BUILD)/tests/peers/floor_window $(USER_BENCH_ARGS)

# A Debian package of the installed program (in $(BUILD)); installing it
# grants the talk ports.
deb: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target zndrk32 zk_help_file zk_sound_files zk_man_page zk_package_docs
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-fuzz
