#pragma once

#include "common/Prompt.h"
#include "store/SqlUtil.h"

// The one place where a failed store step reaches the user from a command: the store's message in an
// error box, and false for the caller, which then stops without any success message.
namespace StoreGuard {

void show(Prompt& prompt, const SqlUtil::SqlError& error);

template<typename Work>
bool run(Prompt& prompt, Work&& work)
{
    try {
        work();
        return true;
    } catch (const SqlUtil::SqlError& e) {
        show(prompt, e);
        return false;
    }
}

} // namespace StoreGuard
