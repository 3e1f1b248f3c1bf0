#pragma once
// The case file: the case record followed by the grid record.
#include <string>

#include "platform/chunked_write.h"

class CAParam;
class CAData;
class IByteSink;
class IByteSource;
class IPositionalSink;

// Writes the case and grid records and closes the archive (flushing it).
void WriteCaseFile(IByteSink& sink, CAParam& param, CAData& data);

// How a save writes the case file (see case_file.cpp for the figures the
// choice rests on).
ChunkedWriteOptions CaseFileWriteOptions();

// The same bytes into the empty file behind `sink`, the cells straight from
// the grid in large chunks (see WriteChunked); the file is left exactly as
// long as the records. FileError or ArchiveError on failure, with the file's
// contents undefined.
void WriteCaseFileChunked(IPositionalSink& sink, CAParam& param, CAData& data,
                          const ChunkedWriteOptions& options = CaseFileWriteOptions());

// Reads a case file into `param` and `data`. Everything is read into
// temporaries first and kept only when the whole file was read: on any error
// (ArchiveError, FileError, std::bad_alloc) both stay exactly as they were.
// Validation is left to the caller. Fields that are not stored keep their
// values in `param`.
void ReadCaseFile(IByteSource& source, CAParam& param, CAData& data);

// The same over a path. Only a regular file is read: a folder, a FIFO, a
// device or a socket is refused (never opened in a way that could block).
// Failures throw FileError "Cannot open file <path>: <reason>".
void LoadCaseFile(const std::string& path, CAParam& param, CAData& data);

// Checks, before any long work, that a save to `path` would be allowed:
// `path` names a regular file or nothing. With `followSymlink` a symbolic
// link is followed to the file it names, which must be a regular file that
// exists (the link stays, its target is replaced), and a link that another
// user planted in a shared sticky folder (such as /tmp) is refused, as the
// kernel refuses to open through one; without it a symbolic link is
// refused. Throws FileError "Cannot write to file <path>: <reason>", also
// when the folder cannot be written; otherwise tells what is there.
struct SaveTargetState {
    std::string file;      // the file a save replaces or creates (a link's target)
    bool exists = false;   // a regular file is there and would be replaced
    bool readOnly = false; // that file has no write permission (for anybody, or for us)
};
SaveTargetState CheckSaveTarget(const std::string& path, bool followSymlink = true);

// Saves to `path` after the checks of CheckSaveTarget, through a temporary
// file in the target's folder that is renamed over the target only when
// everything was written; on failure (FileError) no partial file is left
// and an existing file at `path` is untouched. A replaced file keeps its
// permission bits (and, where the system allows, its owner and group).
// Temporaries are named ".<name>.tmcase-tmp-<pid>-<6 letters>"; each save
// first removes the ones in its folder that a process which no longer
// exists left behind (only regular files of the same user, never through a
// symbolic link).
void SaveCaseFile(const std::string& path, CAParam& param, CAData& data,
                  bool followSymlink = true);

// For tests: the writer every following SaveCaseFile uses (null: the one
// CaseFileWriteOptions gives). Not for concurrent saves.
void SetSaveWriteOptionsForTesting(const ChunkedWriteOptions* options);
