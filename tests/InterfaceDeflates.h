// Counts the steps of packing (zlib's deflate) that the interface thread takes. A table is packed
// and written on a worker; a count shows packing on the interface thread where a processor time
// cannot, since a busy machine moves times, never counts. Include it in one source of a test:
// it defines zlib's deflate there, counts the step and hands it to zlib.
#pragma once

#include "QAxWidget.h"
#include "YDKTableSave.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <dlfcn.h>
#include <zlib.h>

namespace interfacedeflates {
inline std::atomic<int> steps {0};
} // namespace interfacedeflates

// The steps of packing that taking the control's document takes (the document compresses its
// own content): all the interface thread may take when it hands a save to the worker.
inline int deflateStepsOfTaking(QAxWidget *control)
{
    const int before = interfacedeflates::steps;
    YDKTableSave::TakenDocument taken;
    if (!YDKTableSave::takeDocument(control, taken))
        return -1;
    return interfacedeflates::steps - before;
}

extern "C" int deflate(z_streamp stream, int flush)
{
    using Deflate = int (*)(z_streamp, int);
    static const Deflate step = reinterpret_cast<Deflate>(dlsym(RTLD_NEXT, "deflate"));
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        ++interfacedeflates::steps;
    return step(stream, flush);
}
