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

/* Data images: an ISO 9660 file system with Joliet names, built from the
 * folders and files added to it, then recorded (QzWriteDataImage) or saved
 * to an image file. Disc paths use "/" and begin with it. Attributes are
 * the file-attribute bits (1 read-only, 2 hidden, 4 system, 16 folder, 32
 * archive); times are the 64-bit seconds since 1970 split into their low
 * and high 32 bits (0 and 0: the mastering time). The texts of the save
 * calls are in/out buffers of textSize bytes; the paths of QzNewDataImage
 * are in/out buffers of QZ_PATH_SIZE bytes. */
#define QZ_PATH_SIZE 4096
#define QZ_ERR_NAME_LENGTH (-1010)    /* QzCheckIsoName: the name is too long */
#define QZ_ERR_NAME_CHARACTER (-1011) /* QzCheckIsoName: a character is not allowed */
QZ_API int32_t QzNewDataImage(int32_t handle, int32_t writeMode, int32_t cacheThreshold,
                              char* treePath, char* catalogPath); /* image >= 0 */
QZ_API int32_t QzAddFolder(int32_t image, const char* discPath, int32_t attributes,
                           int32_t timeLow, int32_t timeHigh);
QZ_API int32_t QzAddFile(int32_t image, const char* discPath, const char* sourcePath,
                         int32_t attributes, int32_t size, int32_t timeLow, int32_t timeHigh);
QZ_API int32_t QzAddFile64(int32_t image, const char* discPath, const char* sourcePath,
                           int32_t attributes, int32_t sizeLow, int32_t sizeHigh, int32_t timeLow,
                           int32_t timeHigh, int32_t reserved);
QZ_API int32_t QzImportSession(int32_t handle, int32_t image, int32_t unit, int32_t writeMode,
                               int32_t track);
QZ_API int32_t QzWriteDataImage(int32_t handle, int32_t count, const int32_t* units,
                                int32_t speed, int32_t flags, int32_t cache, int32_t image,
                                int32_t writeMode, const char* label, const char* publisher,
                                const char* preparer, const char* applicationId);
QZ_API int32_t QzSaveDataImageTrack(int32_t handle, int32_t image, char* file, int32_t writeMode,
                                    char* label, char* publisher, char* preparer,
                                    char* applicationId, int32_t textSize);
QZ_API int32_t QzSaveDataImageDisc(int32_t handle, int32_t image, char* file, int32_t writeMode,
                                   char* label, char* publisher, char* preparer,
                                   char* applicationId, int32_t textSize);
/* level 1: ISO level 1 names (8.3); 1024: ISO level 2 names (31 characters). */
QZ_API int32_t QzCheckIsoName(const char* name, int32_t level, int32_t reserved1,
                              int32_t reserved2);
QZ_API int32_t QzCloseImage(int32_t image);

#ifdef __cplusplus
}
#endif

#endif /* VELTO_QZ_ENGINE_H */
