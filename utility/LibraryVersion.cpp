// The library's own version stamp; the numbers come from the build.

#include "VersionResource.h"

QZ_VERSION_RESOURCE(QZSUB_VERSION_MAJOR, QZSUB_VERSION_MINOR, QZSUB_VERSION_BUILD,
                    QZSUB_VERSION_REVISION);
