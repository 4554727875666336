#include "curvelib/interchange/GltfInput.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "curvelib/InputFile.h"
#include "curvelib/OutputFile.h"
#include "curvelib/TextEscape.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/Base64.h"
#include "curvelib/interchange/GltfAsset.h"
#include "os/Files.h"
#include "os/Paths.h"

namespace envhost {
namespace {

// The document's memory beyond the size of its text.
constexpr size_t kJsonAllowance = size_t{32} << 20;
// A buffer file is read up to the largest byteLength it can be asked to hold.
constexpr uint64_t kMaxBufferFileSize = uint64_t{1} << 40;

uint32_t WordAt(const std::string& bytes, size_t offset) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return word;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the URI begins with a scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
bool HasScheme(const std::string& uri) {
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(uri[0])) == 0) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = uri[i];
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Refuses a buffer file, open, that lies outside the asset's folder: the name stays inside it,
// but a symbolic link on the way may lead anywhere. The path checked is that of the file
// opened, which is the one read, so a link changed meanwhile cannot slip another file in.
void CheckInsideFolder(const InputFile& file, const std::string& name, const std::string& folder,
                       const std::string& where) {
    std::string reached;
    if (!file.FinalPath(reached)) {
        throw InputError(where + "'" + name +
                         "' changed while it was opened: its path no longer leads to the file opened");
    }
    std::string home;
    if (!os::FinalPath(folder.empty() ? "." : folder, home) || !os::IsWithinFolder(reached, home)) {
        throw InputError(where + "'" + name + "' leads, through a symbolic link, to '" + reached +
                         "', outside the asset's folder; a buffer file lies in that folder or below it");
    }
}

// The buffer file, open; its refusal names the asset and the buffer.
InputFile OpenBufferFile(const std::string& name, const std::string& where) {
    try {
        return InputFile(name, {"buffer file", kMaxBufferFileSize});
    } catch (const InputError& error) {
        throw InputError(where + error.what(), error.Hint());
    }
}

// Reads `size` bytes from the offset of the open file; false when it ends before them.
bool ReadExactly(InputFile& file, uint64_t offset, uint8_t* data, size_t size) {
    for (size_t got = 0; got < size;) {
        const size_t step = file.ReadAt(offset + got, reinterpret_cast<char*>(data) + got, size - got);
        if (step == 0) return false;
        got += step;
    }
    return true;
}

// Pieces of about a mebibyte, whole units each.
size_t PieceSize(size_t unit) { return std::max<size_t>(1, (size_t{1} << 20) / unit) * unit; }

[[noreturn]] void FailEnded(const std::string& where, const std::string& name) {
    throw InputError(where + "'" + name + "' ended while it was read");
}

}  // namespace

std::optional<std::string> RelativeBufferPath(const std::string& uri) {
    if (uri.empty() || HasScheme(uri)) return std::nullopt;
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        // A '%' begins an escape, of two hex digits, or the URI is malformed.
        if (i + 2 >= uri.size() || HexDigit(uri[i + 1]) < 0 || HexDigit(uri[i + 2]) < 0) return std::nullopt;
        path += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
        i += 2;
    }
    // Decoded, the path must stay relative and inside the folder on every platform: no root,
    // no drive or stream (':'), no backslash, no zero byte, no ".." among its parts.
    if (path.empty() || path.front() == '/' || path.find_first_of(std::string(":\\\0", 3)) != std::string::npos)
        return std::nullopt;
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (std::string_view(path).substr(start, slash - start) == "..") return std::nullopt;
        start = slash + 1;
    }
    return path;
}

GltfInput::GltfInput(std::string assetBytes, std::string sourceName, std::optional<std::string> assetFolder)
    : bytes(std::move(assetBytes)), source(std::move(sourceName)), folder(std::move(assetFolder)) {
    binary = bytes.size() >= 4 && WordAt(bytes, 0) == kGlbMagic;
    if (binary) {
        ReadContainer();
    } else {
        document.json = ParseGltfJson(bytes.data(), bytes.size(), source, bytes.size() + kJsonAllowance, document.path);
        std::string().swap(bytes);  // the document holds what is needed now
    }
    CheckVersion();
}

// The binary container: a header whose length is the file's, a JSON chunk, then at most one
// binary chunk, the chunks filling the file exactly.
void GltfInput::ReadContainer() {
    if (bytes.size() < kGlbHeaderSize + kChunkHeaderSize || WordAt(bytes, 4) != kGlbVersion) {
        throw InputError(source + ": not a glTF 2.0 binary container");
    }
    if (WordAt(bytes, 8) != bytes.size()) {
        throw InputError(source + ": the binary container declares " + std::to_string(WordAt(bytes, 8)) +
                         " bytes, but the file holds " + std::to_string(bytes.size()));
    }
    size_t at = kGlbHeaderSize;
    for (size_t chunk = 0; at < bytes.size(); ++chunk) {
        if (bytes.size() - at < kChunkHeaderSize)
            throw InputError(source + ": the binary container ends inside a chunk's header");
        const size_t size = WordAt(bytes, at);
        const uint32_t type = WordAt(bytes, at + 4);
        at += kChunkHeaderSize;
        if (size > bytes.size() - at) throw InputError(source + ": a chunk of the binary container overruns the file");
        if (chunk == 0) {
            if (type != kJsonChunk) throw InputError(source + ": the binary container does not start with JSON");
            document.json = ParseGltfJson(bytes.data() + at, size, source, size + kJsonAllowance, document.path);
        } else if (chunk == 1 && type == kBinChunk) {
            hasBinaryChunk = true;
            binaryOffset = at;
            binarySize = size;
        } else if (type == kJsonChunk || type == kBinChunk) {
            throw InputError(source + ": the binary container holds a second JSON or binary chunk");
        }
        at += size;
    }
}

void GltfInput::CheckVersion() const {
    const auto asset = json.find("asset");
    const nlohmann::json* version = nullptr;
    if (asset != json.end() && asset->is_object() && asset->contains("version")) version = &(*asset)["version"];
    if (version == nullptr || !version->is_string()) {
        const bool curveFile = asset == json.end() && json.contains(kCurveKeysMember);
        throw InputError(
            source + ": the asset has no \"asset\" object with a \"version\"; a glTF asset records it",
            curveFile
                ? "it has \"keys\" as a curve file has: a curve file needs no import, every other command reads it"
                : "");
    }
    const std::string& text = version->get_ref<const std::string&>();
    if (text.rfind("2.", 0) != 0) {
        throw InputError(source + ": the asset is glTF version '" + text + "'; envhost reads version 2.0");
    }
    const auto required = json.find("extensionsRequired");
    if (required != json.end() && !(required->is_array() && required->empty())) {
        const nlohmann::json& named = required->is_array() ? required->front() : *required;
        const std::string first = named.is_string() ? EscapedText(named.get_ref<const std::string&>()) : "?";
        throw InputError(
            source + ": the asset requires the extension '" + first +
            "', which envhost does not read, and a reader must not load an asset without what it requires");
    }
}

const nlohmann::json& GltfInput::Buffer(size_t index) const {
    const auto buffers = json.find("buffers");
    if (buffers == json.end() || !buffers->is_array() || index >= buffers->size()) {
        throw InputError(source + ": there is no buffer " + std::to_string(index));
    }
    const nlohmann::json& buffer = (*buffers)[index];
    const auto length = buffer.is_object() ? buffer.find("byteLength") : buffer.end();
    if (!buffer.is_object() || length == buffer.end() || !length->is_number_unsigned()) {
        throw InputError(source + ": buffer " + std::to_string(index) + ": no byteLength");
    }
    return buffer;
}

uint64_t GltfInput::BufferLength(size_t index) const { return Buffer(index)["byteLength"].get<uint64_t>(); }

void GltfInput::ReadBuffer(size_t index, uint64_t offset, uint64_t size, size_t unit, const Pieces& take) const {
    const nlohmann::json& buffer = Buffer(index);
    const uint64_t length = buffer["byteLength"].get<uint64_t>();
    const std::string where = source + ": buffer " + std::to_string(index) + ": ";
    const auto uri = buffer.find("uri");
    if (uri == buffer.end()) {
        if (index != 0 || !hasBinaryChunk) throw InputError(where + "no URI, and no binary chunk to stand for it");
        if (binarySize < length) {
            throw InputError(where + "holds " + std::to_string(binarySize) + " bytes, fewer than its byteLength " +
                             std::to_string(length));
        }
        take(reinterpret_cast<const uint8_t*>(bytes.data()) + binaryOffset + offset, static_cast<size_t>(size));
        return;
    }
    if (!uri->is_string()) throw InputError(where + "the URI is not a string");
    const std::string& text = uri->get_ref<const std::string&>();
    // A scheme's letters may be of either case.
    const bool data = text.size() >= 5 && std::equal(text.begin(), text.begin() + 5, "data:", [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == b;
                      });
    if (data) {
        ReadDataUri(text, where, length, offset, size, unit, take);
        return;
    }
    ReadFile(text, where, length, offset, size, unit, take);
}

void GltfInput::ReadDataUri(const std::string& uri, const std::string& where, uint64_t length, uint64_t offset,
                            uint64_t size, size_t unit, const Pieces& take) const {
    constexpr std::string_view kBase64 = ";base64";
    const size_t comma = uri.find(',');
    if (comma == std::string::npos || comma < kBase64.size() ||
        std::string_view(uri).substr(comma - kBase64.size(), kBase64.size()) != kBase64) {
        throw InputError(where + "a data URI that is not base64");
    }
    const std::string_view text = std::string_view(uri).substr(comma + 1);
    if (text.size() % 4 != 0) throw InputError(where + "the data URI is not valid base64");
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const uint64_t decodedSize = text.size() / 4 * 3 - padding;
    if (decodedSize < length) {
        throw InputError(where + "holds " + std::to_string(decodedSize) + " bytes, fewer than its byteLength " +
                         std::to_string(length));
    }
    // Decoded a piece at a time, only the groups of four characters that hold the bytes asked
    // for, so that the bytes are never held whole beside the text.
    std::vector<uint8_t> decoded;
    for (uint64_t done = 0; done < size;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size - done, PieceSize(unit)));
        const uint64_t firstGroup = (offset + done) / 3;
        const uint64_t endGroup = (offset + done + want + 2) / 3;
        if (!Base64DecodeInto(
                text.substr(static_cast<size_t>(firstGroup * 4), static_cast<size_t>((endGroup - firstGroup) * 4)),
                decoded)) {
            throw InputError(where + "the data URI is not valid base64");
        }
        take(decoded.data() + (offset + done - firstGroup * 3), want);
        done += want;
    }
}

void GltfInput::ReadFile(const std::string& uri, const std::string& where, uint64_t length, uint64_t offset,
                         uint64_t size, size_t unit, const Pieces& take) const {
    if (!folder) {
        throw InputError(where +
                         "the URI names a file, which an asset read from standard input cannot; embed the "
                         "buffer or give the asset's path");
    }
    const std::optional<std::string> path = RelativeBufferPath(uri);
    if (!path) {
        throw InputError(where +
                         "the URI names no file in the asset's folder or below it, once its escapes (each '%' and "
                         "two hex digits) are decoded");
    }
    // "-" is standard input only on the command line: a buffer file of that name is a file.
    const std::string name = *folder + *path;
    InputFile file = OpenBufferFile(name == kStandardStream ? "./-" : name, where);
    if (!file.CanReadAgain()) throw InputError(where + "'" + name + "' is not a regular file");
    CheckInsideFolder(file, name, *folder, where);
    if (file.KnownSize() < length) {
        throw InputError(where + "holds " + std::to_string(file.KnownSize()) + " bytes, fewer than its byteLength " +
                         std::to_string(length));
    }
    const size_t pieceSize = PieceSize(unit);
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(size, pieceSize)));
    for (uint64_t done = 0; done < size;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size - done, pieceSize));
        if (!ReadExactly(file, offset + done, piece.data(), want)) FailEnded(where, name);
        take(piece.data(), want);
        done += want;
    }
}

}  // namespace envhost
