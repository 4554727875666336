// glTF: a scalar animation, as a .gltf text asset with its buffer inside or as a binary .glb;
// exported from the keys, imported from an asset's animation channel.
#pragma once

#include "curvelib/interchange/Format.h"

namespace envhost {

class GltfFormat : public Format {
public:
    enum class Container { kText, kBinary };
    explicit GltfFormat(Container kind) : container(kind) {}

    const char* Name() const override { return container == Container::kText ? "gltf" : "glb"; }
    bool NamedBy(const std::string& extension) const override { return extension == Name(); }
    // A .json file may hold a text asset.
    bool Fits(const std::string& extension) const override {
        return NamedBy(extension) || (container == Container::kText && extension == "json");
    }
    void CheckExportOptions(const FormatOptions& options) const override;
    ExportWriter Export(Kel_EnvelopeChannel& envelope, const std::string& name,
                        const FormatOptions& options) const override;
    // A text asset begins with '{' (after a byte order mark and whitespace), a binary one with
    // "glTF".
    bool Sniff(const std::string& bytes) const override;
    Curve Import(std::string bytes, const ImportSource& source, const FormatOptions& options) const override;

private:
    Container container;
};

}  // namespace envhost
