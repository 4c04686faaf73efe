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
 *
 * Windows and device contexts. Where a routine takes or gives a window
 * (an "owner", a list view, the main window), the number is a window handle:
 * a small positive number that stands for one Qt widget for as long as the
 * widget lives, 0 for none. A handle is given out on first asking and never
 * reused; both the program and the library keep the numbers on the
 * application object (utility/WindowHandles.h), so they agree across the
 * library boundary without passing pointers through 32 bits. A window's
 * class, which window searches compare, is its "velto.windowClass" property
 * when set, else its C++ class name; the program's main window carries
 * QZSUB_MAIN_WINDOW_CLASS. Device contexts of PrinterSetup are numbered the
 * same way and name a QPrinter (utility/DeviceContexts.h); the caller
 * deletes them with DeleteDeviceContext.
 *
 * Questions. Every dialog asks through the program's question seam
 * (common/Questions.h), so an installed answerer answers instead of a window.
 */

#include <stdint.h>

#ifdef __cplusplus
#define QZSUB_API extern "C" __attribute__((visibility("default")))
#else
#define QZSUB_API __attribute__((visibility("default")))
#endif

/* Sizes of the caller's buffers, terminator included. */
enum {
  QZSUB_TEMP_PATH_SIZE = 128,          /* GetWinTempPath */
  QZSUB_PROGRAM_FILES_SIZE = 130,      /* GetProgamFilesFolder */
  QZSUB_FILE_NAME_SIZE = 260,          /* FFirst, FNext: long and short name */
  QZSUB_SECTOR_SIZE = 2048,            /* ReadFileInSectors: bytes per sector */
  QZSUB_OS_TEXT_SIZE = 256,            /* OSType */
  QZSUB_REG_BLOCK_LIMIT = 100000,      /* ReadRegBlock: the longest value read */
  QZSUB_ZPW_TEXT_SIZE = 256,           /* EnableZPW, operation 2 */
  QZSUB_DRIVE_LIST_SIZE = 64000,       /* GetQzDrives */
  QZSUB_PRINTER_BLOCK_SIZE = 2048,     /* PrinterSetup: each block, at least */
  QZSUB_FILE_PATH_SIZE = 4096,         /* GetFilenameForOpenOrSave kinds 1, 5, 6 */
  QZSUB_FILE_LIST_SIZE = 1000000,      /* GetFilenameForOpenOrSave kind 2 */
  QZSUB_FILE_AND_FOLDER_SIZE = 100000, /* GetFileAndFolder */
  QZSUB_FOLDER_SIZE = 512,             /* ShellGetFolder */
  QZSUB_FACE_NAME_SIZE = 32,           /* GetAFont */
  QZSUB_LV_TEXT_SIZE = 1024,           /* GetLVItemText; SetLVItemText takes 1023 characters */
  QZSUB_HDROP_SIZE = 4096              /* GetHDrop */
};

/* The window class of the program's main window (FindThisMDIWindow). */
#define QZSUB_MAIN_WINDOW_CLASS "VeltoDVDMainWindow"
/* The widget property that names a window's class. */
#define QZSUB_WINDOW_CLASS_PROPERTY "velto.windowClass"

/* OSType: the code of the NT family from version 5.1 on. */
enum { QZSUB_OS_NT_LATER = 3000 };

/* GetFilenameForOpenOrSave: the kinds of dialog. */
enum { QZSUB_OPEN_ONE = 1, QZSUB_OPEN_MANY = 2, QZSUB_SAVE_ASK = 5, QZSUB_SAVE_QUIET = 6 };

/* PrinterSetup: the silent mode (no dialog) and the information-context mode. */
enum { QZSUB_PRINTER_INFORMATION = 1, QZSUB_PRINTER_SILENT = 3 };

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

/* ---- System ---- */

/* The system's family code (always QZSUB_OS_NT_LATER here) and, into a
 * 256-byte buffer when one is given, the running system's name followed by
 * " Ver. " and the three parts of its kernel version, for example
 * "Debian GNU/Linux 12 (bookworm) Ver. 6.1.0". */
QZSUB_API int32_t OSType(char* text);

/* The NT major version the system reports as: 5. */
QZSUB_API int32_t ItsNT(void);

/* The wait of every loop that keeps the user interface alive: lets pending
 * events run, then, while milliseconds remain, waits 100 ms (scaled by the
 * clock's time scale) without running events and lets them run again; so
 * GoEvents(0) runs them once and GoEvents(150) three times. Key input that
 * arrives while events run is held back: it is delivered after the
 * outermost GoEvents returns, and while it is held, later rounds run
 * nothing (a dialog's own loop started meanwhile gets its keys as usual).
 * Result: the number of rounds in which events ran. */
QZSUB_API int32_t GoEvents(int32_t milliseconds);

/* Waits (scaled) without running events; nothing for 0 or less. Result 0. */
QZSUB_API int32_t MySleep(int32_t milliseconds);

/* Sounds, played without waiting. SoundATune plays the library's wave 1001,
 * 1012 (a job ended well) or 1014 (a job ended with errors) by the low 16
 * bits of its id; SoundAFile a wave file. A sound already playing is never
 * interrupted: the call then does nothing. An id of 0, or a null or empty
 * path, stops the sound. With no audio output a beep sounds instead.
 * Result 1 started, stopped or beeped; 0 busy or nothing to play. */
QZSUB_API int32_t SoundATune(int32_t id);
QZSUB_API int32_t SoundAFile(const char* path);

/* Never restarts the machine: asks the user to restart it and gives 0, the
 * answer of a refused restart. */
QZSUB_API int32_t NTRestart(void);

/* Packet-writing software is absent here: both give -1 and leave the text
 * untouched. */
QZSUB_API int32_t EnableezPW(int32_t code);
QZSUB_API int32_t EnableZPW(int32_t operation, int32_t drive, char* text);

/* ---- Registry ---- */

/* Registers a file type: under HKEY_CLASSES_ROOT the extension's default
 * value names the program id, whose default value is the description, its
 * "Shell\Open\Command" the open command and its "DefaultIcon" the icon; and
 * the desktop's form of the association (platform/win/FileAssociation.h).
 * 0 on success, else the first failure's registry error code
 * (ERROR_CANTWRITE when the desktop's files cannot be written,
 * ERROR_INVALID_PARAMETER when the names cannot form them). */
QZSUB_API int32_t ExtensionReg(const char* extension, const char* progId, const char* description,
                               const char* command, const char* icon);

/* A binary value under HKEY_CURRENT_USER (the key is created when missing).
 * ReadRegBlock: 1 copied, 0 the stored length is not expectedLength (the
 * buffer is untouched), -1 the value cannot be read or is longer than
 * QZSUB_REG_BLOCK_LIMIT. WriteRegBlock: 1 written, -1 failure. */
QZSUB_API int32_t ReadRegBlock(const char* key, const char* name, void* buffer,
                               int32_t expectedLength);
QZSUB_API int32_t WriteRegBlock(const char* key, const char* name, const void* data,
                                int32_t length);

/* The CD drive settings of Windows 9x: -1, as the system is of the NT family. */
QZSUB_API int32_t DriveSetting9598(const char* letter, int32_t write, int32_t* disconnect,
                                   int32_t* syncDataTransfer, int32_t* autoInsertNotification);

/* The auto-insert notification switch of the CD-ROM service
 * (HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Services\Cdrom", value
 * "Autorun"). Writing stores the low byte; reading gives the stored value
 * (a value that cannot be read leaves *autorun unchanged). 1 done; 0 the key
 * does not exist (reading then gives 1). */
QZSUB_API int32_t DriveSettingNT(int32_t write, int32_t* autorun);

/* ---- Windows ---- */

/* 1 when a top-level window of the program has "MERIDASK" in its upper-cased title. */
QZSUB_API int32_t FindMeridask(void);

/* The handle of the first top-level window of class QZSUB_MAIN_WINDOW_CLASS
 * whose title (its first 255 characters) starts with prefix, letter case
 * counting; 0 when there is none. */
QZSUB_API int32_t FindThisMDIWindow(const char* prefix);

/* Operation 1 shares the screen's work area with the file explorer (the main
 * window above, the explorer below), operation 0 puts both back; 1 done, 0
 * nothing to do. The explorer is a top-level window of the program of class
 * "ExploreWClass"; the desktop's file managers cannot be moved from here, so
 * without such a window the result is 0. Other operations: 1. */
QZSUB_API int32_t AllineaConExplorer(int32_t mainWindow, int32_t operation);

/* ---- Files of the engine ---- */

/* The drive models of the engine's supported-drive file, one line
 * "vendor,model,value" + CR LF each (each line at most 63 characters, CR LF
 * included), sorted without regard to letter case, into a 64000-byte buffer
 * (cleared first). Result the number of lines; 0 when the file cannot be
 * read or holds no records. */
QZSUB_API int32_t GetQzDrives(char* text, const char* path);

/* ---- Dialogs ---- */

/* Printers. The device-names and device-mode blocks are laid out as in
 * platform/win/PrinterBlocks.h. A block is given when its length is above 0;
 * the blocks that come back are at most QZSUB_PRINTER_BLOCK_SIZE bytes or
 * their incoming length, whichever is more, and each caller's buffer holds
 * at least that. Mode 3: no dialog; an empty device-names block takes the
 * default printer's blocks (given back with their lengths); then a device
 * context for the printer the names give, set up by the device mode. Other
 * modes: the printer set-up dialog; on OK both blocks and their lengths come
 * back and, when deviceContext is given, a context (mode 1 one for
 * information only). Results: 1 done, 0 cancelled, -1 no printer installed,
 * -2 the dialog or the default printer failed, -3 no context for the
 * printer (it no longer exists). */
QZSUB_API int32_t PrinterSetup(int32_t owner, int32_t mode, int32_t* deviceContext,
                               void* deviceNames, int32_t* deviceNamesLength, void* deviceMode,
                               int32_t* deviceModeLength);

/* Copies the file unchanged, in blocks of 32000 bytes, to parallel port n
 * ("LPTn", through the raw spooler of platform/win/RawSpooler.h), letting
 * events run 100 ms after each block. 1 when every byte was read and
 * written; 0 when the file or the port cannot be opened or any read or
 * write fails. */
QZSUB_API int32_t DumpFileToPrinter(const char* path, int32_t port);

/* The open and save dialogs. The filter is pairs of description and
 * pattern, each followed by "|" ("Logbestand (*.log)|*.log|"; several
 * patterns separated by ";"); a name chosen in a save dialog without an
 * extension gets the first pattern's extension (at most three characters).
 * file is the proposed name on entry. Kinds 1 (open one), 5 (save, asking
 * before replacing a file) and 6 (save): the chosen path into file (a
 * 4096-byte buffer), result 1. Kind 2 (open several): each chosen path
 * followed by CR LF into file (a 1,000,000-byte buffer; paths that do not
 * fit are left out), result the number of paths written. 0 cancelled (file
 * unchanged) or another kind; -1 the chosen path does not fit (file
 * unchanged). */
QZSUB_API int32_t GetFilenameForOpenOrSave(int32_t owner, int32_t kind, const char* title,
                                           const char* filter, char* file);

/* A dialog that chooses files and folders together, with okCaption on its
 * OK button; it opens on the folder it showed last and where it was last
 * placed. The existing chosen paths, each followed by CR LF, into text (a
 * 100,000-byte buffer; paths that do not fit are left out); result their
 * number, 0 when cancelled (text unchanged). The second argument is not used. */
QZSUB_API int32_t GetFileAndFolder(int32_t owner, int32_t unused, const char* title,
                                   const char* okCaption, char* text);

/* The folder browser, opening on the folder chosen last (at first the
 * current folder). 1 chosen (its path into the 512-byte buffer), 0
 * cancelled, -1 the path does not fit (buffer unchanged). */
QZSUB_API int32_t ShellGetFolder(int32_t owner, const char* title, char* folder);

/* The font dialog with a colour. In and out: the face name (32-byte
 * buffer), the size in twips (20 a point), the weight (400 normal, 700
 * bold), italic and underline (non-zero on), the colour 0x00BBGGRR. Sizes
 * are kept between 10 and 1000 points. 1 chosen, 0 cancelled (nothing changed). */
QZSUB_API int32_t GetAFont(int32_t owner, char* faceName, int32_t* size, int32_t* weight,
                           int32_t* italic, int32_t* underline, int32_t* color);

/* The colour dialog: the chosen colour as 0x00BBGGRR, -1 when cancelled. */
QZSUB_API int32_t GetAColor(int32_t owner, int32_t initialColor);

/* ---- List views (a QAbstractItemView: item = row, sub-item = column) ---- */

/* The cell's text, at most 1023 characters, into a 1024-byte buffer (empty
 * for no such cell). Result 0. */
QZSUB_API int32_t GetLVItemText(int32_t listView, int32_t item, int32_t subItem, char* text);
/* Sets the cell's text (at most 1023 characters are taken). 1 set, 0 not. */
QZSUB_API int32_t SetLVItemText(int32_t listView, int32_t item, int32_t subItem, const char* text);
/* Takes the focus mark off every row, leaving the selection. 1, or 0 for no list view. */
QZSUB_API int32_t RemoveLVFocus(int32_t listView);

/* ---- Shell ---- */

/* The local files of the clipboard's URL list, each path followed by CR LF,
 * into a 4096-byte buffer (cleared first), stopping at the first path that
 * does not fit. Result the number of paths written. */
QZSUB_API int32_t GetHDrop(int32_t owner, char* text);

/* Asks the desktop's file manager to show the properties of a file or
 * folder (platform/win/ShellVerbs.h); returns at once. 1 when asked, 0 not. */
QZSUB_API int32_t InvokeShellProperties(const char* path);

/* ---- Video CD ---- */

/* Whether an MPEG file can become a Video CD track: an MPEG-1 program stream
 * (a plain file, or a RIFF-CDXA file of raw 2352-byte sectors as a Video CD
 * track reads from a disc) whose sequence header shows 352 x 240 at 29.97 or
 * 23.976 frames a second, or 352 x 288 at 25, below 1,152,000 bit/s. Only
 * the first 11,680 bytes, the last 7,008 and 233,600 bytes of data are read,
 * whatever the file's length. Outputs (each may be null): is Video CD (1/0);
 * width, height, aspect code, frame-rate code and bit rate of the last
 * sequence header examined; the playing time in whole seconds from the
 * first and last pack clocks (-1 when it cannot be measured, also when the
 * clock went backwards); the track's size in 2336-byte sectors including the
 * 85 empty sectors around the data (at most INT32_MAX). Result 1 accepted,
 * 0 not, -1 the file cannot be opened (no output is written). */
QZSUB_API int32_t AnalyzeMpeg(const char* path, int32_t* isVideoCd, int32_t* width, int32_t* height,
                              int32_t* aspect, int32_t* frameRate, int32_t* bitRate,
                              int32_t* duration, int32_t* sectors);

/* Prepares the files a Video CD is recorded from. templateSize 0: vcdTemplate
 * is the path of the template (read whole, the file is not changed); else it
 * is the template image of that many bytes, patched in place. sources: one
 * MPEG file path per line, outputs: the patched template's path, then one
 * track file per source, each line ended by CR LF. Each track file is 30
 * empty sectors, the source's data in 2336-byte sectors and 55 empty
 * sectors; the template then describes the tracks (file records, entry
 * points, volume size and dates) and is written last. Outputs replace any
 * older file whole. Results: 1 done; -99 no memory for the template; -100
 * the template cannot be read or is shorter than 352,884 bytes; -(100 + k)
 * source k cannot be read; -(200 + k) source k is no MPEG program stream nor
 * RIFF-CDXA file (-233: more than 32 sources, nothing is done); -(300 + k)
 * track file k cannot be written; -300 the template cannot be written. The
 * first failure ends the work. Window events run every 50 ms or so. */
QZSUB_API int32_t PrepareVcdFiles(char* vcdTemplate, int32_t templateSize, const char* sources,
                                  const char* outputs);

#endif /* QZSUB_H */
