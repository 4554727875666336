// Bezier control points: each segment of the keys as a cubic Bezier, export only.
#pragma once

#include "curvelib/interchange/Format.h"

namespace envhost {

class BezierFormat : public Format {
public:
    const char* Name() const override { return "bezier"; }
    bool NamedBy(const std::string& extension) const override { return extension == "json"; }
    void CheckExportOptions(const FormatOptions& options) const override;
    ExportWriter Export(Kel_EnvelopeChannel& envelope, const std::string& name,
                        const FormatOptions& options) const override;
    bool Sniff(const std::string&) const override { return false; }
    // Bezier points are not read back: throws InputError.
    Curve Import(std::string bytes, const ImportSource& source, const FormatOptions& options) const override;
};

}  // namespace envhost
