// The project's version stamp, built into every deliverable that carries one
// (velto_version_stamp in the top CMakeLists.txt gives the numbers).

#include "common/VersionResource.h"

QZ_VERSION_RESOURCE(VELTO_VERSION_MAJOR, VELTO_VERSION_MINOR, VELTO_VERSION_BUILD,
                    VELTO_VERSION_REVISION);
