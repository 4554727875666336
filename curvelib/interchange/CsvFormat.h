// CSV: exported as samples (time, value, and seconds with --fps) or, with --keys, as the keys
// with their TCB and stored tangents; imported from a key CSV, the format of any bytes that
// no other format claims.
#pragma once

#include "curvelib/interchange/Format.h"

namespace envhost {

class CsvFormat : public Format {
public:
    const char* Name() const override { return "csv"; }
    bool NamedBy(const std::string& extension) const override { return extension == "csv"; }
    void CheckExportOptions(const FormatOptions& options) const override;
    ExportWriter Export(Kel_EnvelopeChannel& envelope, const std::string& name,
                        const FormatOptions& options) const override;
    // The frames to sample and the keys are read by Export; its writers only print them.
    bool WritersNeverFail() const override { return true; }
    bool Sniff(const std::string&) const override { return false; }
    Curve Import(std::string bytes, const ImportSource& source, const FormatOptions& options) const override;
};

}  // namespace envhost
