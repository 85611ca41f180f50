# The two commands of the README: `make run` builds Quillon and opens the
# sample file; `make test` builds everything and runs every test.  Then
# `make install` / `make uninstall` (PREFIX, DESTDIR) and `make deb`.
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE = $(BUILD)/sample.bin
PREFIX ?= /usr/local
DESTDIR ?=
# What the last `make install` put where, for `make uninstall`.
MANIFEST ?= $(BUILD)/installed-files.txt

.PHONY: all deps build program run test bench bench-peers install uninstall deb clean

all: build

deps:
	@bash tools/check-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# The program alone (with its help file beside it), without tests or benchmarks.
program: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target quillon

$(SAMPLE): tools/make-sample.sh
	@mkdir -p $(BUILD)
	bash tools/make-sample.sh $@

run: program $(SAMPLE)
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

# A stripped binary, the help file and the man page under
# $(DESTDIR)$(PREFIX); the list of installed files is kept for uninstall.
install: program
	bash tools/install.sh "$(BUILD)" "$(PREFIX)" "$(DESTDIR)" "$(MANIFEST)"

uninstall:
	bash tools/uninstall.sh "$(MANIFEST)"

# dpkg-dev's dpkg-shlibdeps computes the package's library dependencies.
deb: program
	@bash tools/check-deps.sh dpkg-dev
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

# Quillon beside hexedit and hexer in one interleaved run; they are
# installed first when missing (as root).
bench-peers: build
	@command -v hexedit >/dev/null 2>&1 && command -v hexer >/dev/null 2>&1 || { \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hexedit hexer; \
	  else echo "hexedit or hexer is missing: sudo apt-get install -y hexedit hexer"; exit 1; fi; }
	$(BUILD)/bench_peers

clean:
	rm -rf $(BUILD)
