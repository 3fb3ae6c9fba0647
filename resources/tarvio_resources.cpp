/*
 * Registers the compiled-in resources once per process: the function-local static runs the
 * registration on the first call only.
 */
#include "resources/tarvio_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this file-level helper.
static void initOnce()
{
    Q_INIT_RESOURCE(resources);
}

namespace tarvio {
void initResources()
{
    static const bool done = [] {
        initOnce();
        return true;
    }();
    (void)done;
}
} // namespace tarvio
