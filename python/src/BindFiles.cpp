// Curve files and project files, read and written by envhost's own readers and writers, so
// that the package answers, writes and refuses exactly as the tool does.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "curvelib/CurveFile.h"
#include "curvelib/OutputFile.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "python/src/Arguments.h"
#include "python/src/Bindings.h"
#include "python/src/CurveLock.h"
#include "python/src/Errors.h"

namespace py = pybind11;

namespace envelope_python {

namespace {

// Each line the readers wrote as a warning becomes a Python warning.
void Warn(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && PyErr_WarnEx(PyExc_UserWarning, line.c_str(), 2) < 0) throw py::error_already_set();
    }
}

CurvePtr FromText(const std::string& text, const std::string& source) {
    std::ostringstream warnings;
    CurvePtr curve = CurveHandle::FromCurve(envhost::ParseCurve(text, source, warnings));
    Warn(warnings.str());
    return curve;
}

CurvePtr ReadCurve(const py::object& path) {
    std::ostringstream warnings;
    CurvePtr curve = CurveHandle::FromCurve(envhost::ReadCurveFile(PathArgument(path), warnings));
    Warn(warnings.str());
    return curve;
}

std::string ToJson(CurveHandle& curve) {
    CurveLock lock(curve);
    return envhost::FormatCurve(curve.ToCurve());
}

void WriteCurve(const py::object& path, CurveHandle& curve) { envhost::WriteOutput(PathArgument(path), ToJson(curve)); }

std::vector<envhost::Curve> CurvesOf(const std::vector<CurvePtr>& curves) {
    std::vector<envhost::Curve> read;
    read.reserve(curves.size());
    for (const CurvePtr& curve : curves) {
        CurveLock lock(*curve);
        read.push_back(curve->ToCurve());
    }
    return read;
}

// The envelopes of the project, each as the module loaded it. A damaged envelope is refused
// with check's first problem, as envhost show refuses it.
std::vector<CurvePtr> CurvesIn(ProjectFile& project, const std::string& name) {
    const RuntimePtr runtime = CurrentRuntime();
    std::ostringstream notes;
    std::vector<CurvePtr> curves;
    try {
        envhost::ForEachEnvelope(
            project, name, std::nullopt, runtime->Modules(), notes,
            [&](envhost::LoadedEnvelope& loaded, const std::string& where, size_t, size_t) {
                envhost::RequireLoadedAsStored(loaded, where, name);
                curves.push_back(std::make_shared<CurveHandle>(runtime, std::move(loaded.envelope)));
                return true;
            });
    } catch (const envhost::Failure& damaged) {
        throw FormatFailure(damaged.what(), damaged.Hint(), name);
    }
    Warn(notes.str());
    return curves;
}

// The project file; bytes that were read but are no sound project file are a FormatError.
ProjectFile ReadProjectFile(const std::string& path) {
    try {
        return envhost::ReadProjectInput(path);
    } catch (const envhost::ProjectFileRefused& error) {
        throw FormatFailure(error.what(), error.Hint(), path);
    }
}

std::vector<uint8_t> ProjectBytes(const std::vector<CurvePtr>& curves) {
    const RuntimePtr runtime = CurrentRuntime();
    return envhost::BuildProject(CurvesOf(curves), runtime->Modules(), runtime->Host()).Serialize();
}

void WriteProject(const py::object& path, const std::vector<CurvePtr>& curves) {
    const RuntimePtr runtime = CurrentRuntime();
    envhost::SaveProject(CurvesOf(curves), PathArgument(path), runtime->Modules(), runtime->Host());
}

std::vector<CurvePtr> ReadProjectBytes(const py::bytes& bytes, const std::string& name) {
    const std::string data = bytes;
    ProjectFile project;
    try {
        project = envhost::ParseProjectBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size(), name);
    } catch (const envhost::InputError& error) {
        throw FormatFailure(error.what(), error.Hint(), name);
    }
    return CurvesIn(project, name);
}

std::string CheckReport(const py::object& file) {
    const std::string path = PathArgument(file);
    ProjectFile project = ReadProjectFile(path);
    std::ostringstream report;
    envhost::CheckProject(project, path, CurrentRuntime()->Modules(), envhost::ReportFormat::kJson, report);
    return report.str();
}

py::bytes StateOf(const CurvePtr& curve) {
    const std::vector<uint8_t> bytes = ProjectBytes({curve});
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The curve of a pickled state. The project file holds no timer for an envelope without keys,
// so the state carries that timer beside the bytes.
CurvePtr FromState(const py::bytes& state, const std::optional<std::string>& timer) {
    std::vector<CurvePtr> curves = ReadProjectBytes(state, "<pickle>");
    if (curves.size() != 1) throw FormatFailure("<pickle>: the state holds no single envelope", "", "<pickle>");
    CurvePtr& curve = curves.front();
    if (timer) {
        CurveLock lock(*curve);
        curve->SetTimer(*timer);
    }
    return curve;
}

// Every pickle protocol goes through __reduce__ and the package's envelope._curve_from_state (a
// Python function, which pickle names by reference): protocols 0 and 1 would otherwise make
// the object through copyreg, which a bound C++ class cannot take. __setstate__ stays for what
// was pickled before.
void BindPickling(py::module_& module, CurveClass& curve) {
    module.def("_curve_from_state", &FromState, py::arg("state"), py::arg("timer") = py::none());
    curve.def("__reduce__", [](const CurvePtr& c) {
        const py::object restore = py::module_::import("envelope").attr("_curve_from_state");
        std::optional<std::string> timer;
        {
            CurveLock lock(*c);
            if (c->KeyCount() == 0) timer = c->Timer();
        }
        return py::make_tuple(restore, py::make_tuple(StateOf(c), timer));
    });
    curve.def(py::pickle([](const CurvePtr& c) { return StateOf(c); },
                         [](const py::bytes& state) { return FromState(state, std::nullopt); }));
}

}  // namespace

void BindFiles(py::module_& module, CurveClass& curve) {
    curve
        .def_static("from_json", &FromText, py::arg("text"), py::arg("source") = "<string>",
                    "A curve from curve file text, read as envhost reads a curve file; errors name `source`, the "
                    "line and the column (FormatError).")
        .def("to_json", &ToJson, "The curve file text, as envhost show writes it.");
    BindPickling(module, curve);
    module.def("read_curve", &ReadCurve, py::arg("path"), "Reads a curve file as envhost does.")
        .def("write_curve", &WriteCurve, py::arg("path"), py::arg("curve"),
             "Writes the curve file (to_json's text), replacing the file atomically.")
        .def(
            "read_project",
            [](const py::object& file) {
                const std::string path = PathArgument(file);
                ProjectFile project = ReadProjectFile(path);
                return CurvesIn(project, path);
            },
            py::arg("path"),
            "The envelopes of a project file as curves, in record order, with their names. A damaged envelope "
            "raises FormatError with check's first problem.")
        .def("write_project", &WriteProject, py::arg("path"), py::arg("curves"),
             "Writes the curves as a project file, the bytes envhost save writes, replacing the file atomically.")
        .def(
            "project_bytes",
            [](const std::vector<CurvePtr>& curves) {
                const std::vector<uint8_t> bytes = ProjectBytes(curves);
                return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            },
            py::arg("curves"), "The bytes write_project writes.")
        .def("curves_from_bytes", &ReadProjectBytes, py::arg("data"), py::arg("source") = "<bytes>",
             "read_project on a project file's bytes.")
        .def("_check_report", &CheckReport, py::arg("path"));
}

}  // namespace envelope_python
