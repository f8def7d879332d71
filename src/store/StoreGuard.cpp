#include "store/StoreGuard.h"

namespace StoreGuard {

void show(Prompt& prompt, const SqlUtil::SqlError& error)
{
    prompt.error(error.message);
}

} // namespace StoreGuard
