#ifndef QZSUB_H
#define QZSUB_H
/*
 * libQzSub.so: the utility library's exported routines.
 *
 * Every routine has C linkage and is bound by name at run time. Numbers are
 * 32-bit signed; texts are NUL-terminated UTF-8. A routine that writes a text
 * is not told the size of the caller's buffer: each buffer has the fixed size
 * named below, and no routine writes past it. Results: 1 means yes or done,
 * 0 no or nothing, negative values name a failure; routines that give a
 * handle give -1 when they fail. Paths use "/" between folders.
 *
 * The routines are meant for the main program's one user-interface thread.
 */

#include <stdint.h>

#ifdef __cplusplus
#define QZSUB_API extern "C" __attribute__((visibility("default")))
#else
#define QZSUB_API __attribute__((visibility("default")))
#endif

/* Sizes of the caller's buffers, terminator included. */
enum {
  QZSUB_TEMP_PATH_SIZE = 128,     /* GetWinTempPath */
  QZSUB_PROGRAM_FILES_SIZE = 130, /* GetProgamFilesFolder */
  QZSUB_FILE_NAME_SIZE = 260,     /* FFirst, FNext: long and short name */
  QZSUB_SECTOR_SIZE = 2048        /* ReadFileInSectors: bytes per sector */
};

/* Kinds of a directory entry (FFirst, FNext). */
enum { QZSUB_KIND_NONE = 0, QZSUB_KIND_FOLDER = 1, QZSUB_KIND_FILE = 2 };

/* CheckFileName: the flag that marks the name as a folder's. */
enum { QZSUB_NAME_FOLDER = 0x10 };

/* ---- Files and folders ---- */

/* Free kilobytes of the file system that holds path (null, empty or relative:
 * the current folder's; a path that does not exist: its nearest existing
 * folder's). All free blocks count, not only those open to the caller.
 * INT32_MAX when the value does not fit; 0 when nothing can be measured. */
QZSUB_API int32_t VolumeFreeKB(const char* path);

/* The temporary folder ($TMPDIR, else /tmp) with a trailing "/", into a
 * 128-byte buffer; result its length. A result above 128 is the size the
 * buffer would need: the buffer is then left unchanged. */
QZSUB_API int32_t GetWinTempPath(char* path);

/* The program-files folder of the registry with a trailing "/", into a
 * 130-byte buffer; "/" alone when the registry has none. Result 0. */
QZSUB_API int32_t GetProgamFilesFolder(char* folder);

/* 1 when the path exists (a folder counts like a file), or, for a pattern
 * with "*" or "?" in its last part, when any entry matches. "/" is not found. */
QZSUB_API int32_t IsFileExisting(const char* pattern);

/* 1 when the file can be opened for reading (a folder cannot). */
QZSUB_API int32_t IsFileReadable(const char* path);

/* 1 when the file can be opened for writing and no other holder has it
 * locked: an exclusive, non-blocking flock must succeed. */
QZSUB_API int32_t IsFileErasable(const char* path);

/* 1 when a probe file "~QzCheck.tmp" can be made in the folder (and is
 * removed again). */
QZSUB_API int32_t IsFolderWritable(const char* folder);

/* Directory search. The last part of the pattern may hold "*" and "?"
 * (letters match in either case; a final ".*" also matches names without a
 * dot); the entries "." and ".." take part. Each entry gives its long name
 * and short (8.3) name into 260-byte buffers, its kind (1 folder, 2 file) and
 * its size in whole kilobytes, rounded up (0 for a folder). Every output may
 * be null. When nothing (more) is found the names are set empty and kind and
 * size to 0. FFirst gives a search handle, or -1 when nothing matches; FNext
 * gives 1 for an entry, 0 when there are no more; FEnd ends the search. */
QZSUB_API int32_t FFirst(const char* pattern, char* longName, char* shortName, int32_t* kind,
                         int32_t* sizeKB);
QZSUB_API int32_t FNext(int32_t search, char* longName, char* shortName, int32_t* kind,
                        int32_t* sizeKB);
QZSUB_API int32_t FEnd(int32_t search);

/* The four parts of the file's version stamp (see VersionResource.h).
 * 1, or 0 when the file carries none (the outputs are then 0). Null outputs
 * are skipped. */
QZSUB_API int32_t ReadFileInfo(const char* path, int32_t* major, int32_t* minor, int32_t* build,
                               int32_t* revision);

/* Reading a file in 2048-byte sectors. OpenFileInSectors gives a file
 * handle, -1 when the file cannot be opened (or another holder has it
 * locked), -2 when its size is not a whole multiple of 1024 bytes; the
 * sector count is size / 2048, rounded down. ReadFileInSectors clears
 * count x 2048 bytes of the buffer, then reads that many bytes from the
 * current place; sectorsRead is the number of whole sectors read (0 at the
 * end of the file). Result 1, or -1 when the read fails. */
QZSUB_API int32_t OpenFileInSectors(const char* path, int32_t* sectorCount);
QZSUB_API int32_t ReadFileInSectors(int32_t file, void* buffer, int32_t count,
                                    int32_t* sectorsRead);
QZSUB_API int32_t CloseFileInSectors(int32_t file);

/* Byte-for-byte comparison: 0 identical, n > 0 the 1-based place of the
 * first differing byte (INT32_MAX when that place lies further), -1 a read
 * of A failed, -2 a read of B failed, -3 the sizes differ, -4 A cannot be
 * opened, -5 B cannot be opened. */
QZSUB_API int32_t MatchFiles(const char* pathA, const char* pathB);

/* Checks a name (not a path) against a naming level: 0 acceptable, -1 too
 * long, -2 a folder name with a dot, -3 an extension too long, -4 a
 * character outside "A".."Z", "0".."9", "_" and ".". */
QZSUB_API int32_t CheckFileName(int32_t level, int32_t flags, const char* name);

/* Path texts; positions are 1-based byte places, 0 means none.
 * InStrBackS: the first "/" at or after the start-th character.
 * IsLastBackS: 1 when the text ends with "/".
 * InStrDot: the last ".". */
QZSUB_API int32_t InStrBackS(int32_t start, const char* text);
QZSUB_API int32_t IsLastBackS(const char* text);
QZSUB_API int32_t InStrDot(const char* text);

#endif /* QZSUB_H */
