# The two commands of the README: `make run` builds Quillon and opens the
# sample file; `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE = $(BUILD)/sample.bin

.PHONY: all deps build run test bench clean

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

clean:
	rm -rf $(BUILD)
