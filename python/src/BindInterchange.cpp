// Export and import: a curve as a key CSV, a sampled CSV, a glTF or GLB animation or Bezier
// control points, written by the curve library's writers as envhost export writes them, and
// curves read back from a key CSV or a glTF animation as envhost import reads them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <pybind11/stl.h>
#include <nlohmann/json.hpp>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/ExportSource.h"
#include "curvelib/interchange/Format.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/InterchangeFiles.h"
#include "curvelib/interchange/KeysCsv.h"
#include "python/src/Arguments.h"
#include "python/src/Bindings.h"
#include "python/src/CurveLock.h"
#include "python/src/Errors.h"

namespace py = pybind11;

namespace envelope_python {

namespace {

// The format a path's extension names (.csv, .gltf, .glb; .json the Bezier points), or "".
std::string FormatNamedBy(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "csv" || extension == "gltf" || extension == "glb") return extension;
    return extension == "json" ? "bezier" : "";
}

// The format given, else the one the path's extension names; a format given must be the one
// the extension names, where it names one, as envhost export refuses a mismatch.
std::string FormatOf(const std::string& path, const std::optional<std::string>& format) {
    const std::string named = FormatNamedBy(path);
    std::string chosen = format.value_or("").empty() ? named : *format;
    if (chosen != "csv" && chosen != "gltf" && chosen != "glb" && chosen != "bezier") {
        throw std::invalid_argument("cannot tell the format of '" + path +
                                    "': give format='csv', 'gltf', 'glb' or 'bezier' (or a .csv, .gltf or .glb path)");
    }
    if (!named.empty() && named != chosen) {
        throw std::invalid_argument("format='" + chosen + "' does not write the file '" + path +
                                    "', whose extension names " + named +
                                    ": give the file the format's extension, or leave format out");
    }
    return chosen;
}

// What envhost export writes of the curve in the format: the key CSV for "csv" without a step.
// Its errors name the output, the one file the call names, where envhost's name its input.
std::string ExportText(CurveHandle& curve, const std::string& path, const std::string& format,
                       std::optional<double> fps, std::optional<double> step) {
    envhost::FormatOptions given;
    given.keys = format == "csv" && !step;
    given.fps = fps;
    given.step = step;
    std::ostringstream out;
    envhost::ExportNamingSource(*envhost::FindFormat(format), curve.Envelope(),
                                curve.Name().value_or(envhost::FileStem(path)), given, path)(out);
    return out.str();
}

// The bytes are made and written with the interpreter's lock released, as an evaluation is.
void Export(CurveHandle& curve, const py::object& file, const std::optional<std::string>& format,
            std::optional<double> fps, std::optional<double> step) {
    const std::string path = PathArgument(file);
    const std::string chosen = FormatOf(path, format);
    if (fps && !(*fps > 0.0 && std::isfinite(*fps))) throw std::invalid_argument("fps must be a positive number");
    if (step && !(*step > 0.0 && std::isfinite(*step))) throw std::invalid_argument("step must be a positive number");
    if (step && chosen != "csv") throw std::invalid_argument("step belongs to the sampled CSV (format 'csv')");
    if (fps && chosen != "gltf" && chosen != "glb" && !step) {
        throw std::invalid_argument("fps belongs to glTF, GLB and the sampled CSV (with step)");
    }
    py::gil_scoped_release release;
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(curve.Mutex());
        bytes = ExportText(curve, path, chosen, fps, step);
    }
    envhost::WriteOutput(path, bytes);
}

// glTF by the bytes' start or the path's extension, as envhost import tells.
bool IsGltf(const std::string& bytes, const std::string& path) {
    return std::string(envhost::ImportFormat(bytes, path).Name()) != "csv";
}

// A reader's refusal of the bytes, as a FormatError.
template <typename Read>
envhost::Curve Parsed(const std::string& path, Read read) {
    try {
        return read();
    } catch (const envhost::InputError& bad) {
        throw FormatFailure(bad.what(), bad.Hint(), path);
    }
}

CurvePtr Import(const py::object& file, std::optional<double> fps, size_t animation, size_t channel,
                std::optional<double> resample) {
    const std::string path = PathArgument(file);
    std::string bytes = envhost::ReadInput(path, "file to import");
    if (fps && !(*fps > 0.0 && std::isfinite(*fps))) throw std::invalid_argument("fps must be a positive number");
    if (!IsGltf(bytes, path)) {
        if (animation || channel || resample) {
            throw std::invalid_argument("animation, channel and resample belong to glTF input; " + path +
                                        " is read as a key CSV");
        }
        // fps checks a CSV's seconds column against its frames.
        return CurveHandle::FromCurve(Parsed(path, [&] { return envhost::ParseKeysCsv(bytes, path, fps); }));
    }
    envhost::GltfImportOptions options;
    options.animation = animation;
    options.channel = channel;
    options.fps = fps;
    options.resampleStep = resample;
    options.moduleKeys = [](const envhost::Curve& curve) {
        return envhost::ReadKeys(CurveHandle::FromCurve(curve)->Envelope());
    };
    const std::optional<std::string> folder = envhost::AssetFolderOf(path);
    return CurveHandle::FromCurve(Parsed(path, [&] {
        try {
            return envhost::ImportGltf(std::move(bytes), path, folder, options);
        } catch (const nlohmann::json::exception&) {
            throw envhost::InputError(path + ": the asset's JSON is not laid out as glTF lays it out");
        }
    }));
}

}  // namespace

void BindInterchange(py::module_& module, CurveClass& curve) {
    curve.def("export", &Export, py::arg("path"), py::arg("format") = py::none(), py::arg("fps") = py::none(),
              py::arg("step") = py::none(),
              "Writes the curve for other tools, as envhost export does, replacing the file atomically: 'csv' the "
              "key CSV (or, with step, the curve sampled every step frames, with a seconds column when fps is "
              "given), 'gltf' or 'glb' a glTF 2.0 animation at fps frames a second (default 24), 'bezier' the "
              "segments' Bezier control points. Without format, the path's extension (.csv, .gltf, .glb) tells "
              "it.");
    module.def("import_file", &Import, py::arg("path"), py::arg("fps") = py::none(), py::arg("animation") = 0,
               py::arg("channel") = 0, py::arg("resample") = py::none(),
               "A curve from a key CSV or a glTF/GLB scalar animation, read as envhost import reads it; for glTF, "
               "the animation and channel to read, the frame rate (default: the asset's, else 24) and a step "
               "that bakes a CUBICSPLINE sampler into linear keys; for a CSV with a seconds column, fps is the "
               "rate its seconds are checked against the frames at.");
}

}  // namespace envelope_python
