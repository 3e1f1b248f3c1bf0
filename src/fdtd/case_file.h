#pragma once
// The case file: the case record followed by the grid record.
#include <string>

class CAParam;
class CAData;
class IByteSink;
class IByteSource;

// Writes the case and grid records and closes the archive (flushing it).
void WriteCaseFile(IByteSink& sink, CAParam& param, CAData& data);

// Reads a case file into `param` and `data`. Everything is read into
// temporaries first and kept only when the whole file was read: on any error
// (ArchiveError, FileError, std::bad_alloc) both stay exactly as they were.
// Validation is left to the caller. Fields that are not stored keep their
// values in `param`.
void ReadCaseFile(IByteSource& source, CAParam& param, CAData& data);

// The same over a path. Opening failures throw FileError with the text
// "Cannot open file <path>".
void LoadCaseFile(const std::string& path, CAParam& param, CAData& data);

// Saves to `path` through a temporary file in the same folder that is renamed
// over `path` only when everything was written; on failure (FileError) no
// partial file is left and an existing file at `path` is untouched.
void SaveCaseFile(const std::string& path, CAParam& param, CAData& data);
