#pragma once
// The binary archive of the case file: a buffered (4096 bytes) stream of
// little-endian numbers and counted strings, in one direction, store or load.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

// A read past the end, a malformed counted string, or a record that is not a
// valid case file.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file itself failed: it cannot be opened, read or written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IByteSource {
public:
    virtual ~IByteSource() = default;
    // Reads up to n bytes; returns how many were read, 0 at the end.
    // Throws FileError on a read error.
    virtual size_t Read(void* dst, size_t n) = 0;
};

class IByteSink {
public:
    virtual ~IByteSink() = default;
    // Writes all n bytes or throws FileError.
    virtual void Write(const void* src, size_t n) = 0;
};

// A file written at given offsets, by several threads at once.
class IPositionalSink {
public:
    virtual ~IPositionalSink() = default;
    // Writes all n bytes at `offset`; 0, or the errno of the failure.
    virtual int WriteAt(const void* src, size_t n, uint64_t offset) = 0;
    // Asks that the writes go past the system's cache straight to the
    // storage. Returns the alignment that offsets, lengths and buffers then
    // need, or 0 when the file cannot be written so (nothing changed).
    virtual size_t BeginDirect() { return 0; }
    // Writes through the cache again.
    virtual void EndDirect() {}
    // Reserves storage for `bytes` (the length may grow to it); a hint whose
    // refusal is of no consequence.
    virtual void Reserve(uint64_t bytes) { (void)bytes; }
    // Cuts or extends the file to `bytes`; 0, or the errno of the failure.
    virtual int SetLength(uint64_t bytes) = 0;
    // Raises the FileError of a failed write or length change.
    [[noreturn]] virtual void ThrowWriteError(int error) const = 0;
};

// A byte source over memory (fuzzing, tests).
class MemorySource : public IByteSource {
public:
    MemorySource(const void* data, size_t size);
    size_t Read(void* dst, size_t n) override;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A byte sink into memory.
class MemorySink : public IByteSink {
public:
    void Write(const void* src, size_t n) override;
    std::string m_bytes;
};

// A file opened for reading or writing.
class File : public IByteSource, public IByteSink, public IPositionalSink {
public:
    enum class Mode { Read, Write };
    File() = default;
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading, or creates/truncates one for
    // writing. Returns false (errno set) when that fails, also when this
    // File is already open. Reading takes regular files only: anything else
    // (a folder, a FIFO, a device, a socket) is refused without blocking,
    // with errno EISDIR for a folder and EINVAL for the others, and
    // RefusedKind() names what it was.
    bool Open(const std::string& path, Mode mode);
    // Creates a new file for writing with the permission bits `mode` (less
    // the umask), failing if the path exists; a symbolic link at the path is
    // never followed.
    bool CreateNew(const std::string& path, unsigned mode = 0666);
    // After a failed Open for reading: what the path named when it was not
    // a regular file ("a folder", "a FIFO", ...); empty otherwise.
    const std::string& RefusedKind() const { return m_refusedKind; }
    // Sets the permission bits of the open file; returns false (errno set)
    // when that fails.
    bool SetMode(unsigned mode);
    // Gives the open file to `owner` and `group` where the system allows it;
    // returns false (errno set) when it does not.
    bool SetOwner(unsigned owner, unsigned group);
    // Forces the written data onto the storage device; FileError on failure.
    void Sync();
    // Closes the file; throws FileError when the data could not be written.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    size_t Read(void* dst, size_t n) override;
    void Write(const void* src, size_t n) override;

    // Positional writes (file_positional.cpp); they leave the sequential
    // position alone.
    int WriteAt(const void* src, size_t n, uint64_t offset) override;
    size_t BeginDirect() override;
    void EndDirect() override;
    void Reserve(uint64_t bytes) override;
    int SetLength(uint64_t bytes) override;
    [[noreturn]] void ThrowWriteError(int error) const override;

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_refusedKind;
};

// What a file-system node of this mode is, for messages: "a folder", "a FIFO",
// "a character device", "a block device", "a socket", "a symbolic link";
// "a regular file" for one.
std::string NodeKind(unsigned mode);

class Archive {
public:
    static constexpr size_t kBufferSize = 4096;

    // A File is both: name the side, Archive(static_cast<IByteSink&>(file)).
    // Using an archive against its direction or after Close is a
    // std::logic_error.
    explicit Archive(IByteSink& sink);     // store direction
    explicit Archive(IByteSource& source); // load direction
    // Writes what is still buffered unless Close was called or an exception
    // is unwinding the transfer; errors are swallowed here (use Close).
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return m_sink != nullptr; }
    bool IsLoading() const { return m_source != nullptr; }

    void WriteByte(uint8_t v);
    void WriteInt32(int32_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // A UTF-8 string (lone surrogates in the generalised 3-byte form) as the
    // counted wide string: FF FE FF, the length chain in UTF-16 code units,
    // then the code units.
    void WriteString(const std::string& text);
    // Raw bytes, as they are (bulk data already in file byte order).
    void WriteBytes(const void* src, size_t n);

    uint8_t ReadByte();
    int32_t ReadInt32();
    float ReadFloat();
    double ReadDouble();
    // Reads the counted string in any of its forms: wide, or single-byte
    // (Windows-1252) without the wide marker. Returns UTF-8. ArchiveError for
    // a cut-off length chain, a 64-bit length above 0x7FFFFFFF, or fewer
    // bytes than the length says (the text is read in pieces, so a huge
    // stated length costs no more memory than the bytes that are there).
    std::string ReadString();
    void ReadBytes(void* dst, size_t n);

    // Store: writes out the buffer (FileError on failure). Load: nothing.
    void Flush();
    // Flush, then the archive can no longer be used.
    void Close();

private:
    void CheckOpen(bool storing) const;
    void Put(const void* src, size_t n);
    void Get(void* dst, size_t n);          // ArchiveError at the end
    size_t TryGet(void* dst, size_t n);     // how many bytes there were
    void GetLengthPart(void* dst, size_t n); // ArchiveError: cut-off length
    uint64_t ReadStringLength(bool& wide);
    void WriteUint16(uint16_t v);
    void WriteUint32(uint32_t v);
    void WriteUint64(uint64_t v);
    uint32_t ReadUint32();
    uint64_t ReadUint64();

    IByteSink* m_sink = nullptr;
    IByteSource* m_source = nullptr;
    uint8_t m_buffer[kBufferSize];
    size_t m_pos = 0; // store: bytes pending; load: next byte to hand out
    size_t m_end = 0; // load: bytes valid in the buffer
    bool m_closed = false;
    bool m_atEnd = false; // load: the source reported its end
    int m_uncaught = 0;   // exceptions in flight when the archive was made
};

// UTF-16 <-> UTF-8 conversions used by the archive; lossless in both
// directions, lone surrogates included.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);
// Windows-1252 single bytes to UTF-16 (undefined bytes map to the same code point).
std::u16string Cp1252ToUtf16(const std::string& bytes);
