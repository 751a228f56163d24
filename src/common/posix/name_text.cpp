/*
 * Supplies the constant POSIX answer about backslashes in names.
 */
#include "common/name_text_system.h"

namespace rivenor {

bool NamesHoldBackslashes() { return true; }

}  // namespace rivenor
