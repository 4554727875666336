// What the fitter's tests and benchmark need of a host: an engine with a timer service, the
// envelope module loaded by its file name from the program's folder, and envelopes made by it.
#pragma once

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/ToolHost.h"
#include "curvelib/fit/KeyFitter.h"
#include "curvelib/fit/ModuleFitCheck.h"
#include "tests/fit/FitSamples.h"
#include "tests/support/LoadedLibrary.h"

class FitHost {
public:
    FitHost() : module(ProgramFolder() + "/3C7A52E9-41D8-4B06-8F1E-92D4C0A7B5E3" + kSharedLibrarySuffix) {
        if (!module.IsLoaded()) throw std::runtime_error("cannot load the envelope module: " + module.Error());
        initDll = reinterpret_cast<InitDLLFunction>(module.Symbol("InitDLL"));
        if (initDll == nullptr) throw std::runtime_error("the envelope module has no InitDLL");
    }

    // The keys fitted to the samples, checked through the module.
    envhost::FitOutcome Fit(const Samples& s, double tolerance,
                            envhost::ComponentRange components = envhost::ComponentRange::kUsual) {
        return envhost::FitKeys(s.Span(), tolerance, Checker(s, tolerance), components);
    }

    envhost::FitChecker Checker(const Samples& s, double tolerance) {
        return envhost::ModuleFitChecker(
            s.Span(), tolerance, [this] { return std::unique_ptr<Kel_EnvelopeChannel>(initDll()); }, host.Timers());
    }

    // An envelope made by the module holding the keys.
    std::unique_ptr<Kel_EnvelopeChannel> Envelope(const std::vector<envhost::FitKey>& keys) {
        std::unique_ptr<Kel_EnvelopeChannel> envelope(initDll());
        envhost::BuildEnvelope(envhost::CurveOfFitKeys(keys), *envelope, host.Timers());
        return envelope;
    }

    // The keys' curve at every frame from the first key's to the last key's.
    Samples SampleEveryFrame(const std::vector<envhost::FitKey>& keys) {
        const auto envelope = Envelope(keys);
        Samples s;
        const size_t frames = static_cast<size_t>(keys.back().frame - keys.front().frame) + 1;
        for (size_t i = 0; i < frames; ++i) {
            s.frames.push_back(keys.front().frame + static_cast<float>(i));
            s.values.push_back(envelope->CalculateFloat(s.frames.back()));
        }
        return s;
    }

private:
    envhost::ToolHost host;
    LoadedLibrary module;
    InitDLLFunction initDll = nullptr;
};
