# The two commands of the README: `make run` builds Quillon and opens the
# sample file; `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE = $(BUILD)/sample.bin

.PHONY: all deps build run test bench bench-peers clean

all: build

deps:
	@bash tools/check-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(SAMPLE): tools/make-sample.sh
	@mkdir -p $(BUILD)
	bash tools/make-sample.sh $@

run: build $(SAMPLE)
	cd $(BUILD) && ./quillon sample.bin

# The random-event test runs a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build of its own.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-sanitize -j $(JOBS) --target test_random
	$(BUILD)-sanitize/test_random

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# Quillon beside hexedit in one interleaved run; hexedit is installed
# first when missing (as root).
bench-peers: build
	@command -v hexedit >/dev/null 2>&1 || { \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hexedit; \
	  else echo "hexedit is missing: sudo apt-get install -y hexedit"; exit 1; fi; }
	$(BUILD)/bench_peers

clean:
	rm -rf $(BUILD)
