/* The engine's SDK library (libqzsdkpls.so): starting and ending the engine
 * and raw drive commands addressed by drive letter. C linkage; results are
 * signed 32-bit, negative = failure. */
#ifndef VELTO_QZ_SDK_H
#define VELTO_QZ_SDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QZ_SDK_API __attribute__((visibility("default")))

/* A unit by drive letter; index -1 means "the unit with this letter". */
typedef struct VeltoSdkUnit {
  int32_t letter;
  int32_t index;
} VeltoSdkUnit;

/* mode in: 2 helper service, 3 ASPI, 86 SPTI; out: the layer in use. 1028 = started. */
QZ_SDK_API int32_t VeltoSDK_Init(int32_t* mode);
QZ_SDK_API int32_t VeltoSDK_End(void);
QZ_SDK_API int32_t VeltoSDK_GetHandle(void); /* >= 0 */
/* direction 0 none, 1 data in, 2 data out; 1 = done. The three outputs
 * receive the SCSI status (0 good, 2 check condition), the sense key and the
 * number of data bytes moved. */
QZ_SDK_API int32_t VeltoSDK_Command(int32_t handle, const VeltoSdkUnit* unit, int32_t cdbLength,
                                    const uint8_t* cdb, int32_t dataLength, uint8_t* data,
                                    int32_t direction, int32_t timeoutMs, int32_t* scsiStatus,
                                    int32_t* senseKey, int32_t* transferred);
QZ_SDK_API int32_t VeltoSDK_ReleaseHandle(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif /* VELTO_QZ_SDK_H */
