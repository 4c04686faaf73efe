#include "IsoLibrary.h"

#include <mutex>

namespace velto::bench {

void EnsureIsoLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    iso_init();
    // Names on the engine's side are UTF-8, whatever the process's locale.
    iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
    // Failures reach the engine through its own results, never as printed text.
    iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"),
                            const_cast<char*>("libisofs"));
  });
}

}  // namespace velto::bench
