#!/usr/bin/python3
"""Validates models against the model file's JSON Schema.

usage: validate_models.py SOURCE_DIR STRUCTIFC

Checks docs/structifc-model.schema.json itself, then against it every model of examples/,
the models the tests read as valid ones, a model made by `structifc synth --storeys 2`, and
every worked example of docs/model-format.md (each a part of a standard floor) in a model
of its own. Exits 1 listing every model that fails.
"""

import json
import pathlib
import re
import subprocess
import sys

import jsonschema


# Folders of valid models. The fuzz corpora and the tests' broken inputs are left out on
# purpose; *.expect.json files are what the oracle expects, not models.
MODEL_DIRS = ["examples", "tests/app/data", "tests/robustness/data", "tests/oracle/models"]


def model_files(source):
    for folder in MODEL_DIRS:
        for path in sorted((source / folder).glob("*.json")):
            if path.name.endswith(".expect.json"):
                continue
            model = json.loads(path.read_text())
            if isinstance(model, dict) and "standardFloors" in model:
                yield str(path.relative_to(source)), model


def examples(reference):
    """The ```json blocks of the reference that are parts of a standard floor."""
    for block in re.findall(r"```json\n(.*?)```", reference, re.S):
        part = json.loads(block)
        if "materials" in part:
            yield "materials table", dict(part, standardFloors=[], storeys=[{"standardFloor": 1}])
            continue
        floor = {"id": 1, "record": [0, 3000], "slabThickness": 150}
        floor.update(part)
        yield ", ".join(part), {"standardFloors": [floor], "storeys": [{"standardFloor": 1}]}


def main():
    source, structifc = pathlib.Path(sys.argv[1]), sys.argv[2]
    schema = json.loads((source / "docs/structifc-model.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    cases = list(model_files(source))
    synth = subprocess.run([structifc, "synth", "--storeys", "2", "--bays", "3,3", "-o", "-"],
                           check=True, capture_output=True, text=True).stdout
    cases.append(("structifc synth --storeys 2", json.loads(synth)))
    reference = (source / "docs/model-format.md").read_text()
    cases += [("model-format.md example " + name, model) for name, model in examples(reference)]

    failed = 0
    for name, model in cases:
        errors = sorted(validator.iter_errors(model), key=lambda e: list(e.absolute_path))
        if errors:
            failed += 1
            print(f"{name}: does not match the schema")
            for e in errors[:5]:
                where = "/".join(str(p) for p in e.absolute_path) or "(top)"
                print(f"  {where}: {e.message[:300]}")
    print(f"{len(cases) - failed} of {len(cases)} models match the schema")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
