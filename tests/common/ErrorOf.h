#pragma once

// The run-time error number a call raises, 0 when it raises none.

#include "platform/vb/Errors.h"

#include <utility>

template <class F>
int errorOf(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}
