"""The installed Python module: export from a path and from a dict, the report, validate,
info, diff, take-off and the error classes."""

import json
import os
import pathlib
import subprocess

import pytest

import structifc

SOURCE = pathlib.Path(os.environ.get("STRUCTIFC_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
FRAME = SOURCE / "tests" / "app" / "data" / "frame.json"


def frame_dict():
    return json.loads(FRAME.read_text())


@pytest.fixture(scope="module")
def exported(tmp_path_factory):
    out = tmp_path_factory.mktemp("export") / "frame.ifc"
    return out, structifc.export(str(FRAME), str(out))


def test_export_from_a_path_writes_a_valid_file_and_reports_it(exported):
    out, report = exported
    assert out.read_text().startswith("ISO-10303-21;")
    assert report["written"] is True
    assert report["exitCode"] == 0
    assert report["bytes"] == out.stat().st_size
    assert report["model"] == str(FRAME)
    assert report["elements"]["IfcColumn"] > 0
    assert structifc.validate(out) == []


def test_export_from_a_dict_is_the_file_of_the_path(exported, tmp_path):
    out, report = exported
    again = tmp_path / "frame.ifc"
    from_dict = structifc.export(frame_dict(), again, jobs=2)
    assert from_dict["elements"] == report["elements"]
    assert from_dict["entities"] == report["entities"]
    # Only the time stamps can differ: the header's and the owner history's, when a second
    # ends between the two exports.
    def body(p):
        data = p.read_text().split("ENDSEC;", 1)[1]
        return [line for line in data.splitlines() if "=IFCOWNERHISTORY(" not in line]

    assert body(again) == body(out)


def test_the_report_is_the_commands_report(exported, tmp_path):
    _, report = exported
    tool = pathlib.Path(os.environ["STRUCTIFC_PREFIX"]) / "bin" / "structifc"
    # The same file name: the header holds it.
    subprocess.run([tool, "export", FRAME, "-o", tmp_path / "frame.ifc", "--report",
                    tmp_path / "c.json", "--quiet"], check=True)
    command = json.loads((tmp_path / "c.json").read_text())
    assert sorted(report) == sorted(command)
    timings = {"seconds", "output"}
    for key in set(command) - timings:
        assert report[key] == command[key], key


def test_without_quantities_no_quantity_sets(tmp_path):
    structifc.export(str(FRAME), tmp_path / "a.ifc", quantities=False)
    info = structifc.info(tmp_path / "a.ifc")
    assert "IfcElementQuantity" not in info["entities_by_type"]


def test_a_failing_member_is_reported_and_strict_writes_nothing(tmp_path):
    model = frame_dict()
    model["standardFloors"][0]["beams"][0][7:9] = [0, 0]  # both ends at one point
    report = structifc.export(model, tmp_path / "a.ifc")
    assert report["written"] is True
    assert report["failures"][0]["kind"] == "beams" and "beam 1" in report["failures"][0]["message"]
    strict = structifc.export(model, tmp_path / "b.ifc", strict=True)
    assert strict["written"] is False and strict["exitCode"] == 2
    assert not (tmp_path / "b.ifc").exists()


def test_validate_lists_the_problems_of_a_broken_file(exported, tmp_path):
    out, _ = exported
    broken = tmp_path / "broken.ifc"
    # The owner history loses its owning user, which IFC4 requires.
    broken.write_text(out.read_text().replace("=IFCOWNERHISTORY(#3,", "=IFCOWNERHISTORY($,", 1))
    problems = structifc.validate(broken)
    assert problems and any("IfcOwnerHistory" in p for p in problems)


def test_info_counts_storeys_and_elements(exported):
    out, report = exported
    info = structifc.info(out)
    assert info["entities"] == report["entities"]
    assert len(info["storeys"]) == report["storeys"]
    contained = sum(n for s in info["storeys"] for n in s["elements"].values())
    assert contained > 0 and info["storeys"][0]["elevation"] is not None


def test_diff_of_a_moved_column(exported, tmp_path):
    out, _ = exported
    model = frame_dict()
    model["standardFloors"][0]["columns"][0][5] = 100  # moved along x
    moved = tmp_path / "moved.ifc"
    structifc.export(model, moved)
    assert structifc.diff(out, out) == {"added": [], "removed": [], "changed": []}
    d = structifc.diff(out, moved)
    assert d["changed"] and {c["type"] for c in d["changed"]} == {"IfcColumn"}
    assert all("placement" in c["changes"] for c in d["changed"])
    assert d["added"] == [] and d["removed"] == []


def test_takeoff_by_storey_and_type(exported):
    out, _ = exported
    t = structifc.takeoff(out, by=["storey", "type"])
    assert t["total"]["elements"] == sum(r["totals"]["elements"] for r in t["rows"])
    assert t["total"]["volume"] > 0
    assert {"storey", "type", "totals"} <= set(t["rows"][0])


@pytest.mark.parametrize(
    "call, builtin",
    [
        (lambda tmp: structifc.export({**frame_dict(), "project": {"lengthUnit": "furlong"}},
                                      tmp / "a.ifc"), ValueError),
        (lambda tmp: structifc.takeoff(FRAME, by=["colour"]), ValueError),
        (lambda tmp: structifc.validate(SOURCE / "README.md"), Exception),
    ],
)
def test_library_errors_are_structifc_errors_and_builtins(call, builtin, tmp_path):
    with pytest.raises(structifc.Error) as caught:
        call(tmp_path)
    assert isinstance(caught.value, builtin)
    assert str(caught.value)


def test_a_bad_field_is_a_value_error_naming_it_and_its_path(tmp_path):
    model = frame_dict()
    model["project"]["lengthUnit"] = "furlong"
    with pytest.raises(ValueError, match="furlong") as caught:
        structifc.export(model, tmp_path / "a.ifc")
    assert isinstance(caught.value, structifc.ModelError)
    assert caught.value.problems == [("project.lengthUnit", 'expected "mm" or "m", got "furlong"')]
    assert issubclass(structifc.ValueError, structifc.Error)
    assert issubclass(structifc.IndexError, IndexError)


def test_a_model_of_the_wrong_type(tmp_path):
    with pytest.raises(TypeError):
        structifc.export(42, tmp_path / "a.ifc")


def test_the_version_is_the_packages():
    assert structifc.__version__.count(".") == 2
