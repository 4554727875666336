#include "host/ProjectFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
// <windows.h> defines a GUID of its own, which clashes with the host's; declare the two calls
// needed from it instead.
extern "C" __declspec(dllimport) int __stdcall MoveFileExA(const char* existing, const char* replacement,
                                                           unsigned long flags);
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Little-endian writers and readers; the file's byte order does not depend on the machine's.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutU64At(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void PutGuid(std::vector<uint8_t>& out, const GUID& guid) {
    PutU32(out, guid.Data1);
    PutU16(out, guid.Data2);
    PutU16(out, guid.Data3);
    out.insert(out.end(), guid.Data4, guid.Data4 + sizeof guid.Data4);
}

GUID GetGuid(const uint8_t* p) {
    GUID guid{};
    guid.Data1 = GetU32(p);
    guid.Data2 = GetU16(p + 4);
    guid.Data3 = GetU16(p + 6);
    std::memcpy(guid.Data4, p + 8, sizeof guid.Data4);
    return guid;
}

bool IsPrintableTag(const uint8_t* p) {
    return std::all_of(p, p + ProjectFile::kTagSize, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

bool IsPrintableTag(const std::string& tag) {
    return tag.size() == ProjectFile::kTagSize && IsPrintableTag(reinterpret_cast<const uint8_t*>(tag.data()));
}

std::string Str(uint64_t v) { return std::to_string(v); }

std::string Bytes(uint64_t n) { return Str(n) + (n == 1 ? " byte" : " bytes"); }

// What a record's name is in messages: "record 2 (at offset 120)".
std::string RecordAt(size_t index, size_t offset) {
    return "record " + Str(index) + " (at offset " + Str(offset) + ")";
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string ErrnoText(int code) { return std::strerror(code); }

// The header's fields, checked: false with Parse's message for the first `size` bytes of a
// file when they are too few, or are not a project file of the known version.
bool CheckHeader(const uint8_t* data, size_t size, uint32_t& recordCount, std::string& error) {
    if (size < ProjectFile::kHeaderSize) {
        // A short file that starts like a project file was cut; anything else is no project file.
        if (size > 0 && std::memcmp(data, ProjectFile::kMagic, std::min(size, ProjectFile::kMagicSize)) != 0) {
            error = "not a project file: bad magic at offset 0";
        } else {
            error = "truncated project file: the header needs " + Str(ProjectFile::kHeaderSize) +
                    " bytes at offset 0, the file has " + Str(size);
        }
        return false;
    }
    if (std::memcmp(data, ProjectFile::kMagic, ProjectFile::kMagicSize) != 0) {
        error = "not a project file: bad magic at offset 0";
        return false;
    }
    const uint32_t version = GetU32(data + ProjectFile::kMagicSize);
    if (version != ProjectFile::kVersion) {
        error = "unsupported project file version " + Str(version) + " (this reader knows version " +
                Str(ProjectFile::kVersion) + ")";
        return false;
    }
    recordCount = GetU32(data + ProjectFile::kMagicSize + 4);
    return true;
}

// Reads up to `size` bytes into `data`; `done` is less than `size` only at the end of the file.
// False with errno set when a read fails. One for each platform, below.
bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done);

// Fills `bytes` from `from` to its end; false with a message when a read fails or the file
// ends first.
bool ReadInto(int fd, std::vector<uint8_t>& bytes, size_t from, const std::string& name, std::string& error) {
    size_t done = 0;
    if (!ReadUpTo(fd, bytes.data() + from, bytes.size() - from, done)) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    if (done != bytes.size() - from) {
        error = "cannot read project file " + name + ": it became shorter while being read";
        return false;
    }
    return true;
}

// What both platforms do once a regular file of `fileSize` bytes is open: a file above the
// limit is refused; the header is read and checked first, so that a file that is no project
// file of the known version is refused without reading the rest; then the rest is read, never
// more than the file's size, and parsed.
bool ReadOpenFile(ProjectFile& project, int fd, uint64_t fileSize, const std::string& name, std::string& error) {
    if (fileSize > ProjectFile::kMaxFileSize) {
        error = "cannot read project file " + name + ": it is too large (" + Str(fileSize) + " bytes; the limit is " +
                Str(ProjectFile::kMaxFileSize) + ")";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(fileSize, ProjectFile::kHeaderSize)));
    if (!ReadInto(fd, bytes, 0, name, error)) return false;
    std::string reason;
    uint32_t recordCount = 0;
    if (!CheckHeader(bytes.data(), bytes.size(), recordCount, reason)) {
        error = "cannot load project file " + name + ": " + reason;
        return false;
    }
    bytes.resize(static_cast<size_t>(fileSize));
    if (!ReadInto(fd, bytes, ProjectFile::kHeaderSize, name, error)) return false;
    if (!project.Parse(bytes.data(), bytes.size(), reason)) {
        error = "cannot load project file " + name + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace

void ProjectFile::AddChannel(GUID typeGuid, const TovFileSaver& saver) {
    records.push_back(ProjectChannelRecord{typeGuid, saver.GetBlocks()});
}

TovFileLoader ProjectFile::LoaderFor(size_t index) const {
    if (index >= records.size()) return TovFileLoader({});
    return TovFileLoader(records[index].blocks);
}

std::vector<uint8_t> ProjectFile::Serialize() const {
    std::vector<uint8_t> out(kMagic, kMagic + kMagicSize);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(records.size()));
    for (const ProjectChannelRecord& record : records) {
        const size_t sizeField = out.size();
        PutU64(out, 0);  // filled in once the record's length is known
        PutGuid(out, record.typeGuid);
        PutU32(out, static_cast<uint32_t>(record.blocks.size()));
        for (const TovFileBlock& block : record.blocks) {
            // Exactly four tag bytes; Write refuses tags that are not four printable characters.
            std::string tag = block.tag;
            tag.resize(kTagSize, ' ');
            out.insert(out.end(), tag.begin(), tag.end());
            PutU64(out, block.data.size());
            out.insert(out.end(), block.data.begin(), block.data.end());
        }
        PutU64At(out, sizeField, out.size() - sizeField - kRecordSizeFieldSize);
    }
    return out;
}

bool ProjectFile::Parse(const uint8_t* data, size_t size, std::string& error) {
    uint32_t recordCount = 0;
    if (!CheckHeader(data, size, recordCount, error)) return false;

    std::vector<ProjectChannelRecord> parsed;
    // The count comes from the file: reserve no more than the remaining bytes could hold.
    parsed.reserve(std::min<size_t>(recordCount, (size - kHeaderSize) / kMinRecordSize));

    size_t offset = kHeaderSize;
    for (uint32_t r = 0; r < recordCount; ++r) {
        const size_t remaining = size - offset;
        if (remaining < kRecordSizeFieldSize + kRecordHeaderSize) {
            error = "truncated project file: " + RecordAt(r, offset) + " of " + Str(recordCount) + " needs at least " +
                    Str(kRecordSizeFieldSize + kRecordHeaderSize) + " bytes, " + Str(remaining) + " remain";
            return false;
        }
        const uint64_t recordSize = GetU64(data + offset);
        if (recordSize > remaining - kRecordSizeFieldSize) {
            error = "truncated project file: " + RecordAt(r, offset) + " claims " + Str(recordSize) + " bytes, only " +
                    Str(remaining - kRecordSizeFieldSize) + " remain in the file";
            return false;
        }
        if (recordSize < kRecordHeaderSize) {
            error = "corrupt project file: " + RecordAt(r, offset) + " claims " + Str(recordSize) +
                    " bytes, fewer than its " + Str(kRecordHeaderSize) + "-byte header";
            return false;
        }
        const size_t recordStart = offset;
        const size_t recordEnd = offset + kRecordSizeFieldSize + static_cast<size_t>(recordSize);
        offset += kRecordSizeFieldSize;

        ProjectChannelRecord record;
        record.typeGuid = GetGuid(data + offset);
        const uint32_t blockCount = GetU32(data + offset + kGuidSize);
        offset += kRecordHeaderSize;
        record.blocks.reserve(std::min<size_t>(blockCount, (recordEnd - offset) / kBlockHeaderSize));

        for (uint32_t b = 0; b < blockCount; ++b) {
            const size_t left = recordEnd - offset;
            const std::string where =
                "block " + Str(b) + " of " + RecordAt(r, recordStart) + ", at offset " + Str(offset);
            if (left < kBlockHeaderSize) {
                error = "corrupt project file: " + where + " needs " + Str(kBlockHeaderSize) +
                        " bytes for its tag and size, " + Str(left) + " remain in the record";
                return false;
            }
            if (!IsPrintableTag(data + offset)) {
                error = "corrupt project file: " + where + " has a tag that is not four printable characters";
                return false;
            }
            const uint64_t blockSize = GetU64(data + offset + kTagSize);
            if (blockSize > left - kBlockHeaderSize) {
                error = "corrupt project file: " + where + " claims " + Str(blockSize) + " bytes, only " +
                        Str(left - kBlockHeaderSize) + " remain in the record";
                return false;
            }
            TovFileBlock block;
            block.tag.assign(reinterpret_cast<const char*>(data + offset), kTagSize);
            const uint8_t* begin = data + offset + kBlockHeaderSize;
            block.data.assign(begin, begin + blockSize);
            block.size = blockSize;
            record.blocks.push_back(std::move(block));
            offset += kBlockHeaderSize + static_cast<size_t>(blockSize);
        }
        if (offset != recordEnd) {
            error = "corrupt project file: " + RecordAt(r, recordStart) + " has " + Bytes(recordEnd - offset) +
                    " after its last block, at offset " + Str(offset);
            return false;
        }
        parsed.push_back(std::move(record));
    }
    if (offset != size) {
        error = "corrupt project file: " + Bytes(size - offset) + " after the last record, at offset " + Str(offset);
        return false;
    }
    records = std::move(parsed);
    return true;
}

bool ProjectFile::Validate(const std::string& path, std::string& error) const {
    const std::string refused = "cannot save project file " + Quoted(path) + ": ";
    if (records.size() > UINT32_MAX) {
        error = refused + "too many records";
        return false;
    }
    uint64_t fileSize = kHeaderSize;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::vector<TovFileBlock>& blocks = records[r].blocks;
        if (blocks.size() > UINT32_MAX) {
            error = refused + "record " + Str(r) + " has too many blocks";
            return false;
        }
        fileSize += kMinRecordSize;
        for (size_t b = 0; b < blocks.size(); ++b) {
            if (!IsPrintableTag(blocks[b].tag)) {
                error = refused + "block " + Str(b) + " of record " + Str(r) +
                        " has a tag that is not four printable characters";
                return false;
            }
            fileSize += kBlockHeaderSize + blocks[b].data.size();
        }
    }
    // A file that opening would refuse is not written.
    if (fileSize > kMaxFileSize) {
        error = refused + "it would be " + Str(fileSize) + " bytes, more than the limit of " + Str(kMaxFileSize);
        return false;
    }
    return true;
}

#if defined(_WIN32)

namespace {

constexpr unsigned long kMoveReplaceExisting = 0x1;  // MOVEFILE_REPLACE_EXISTING
constexpr unsigned long kMoveWriteThrough = 0x8;     // MOVEFILE_WRITE_THROUGH

bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const int got = ::_read(fd, data + done, static_cast<unsigned>(std::min<size_t>(size - done, 1u << 30)));
        if (got < 0) return false;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool ProjectFile::Read(const std::string& path, std::string& error) {
    const std::string name = Quoted(path);
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = "cannot open project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        error = "cannot read project file " + name + ": not a regular file";
        ::_close(fd);
        return false;
    }
    const bool read = ReadOpenFile(*this, fd, static_cast<uint64_t>(info.st_size), name, error);
    ::_close(fd);
    return read;
}

bool ProjectFile::Write(const std::string& path, std::string& error) const {
    if (!Validate(path, error)) return false;
    const std::string name = Quoted(path);
    const std::vector<uint8_t> bytes = Serialize();

    // A new file beside the target: the process id and a counter make the name unique, and
    // _O_EXCL refuses a name that exists.
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp-" + Str(static_cast<uint64_t>(::_getpid())) + "-" + Str(++counter);
        fd = ::_open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot save project file " + name + ": cannot create a temporary file beside it: " + ErrnoText(errno);
        return false;
    }
    const auto fail = [&](const char* step, const std::string& why) {
        error = "cannot save project file " + name + ": " + step + ": " + why;
        ::_unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const int put =
            ::_write(fd, bytes.data() + done, static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 30)));
        if (put <= 0) {
            const int code = errno;
            ::_close(fd);
            return fail("cannot write the temporary file", ErrnoText(code));
        }
        done += static_cast<size_t>(put);
    }
    if (::_commit(fd) != 0) {
        const int code = errno;
        ::_close(fd);
        return fail("cannot write the temporary file", ErrnoText(code));
    }
    if (::_close(fd) != 0) return fail("cannot write the temporary file", ErrnoText(errno));
    if (MoveFileExA(temp.c_str(), path.c_str(), kMoveReplaceExisting | kMoveWriteThrough) == 0) {
        return fail("cannot replace it", "system error " + Str(GetLastError()));
    }
    return true;
}

#else

namespace {

// The folder that holds the path: what comes before its last '/', or "." without one.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool ReadUpTo(int fd, uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool ProjectFile::Read(const std::string& path, std::string& error) {
    const std::string name = Quoted(path);
    // Opened without blocking, so that a FIFO without a writer is refused below instead of
    // waiting in open(), and a terminal never becomes the controlling one.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "cannot open project file " + name + ": " + ErrnoText(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read project file " + name + ": " +
                (S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : "not a regular file");
        ::close(fd);
        return false;
    }
    // A regular file: the reads below are plain blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = "cannot read project file " + name + ": " + ErrnoText(errno);
        ::close(fd);
        return false;
    }
    const bool read = ReadOpenFile(*this, fd, static_cast<uint64_t>(info.st_size), name, error);
    ::close(fd);
    return read;
}

bool ProjectFile::Write(const std::string& path, std::string& error) const {
    if (!Validate(path, error)) return false;
    const std::string name = Quoted(path);
    const std::vector<uint8_t> bytes = Serialize();

    // The temporary file sits in the target's folder, so that the rename stays on one file system.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot save project file " + name + ": cannot create a temporary file beside it: " + ErrnoText(errno);
        return false;
    }
    const auto fail = [&](const char* step, int code) {
        error = "cannot save project file " + name + ": " + step + ": " + ErrnoText(code);
        ::unlink(temp.c_str());
        return false;
    };

    // mkstemp makes the file private; give it the old file's permissions, or the usual ones.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail("cannot write the temporary file", code);
    }
    if (::close(fd) != 0) return fail("cannot write the temporary file", errno);

    // Open the folder before the rename, so that nothing has changed if that fails.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail("cannot open its folder", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::close(folder);
        return fail("cannot replace it", code);
    }
    // The new contents are in place; make the rename itself durable.
    const int synced = ::fsync(folder);
    const int code = errno;
    ::close(folder);
    if (synced != 0 && code != EINVAL) {
        error = "saved project file " + name + ", but syncing its folder failed: " + ErrnoText(code);
        return false;
    }
    return true;
}

#endif
