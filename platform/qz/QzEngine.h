/* The recording engine (libQz.so): the operations the program relies on, by
 * name, with C linkage. Results are signed 32-bit; a negative result is a
 * failure. Units are named by the unit ids that QzUnitByIndex gives; handles
 * come from QzOpenHandle. Every output pointer may be NULL. Buffers belong to
 * the caller and have the sizes given below; the engine never writes past them.
 * The engine may be called from any thread. */
#ifndef VELTO_QZ_ENGINE_H
#define VELTO_QZ_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QZ_API __attribute__((visibility("default")))

/* Results. */
#define QZ_OK 1
#define QZ_RUNNING 80        /* QzRunningStatus, QzUnitStatus: still working */
#define QZ_ABORTED 81        /* ended by an abort request */
#define QZ_READY 17          /* QzUnitReady: a readable disc is in */
#define QZ_BECOMING_READY 71 /* a disc settles (or the unit never gets ready) */
#define QZ_ASK_AGAIN 82      /* the medium changed since the last question */
#define QZ_UNIT_TRAY_OPEN 58 /* the tray is open */
#define QZ_UNIT_NO_DISC 70   /* the tray is closed and holds no disc */
#define QZ_BUSY 73           /* an operation works on the unit */

#define QZ_ERR_FAILED (-1)
#define QZ_ERR_HANDLE (-2)      /* no such handle */
#define QZ_ERR_HANDLE_BUSY (-3) /* an operation still runs on the handle */
#define QZ_ERR_NO_UNIT (-4)     /* no such unit (also: the end of the unit list) */
#define QZ_ERR_UNIT_BUSY (-5)   /* locked or reserved by another, or working */
#define QZ_ERR_ARGUMENT (-6)
#define QZ_ERR_BENCH (-7)        /* the simulated hardware cannot be reached */
#define QZ_ERR_NO_DISC_INFO (-8) /* QzTrackInfo before any disc information */
#define QZ_ERR_NOT_SUPPORTED (-9)
#define QZ_ERR_DRIVE (-10) /* drive error; QzLastError has its bytes */
#define QZ_ERR_NOT_READY (-11)
#define QZ_ERR_NOT_WRITABLE (-12) /* the disc cannot take this recording */
#define QZ_ERR_WRONG_MEDIA (-13)  /* the unit cannot read this kind of disc */
#define QZ_ERR_NO_FILE (-15)
#define QZ_ERR_BAD_IMAGE (-16)
#define QZ_ERR_VERIFY (-18)          /* sense bytes 9-11: the sector, big-endian */
#define QZ_ERR_UNREADABLE_DISC (-20) /* a failed or aborted write left it so */
#define QZ_ERR_FILE (-22)            /* invalid file name; while running: folder full */
#define QZ_ERR_UNDERRUN (-24)        /* forced buffer underrun */
#define QZ_ERR_SOURCE_UNREADABLE (-1008)
#define QZ_ERR_DVD_LAYOUT (-1012)

/* Error classes of QzErrorClass. */
#define QZ_CLASS_UNDERRUN (-25)
#define QZ_CLASS_READ (-26)
#define QZ_CLASS_WRITE (-27)
#define QZ_CLASS_NOT_SUPPORTED (-28)
#define QZ_CLASS_SERVO (-29)

/* SDK start (VeltoSDK_Init) and its access layers. */
#define QZ_SDK_STARTED 1028
#define QZ_ACCESS_HELPER 2
#define QZ_ACCESS_ASPI 3
#define QZ_ACCESS_SPTI 86

/* Tray moves. */
#define QZ_TRAY_ALLOW_REMOVAL 0
#define QZ_TRAY_OPEN 1
#define QZ_TRAY_CHECK 2 /* moves nothing; 1 when the unit answers */
#define QZ_TRAY_EJECT ((int32_t)0x80000001)
#define QZ_TRAY_CLOSE ((int32_t)0x80000002)

/* Speed codes; any other value is a speed factor (1 = 1x). */
#define QZ_SPEED_MAX ((int32_t)0x80000000)
#define QZ_SPEED_MAX_MODE 0x40000000
#define QZ_SPEED_MEDIUM 0x20000000
#define QZ_SPEED_MIN 0x10000000

/* Flags of a recording. Without 1 or 128 a pass records. */
#define QZ_FLAG_TEST 1       /* simulate: nothing is written */
#define QZ_FLAG_LEAVE_OPEN 4 /* the disc stays appendable */
#define QZ_FLAG_CLOSE 8      /* the disc is closed */
#define QZ_FLAG_SESSION_OPEN 64 /* an appended track's session stays open for more tracks */
#define QZ_FLAG_TRACK_AT_ONCE 16
#define QZ_FLAG_DISC_AT_ONCE 32
#define QZ_FLAG_VERIFY 128 /* compare the disc with the source; nothing is written */
#define QZ_FLAG_IMAGE_BUILT 0x100
#define QZ_FLAG_SKIP_READ_ERRORS 512
#define QZ_FLAG_UNDERRUN_PROTECTION 0x2000
#define QZ_FLAG_BLOCK_2336 0x10000 /* track image of 2336-byte blocks (mode 2) */
#define QZ_FLAG_BLOCK_2352 0x20000 /* track image of 2352-byte blocks */

/* Read flags of QzDiscInfo, kept for the next copy or image of the disc. */
#define QZ_READ_PREGAPS 2
#define QZ_READ_UPC 0x4000
#define QZ_READ_ISRC 0x8000

/* Sizes of caller buffers. */
#define QZ_UNIT_NAME_SIZE 64     /* QzUnitName, with its NUL */
#define QZ_SPEED_LIST_SIZE 97    /* speed lists, with the ending 0 */
#define QZ_ERROR_BYTES 17        /* each of the QzLastError buffers */
#define QZ_UNIT_PROPERTY_COUNT 8 /* QzUnitProperties */
#define QZ_SUPPORTED_SPEEDS 9    /* each speed list of QzSupportedUnit */
#define QZ_SUPPORTED_VENDOR_SIZE 16
#define QZ_SUPPORTED_MODEL_SIZE 32

#define QZ_DEVICE_OPTICAL 5
#define QZ_DEVICE_TAPE 87
#define QZ_BUS_ATAPI 25

/* Start, scan and handles. */
QZ_API int32_t QzEngineStart(int32_t mode);   /* 1 */
QZ_API int32_t QzScanBuses(void);             /* number of units */
QZ_API int32_t QzOpenHandle(void);            /* handle >= 0 */
QZ_API int32_t QzCloseHandle(int32_t handle); /* aborts its operation, frees its locks */

/* Units. The unit list is the one of the last scan. */
QZ_API int32_t QzUnitByIndex(int32_t index);                    /* unit id; -4 past the end */
QZ_API int32_t QzUnitType(int32_t unit, int32_t* capabilities); /* type code */
QZ_API int32_t QzUnitAddress(int32_t unit); /* letter | lun << 8 | target << 16 | host << 24 */
QZ_API int32_t QzUnitBus(int32_t unit);
QZ_API int32_t QzUnitModel(int32_t unit);
QZ_API int32_t QzUnitName(int32_t unit, char* name); /* vendor, product, 4-character firmware */
QZ_API int32_t QzUnitCdText(int32_t unit);           /* 'U' reads and writes, 'S' reads, 0 */
QZ_API int32_t QzWriteSpeedsCD(int32_t unit, int32_t* speeds); /* ascending, 0-ended; count */
QZ_API int32_t QzWriteSpeedsCDRW(int32_t unit, int32_t* speeds);
QZ_API int32_t QzWriteSpeedsDVDR(int32_t unit, int32_t* speeds);
QZ_API int32_t QzWriteSpeedsDVDRW(int32_t unit, int32_t* speeds); /* DVD-RW, DVD+R, DVD+RW */
QZ_API int32_t QzUnitLinkTech(int32_t unit);
QZ_API int32_t QzUnitHasBattery(int32_t unit); /* 1 battery, 0 none */
QZ_API int32_t QzUnitDeviceClass(int32_t unit);
/* properties[0]: bit 0 reload the disc between a test and a record pass,
 * bit 1 between a record and a verify pass; [1] buffer KB; [2] CD and [3] DVD
 * read speed; [4] capabilities; [5] model; [6], [7] 0. */
QZ_API int32_t QzUnitProperties(int32_t unit, int32_t* properties);
QZ_API int32_t QzMaxSpeedMode(int32_t unit); /* 1: write Max as QZ_SPEED_MAX_MODE */
QZ_API int32_t QzDiscSpeedLimit(int32_t handle, int32_t unit);  /* rewritable disc's top speed, 0 */
QZ_API int32_t QzRewritableSpeed(int32_t handle, int32_t unit); /* the same */
QZ_API int32_t QzBatteryStatus(int32_t handle, int32_t unit, int32_t* lowestStartSeconds,
                               int32_t* chargePercent, int32_t* unused1, int32_t* remainingSeconds,
                               int32_t* powerSource, int32_t* unused2, int32_t* charging,
                               int32_t* unused3); /* -9 without battery */
QZ_API int32_t QzSupportedUnit(int32_t index, int32_t* typeFlags, int32_t* unitClass, char* vendor,
                               char* model, int32_t* cdMaxRead, int32_t* cdrSpeeds,
                               int32_t* cdrwSpeeds, int32_t* dvdMaxRead, int32_t* dvdrSpeeds,
                               int32_t* dvdrwSpeeds, int32_t* nto, int32_t* reserved, int32_t* bus,
                               int32_t* readValue, int32_t* bugs,
                               int32_t* featureFlags); /* 1 while the index names an entry */

/* Locks (per handle and operation phase) and reservations (per process and job). */
QZ_API int32_t QzLockUnit(int32_t handle, int32_t unit, int32_t lock); /* -1 lock, 0 free */
QZ_API int32_t QzReserveUnit(int32_t unit, int32_t reserve);           /* -1 reserve, 0 free */

/* Trays and discs. */
QZ_API int32_t QzUnitReady(int32_t handle, int32_t unit);
QZ_API int32_t Qz_MoveTray(int32_t handle, int32_t unit, int32_t mode);
/* Remembers the disc's tracks on the handle for QzTrackInfo. The count
 * includes the empty track (kind 69) that ends a blank or appendable disc. */
QZ_API int32_t QzDiscInfo(int32_t handle, int32_t unit, int32_t readFlags, int32_t* format,
                          int32_t* discType, int32_t* tracks, int32_t* usedSectors,
                          int32_t* freeSectors, int32_t* serial, int32_t* capacity,
                          int32_t* mediaCode);
QZ_API int32_t QzImageDiscInfo(int32_t handle, const char* path, int32_t* format, int32_t* discType,
                               int32_t* tracks, int32_t* usedSectors, int32_t* freeSectors,
                               int32_t* serial, int32_t* capacity);
QZ_API int32_t QzTrackInfo(int32_t handle, int32_t track, int32_t* session, int32_t* mode,
                           int32_t* pregap, int32_t* start, int32_t* length);
/* direction 0 none, 1 data in, 2 data out. */
QZ_API int32_t QzSendCommand(int32_t handle, int32_t unit, int32_t cdbLength, const uint8_t* cdb,
                             int32_t dataLength, uint8_t* data, int32_t direction,
                             int32_t timeoutMs);

/* Operations: they start and return at once (>= 0 started); QzRunningStatus
 * and QzUnitStatus follow them. One operation at a time per handle. */
QZ_API int32_t QzSaveDiscImage(int32_t handle, int32_t reader, const char* path, int32_t readSpeed,
                               int32_t flags);
QZ_API int32_t QzWriteImage(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                            int32_t flags, int32_t cache, const char* path);
QZ_API int32_t QzWriteTrackImage(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                                 int32_t flags, int32_t cache, const char* path);
QZ_API int32_t QzCopyDisc(int32_t handle, int32_t reader, int32_t count, const int32_t* units,
                          int32_t speed, int32_t flags, int32_t cache);
/* Saves `length` sectors of the disc in the unit from sector `start` (inside
 * one track) to a file, as the track stores them (an ISO image of a mode 1
 * track); the file is removed when the operation fails or is aborted. */
QZ_API int32_t QzExtractDataTrack(int32_t handle, int32_t unit, int32_t start, int32_t length,
                                  int32_t readSpeed, const char* path, int32_t flags);
/* Makes the rewritable discs in the units blank; an erase takes its nominal
 * time at the disc's rewrite speed. A unit whose disc is not rewritable ends
 * with -12. */
#define QZ_ERASE_QUICK 1
#define QZ_ERASE_FULL 2
QZ_API int32_t QzErase(int32_t handle, int32_t count, const int32_t* units, int32_t mode);
/* Closes the open session of an appendable disc (-12 for any other). */
QZ_API int32_t QzCloseSession(int32_t handle, int32_t unit, int32_t speed, int32_t flags);
/* 80 running, 81 aborted, 1 ended (each unit's outcome in QzUnitStatus),
 * -1008 a source could not be read, -22 the image's folder is full. A
 * non-zero abort ends every unit of the operation with 81. done and total
 * count sectors. */
QZ_API int32_t QzRunningStatus(int32_t handle, int32_t abort, int32_t* done, int32_t* total);
/* 80 running, 1 done, 81 aborted, 0 stopped with its operation, negative failed. */
QZ_API int32_t QzUnitStatus(int32_t handle, int32_t unit, int32_t* done, int32_t* total);
/* The command and sense bytes of the unit's last failure: 1, or 0 when none. */
QZ_API int32_t QzLastError(int32_t handle, int32_t unit, uint8_t* command, uint8_t* sense);
QZ_API int32_t QzErrorClass(int32_t unit, const uint8_t* command, const uint8_t* sense);

/* Reading a track (index from 0) of the disc in a unit. QzReadBlocks reads
 * count sectors from the disc's sector address `sector` into the buffer, each
 * as the track stores it (2048 bytes mode 1, 2336 mode 2, 2352 audio), one
 * after the other; the buffer holds count x 2352 bytes. Result: sectors read. */
QZ_API int32_t QzReadOpen(int32_t handle, int32_t unit, int32_t track, int32_t speed);
QZ_API int32_t QzReadBlocks(int32_t handle, int32_t unit, int32_t track, int32_t sector,
                            int32_t count, uint8_t* buffer);
QZ_API int32_t QzReadClose(int32_t handle, int32_t unit, int32_t track, int32_t speed);

/* Data images: an ISO 9660 file system with Rock Ridge names, and Joliet
 * names where the write mode asks for them (QZ_MODE_JOLIET or QZ_MODE_UDF),
 * built from the folders and files added to it, then recorded
 * (QzWriteDataImage) or saved to an image file. Disc paths use "/" and begin
 * with it; a folder's path may end with "/". Attributes are the
 * file-attribute bits (1 read-only, 2 hidden, 4 system, 16 folder, 32
 * archive); a hidden item is left out of the Joliet names (the ones Windows
 * shows) and kept in the ISO 9660 and Rock Ridge names. Times are the 64-bit
 * seconds since 1970 split into their low and high 32 bits (0 and 0: the
 * mastering time, when the image was made). A file's contents are read when
 * the image is recorded or saved; a source that cannot be read then ends the
 * operation with -1008. The texts of the save calls are in/out buffers of
 * textSize bytes and the paths of QzNewDataImage in/out buffers of
 * QZ_PATH_SIZE bytes; the engine leaves them as they are. Image handles are
 * 1 or more and belong to the process; the calls on one image may come from
 * any thread. */
#define QZ_PATH_SIZE 4096
#define QZ_ATTRIBUTE_READ_ONLY 1
#define QZ_ATTRIBUTE_HIDDEN 2
#define QZ_ATTRIBUTE_SYSTEM 4
#define QZ_ATTRIBUTE_FOLDER 16
#define QZ_ATTRIBUTE_ARCHIVE 32
#define QZ_ERR_NAME_LENGTH (-1010)    /* QzCheckIsoName: the name is too long */
#define QZ_ERR_NAME_CHARACTER (-1011) /* QzCheckIsoName: a character is not allowed */

/* The write-mode word of a data image: its file systems and rules. */
#define QZ_MODE_ISO_LEVEL1 0x1          /* ISO 9660 level 1 names (8.3) */
#define QZ_MODE_LONG_NAMES 0x2          /* ISO level 2 and ISO 9660:1999 long names */
#define QZ_MODE_JOLIET 0x4              /* Joliet names */
#define QZ_MODE_UDF 0x8                 /* UDF: written as ISO 9660 with Joliet */
#define QZ_MODE_XA 0x100                /* CD-ROM XA: the track is a mode 2 track */
#define QZ_MODE_REPLACE_NEWER 0x200     /* a file added again replaces an older one */
#define QZ_MODE_ISO_LEVEL2 0x400        /* ISO 9660 level 2 names (31 characters) */
#define QZ_MODE_STOP_UNREADABLE 0x10000 /* a source that cannot be read ends it (always) */
#define QZ_MODE_NO_VIDEO_TS 0x20000     /* a VIDEO_TS folder gets no DVD-Video layout */
#define QZ_MODE_CD 0x40000              /* a saved whole-disc image is a CD */
#define QZ_MODE_DVD 0x400000            /* a saved whole-disc image is a DVD */
#define QZ_MODE_BLU_RAY 0x800000
/* Without QZ_MODE_NO_VIDEO_TS a VIDEO_TS folder at the root gets the
 * DVD-Video layout (its files first on the disc, in their order); one that
 * holds a folder, a name that is no ISO level 1 name or no VIDEO_TS.IFO, or
 * an AUDIO_TS folder that holds a folder, ends the operation with -1012. */

/* A new, empty image (its root folder only); the two paths name scratch
 * files the engine makes now and deletes at QzCloseImage (empty or NULL:
 * none). The cache threshold is not used. -22 when a scratch file cannot be
 * made. */
QZ_API int32_t QzNewDataImage(int32_t handle, int32_t writeMode, int32_t cacheThreshold,
                              char* treePath, char* catalogPath); /* image >= 1 */
/* Adds a folder, with any missing parent folders; adding one that exists
 * changes nothing (a folder made only as a parent takes the attributes and
 * time of its own add). -6 for a path that does not begin with "/", holds
 * "." or "..", a name of more than 255 bytes, or has a file in the way. */
QZ_API int32_t QzAddFolder(int32_t image, const char* discPath, int32_t attributes, int32_t timeLow,
                           int32_t timeHigh);
/* Adds a file (with any missing parent folders); its size is the source's
 * own now, whatever `size` says. A disc path that names a file already
 * keeps that first file, unless the image's write mode has
 * QZ_MODE_REPLACE_NEWER and the new source was written later than the first
 * (or, for a file of an imported session, than the time on the disc); the
 * call succeeds either way. -15 when the source does not exist, -6 when it
 * is no regular file or the disc path is bad (see QzAddFolder). */
QZ_API int32_t QzAddFile(int32_t image, const char* discPath, const char* sourcePath,
                         int32_t attributes, int32_t size, int32_t timeLow, int32_t timeHigh);
/* The same for a file of any size; files of 4 GB and more are written in
 * several extents (ISO 9660 level 3). */
QZ_API int32_t QzAddFile64(int32_t image, const char* discPath, const char* sourcePath,
                           int32_t attributes, int32_t sizeLow, int32_t sizeHigh, int32_t timeLow,
                           int32_t timeHigh, int32_t reserved);
/* Reads the file system of the session that begins with the disc's track
 * (from 0) into the image, beneath what was added so far. A recording of
 * the image then appends a session at the disc's next writable sector that
 * holds the files of both; a unit whose disc ends elsewhere refuses it (-12
 * in QzUnitStatus). -16 when the track holds no readable file system. */
QZ_API int32_t QzImportSession(int32_t handle, int32_t image, int32_t unit, int32_t writeMode,
                               int32_t track);
/* Records the image as a new data track at the disc's next writable sector
 * (a blank or appendable disc; QZ_FLAG_LEAVE_OPEN keeps it appendable), or
 * tests or verifies it, like QzWriteImage. Every pass makes the image anew
 * from the tree, byte for byte the same, so QZ_FLAG_IMAGE_BUILT needs
 * nothing more. The track holds the ISO 9660 sectors as they are. */
QZ_API int32_t QzWriteDataImage(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                                int32_t flags, int32_t cache, int32_t image, int32_t writeMode,
                                const char* label, const char* publisher, const char* preparer,
                                const char* applicationId);
/* Saves the image to a file, followed with QzRunningStatus (done and total
 * in sectors): a plain track image (".iso"), or a whole-disc image (".dcp",
 * the packed disc of platform/bench/ImageFile.h) holding the one data track
 * on the medium the write mode names (QZ_MODE_BLU_RAY, QZ_MODE_DVD, QZ_MODE_CD
 * or QZ_MODE_XA for a CD) or else the smallest that holds it. A file of an imported session is
 * copied in whole. An image that does not end well is deleted. */
QZ_API int32_t QzSaveDataImageTrack(int32_t handle, int32_t image, char* file, int32_t writeMode,
                                    char* label, char* publisher, char* preparer,
                                    char* applicationId, int32_t textSize);
QZ_API int32_t QzSaveDataImageDisc(int32_t handle, int32_t image, char* file, int32_t writeMode,
                                   char* label, char* publisher, char* preparer,
                                   char* applicationId, int32_t textSize);
/* Whether one name (no "/", UTF-8) can be recorded in an ISO 9660 file
 * system, lower case being recorded in upper case: level 1: at most 8
 * characters, a dot and 3 more, of letters, digits and "_"; 1024: level 2,
 * at most 31 characters with the dot, of the characters DOS takes (letters,
 * digits, "_", "!#$%&'()-@^`{}~" and the Latin-1 letters and signs of its
 * OEM code page; those beyond ASCII stand as "_" in the ISO 9660 names, the
 * Rock Ridge names keep them). One dot at most. 1 valid, -1010 too long,
 * -1011 a character the file system cannot hold (checked in that order). */
QZ_API int32_t QzCheckIsoName(const char* name, int32_t level, int32_t reserved1,
                              int32_t reserved2);
/* Forgets the image and deletes its scratch files; a recording or save
 * still working from it goes on to its end. */
QZ_API int32_t QzCloseImage(int32_t image);

/* Track recordings: an audio CD (QzNewAudioDisc), a mixed-mode CD (a data
 * track first) or a Video CD (QzNewVideoCD) made of tracks each read from
 * its own source, recorded, tested or verified by QzWriteTracks like
 * QzWriteImage (flags: QZ_FLAG_TRACK_AT_ONCE or QZ_FLAG_DISC_AT_ONCE, and
 * QZ_FLAG_CLOSE or QZ_FLAG_LEAVE_OPEN; block-size flags are not used) and
 * followed with QzRunningStatus. Audio is recorded as 2352-byte sectors of
 * 16-bit stereo at 44.1 kHz: each source decoded and resampled once for all
 * units, cut or padded with silence to the length QzAudioFileInfo gives.
 * Track 1 begins at sector 0; disc at once each further track begins at the
 * previous end plus its pregap, track at once at the previous end plus 2
 * plus 150 (the pregap is then 150). Pregaps read as silence. A source that
 * cannot be decoded ends the operation with -1008. Texts are UTF-8. */
#define QZ_TRACK_WAVE 1
#define QZ_TRACK_MP3 2
#define QZ_TRACK_WMA 4
#define QZ_TRACK_DATA 8   /* a data track image of 2048-byte blocks */
#define QZ_TRACK_MODE2 64 /* a track image of 2336-byte blocks (mode 2) */
#define QZ_TRACK_PRE_EMPHASIS 32
#define QZ_AUDIO_WAVE 4 /* formats of QzAudioFileInfo */
#define QZ_AUDIO_MP3 3
#define QZ_AUDIO_WMA 5
#define QZ_CODE_SIZE 32        /* QzDiscUPC, QzTrackISRC, with the NUL */
#define QZ_CD_TEXT_SIZE 5000   /* each list of QzCDTextGet, with the NUL */
#define QZ_EXTRACT_SILENCE 512 /* QzExtractTrack: unreadable sectors read as silence */

/* Begins a recording on the units; the UPC is empty or 13 digits (-6). */
QZ_API int32_t QzNewAudioDisc(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                              int32_t flags, const char* upc);
QZ_API int32_t QzNewVideoCD(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                            int32_t flags);
/* Adds a track (at most 99): a QZ_TRACK_ kind, a pregap of 0..4500 sectors
 * (track 1 always gets 150), an ISRC empty or 5 letters or digits and 7
 * digits (-6); -15 when the file does not exist. Result: the track count. */
QZ_API int32_t QzAddTrack(int32_t handle, const char* path, int32_t kind, int32_t pregap,
                          const char* isrc);
/* The disc's CD-Text: three CR LF lists (titles, performers, composers),
 * one line for the disc, then one per track; empty lists: none. Characters
 * ISO 8859-1 lacks become "?". Only units that write CD-Text record it.
 * -6 when the texts do not fit one block of CD-Text (nothing is kept). */
QZ_API int32_t QzSetCDText(int32_t handle, int32_t unit, const char* titles, const char* performers,
                           const char* composers);
QZ_API int32_t QzWriteTracks(int32_t handle, int32_t cache); /* >= 0 started */
/* What an audio file holds, by its content: format 4 Wave (valid only as PCM
 * at 44.1 kHz, 16 bits, stereo), 3 MP3, 5 WMA (not valid when protected),
 * else 0 (result -16); length in sectors of 1/75 second, rounded up. */
QZ_API int32_t QzAudioFileInfo(const char* path, int32_t* format, int32_t* valid, int32_t* channels,
                               int32_t* rate, int32_t* length);
/* Reads `length` sectors from `start` of the unit's disc into a Wave file
 * (44-byte header, then length x 2352 bytes), followed with
 * QzRunningStatus; -22 for a file that cannot be made. A sector that cannot
 * be read ends it (-1008; the unit's status -10 with sense data) unless
 * QZ_EXTRACT_SILENCE is given. */
QZ_API int32_t QzExtractTrack(int32_t handle, int32_t unit, int32_t start, int32_t length,
                              int32_t reserved1, int32_t reserved2, int32_t speed, const char* path,
                              int32_t flags);
/* A disc's codes: 1 with the code, 0 when it has none (an empty text). */
QZ_API int32_t QzDiscUPC(int32_t handle, int32_t unit, char* upc);
QZ_API int32_t QzTrackISRC(int32_t handle, int32_t unit, int32_t track, char* isrc);
/* Reads the disc's CD-Text (1, or 0 when it has none) for QzCDTextGet,
 * which gives it as three CR LF lists, the disc's line first (1, or 0 and
 * empty lists when none was read on the unit). */
QZ_API int32_t QzCDTextRead(int32_t handle, int32_t unit);
QZ_API int32_t QzCDTextGet(int32_t handle, int32_t unit, char* titles, char* performers,
                           char* composers);

#ifdef __cplusplus
}
#endif

#endif /* VELTO_QZ_ENGINE_H */
