# make demo: build and export the bundled example tower to build/tower.ifc
# make test: build and run every test (unit, sanitizers, fuzzing, oracle, browser)
# make viewer: bundle the offline viewer into build/viewer (for structifc view)
# make package: the Debian package of the command, library, headers, viewer and Python module
# make regen-schema: regenerate the IFC4 schema tables from ../shared/schema/IFC4.exp
# make docs: rewrite docs/structifc-model.schema.json and docs/model-format.md from the tables

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build docs viewer demo test unit-tests sanitize-tests fuzz-tests oracle-tests \
  browser-test install-tests schema-tables-test package regen-schema bench clean

all: build viewer

deps:
	@./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# The model format's schema and reference, printed from the record tables.
docs: build
	$(BUILD)/src/cli/structifc schema > docs/structifc-model.schema.json
	$(BUILD)/src/cli/structifc schema --reference > docs/model-format.md

demo: build
	$(BUILD)/src/cli/structifc export examples/tower.json -o $(BUILD)/tower.ifc
	$(BUILD)/src/cli/structifc validate $(BUILD)/tower.ifc

test: unit-tests sanitize-tests fuzz-tests oracle-tests browser-test install-tests \
  schema-tables-test

unit-tests: build
	ctest --test-dir $(BUILD) --output-on-failure --timeout 600 -j$(JOBS)

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-tests: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DSTRUCTIFC_BENCH=OFF \
	  -DSTRUCTIFC_SANITIZE=address,undefined
	cmake --build $(BUILD)-asan -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)-asan --output-on-failure --timeout 900 -j$(JOBS)

# A bounded libFuzzer run of each fuzzer from its committed corpus.
fuzz-tests: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSTRUCTIFC_FUZZ=ON -DSTRUCTIFC_TESTS=OFF -DSTRUCTIFC_BENCH=OFF
	cmake --build $(BUILD)-fuzz -j$(JOBS) --target fuzzers
	./tests/fuzz/run.sh $(BUILD)-fuzz 10

# The exported files read by web-ifc (geometry of every element) and IFC++ (parsing).
oracle-tests: build
	./tests/oracle/run.sh $(BUILD)

# The install of the main build used as others use it (CMake package, pkg-config, Python),
# and the Debian package's contents.
install-tests: package
	./tests/install/run.sh $(BUILD)
	./tests/install/check_package.sh $(BUILD)/package/structifc_*.deb

package: build viewer
	rm -rf $(BUILD)/package
	cd $(BUILD) && cpack -G DEB -B package >/dev/null

# The committed schema tables are what the generator makes of the schema file.
SCHEMA ?= ../shared/schema/IFC4.exp
schema-tables-test:
	@if [ -f $(SCHEMA) ]; then \
	  python3 tools/gen_schema.py $(SCHEMA) $(BUILD)/schema_tables.cpp && \
	  cmp src/ifc/schema/schema_tables.cpp $(BUILD)/schema_tables.cpp && \
	  echo "schema tables: as generated from $(SCHEMA)"; \
	else echo "schema tables: $(SCHEMA) not found, not checked"; fi

regen-schema:
	python3 tools/gen_schema.py $(SCHEMA) src/ifc/schema/schema_tables.cpp

viewer: deps
	./viewer/build.sh $(BUILD)

# The viewer in headless chromium on the demo tower (leaves $(BUILD)/viewer.png) and on a
# 30-storey synthetic tower, which must open within 15 s.
browser-test: demo viewer
	./viewer/browser-test.sh $(BUILD)

bench: build
	./bench/run.sh $(BUILD)
	./bench/export.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
