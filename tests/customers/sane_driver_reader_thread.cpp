// A scanner driver for the scanning tests, loaded by SANE like any other: dll.conf names it
// ("readerthread") and LD_LIBRARY_PATH leads to its folder.
//
// It ends each pass the way SANE's own drivers do: its reader thread switches itself to
// asynchronous cancellation, and when the frame has been read the driver cancels the thread and
// waits for it. The reader is caught while holding a lock that its own end needs, as a real reader
// can be caught inside free() holding the C library's allocator lock, which its thread exit takes
// again. Cancelled right there, the thread never ends (or takes the whole process down).
//
// A three-pass colour scanner: one frame each for red, green and blue, every pixel of a frame the
// same value (kRed, kGreen, kBlue).
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <sched.h>

#define DRIVER_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kWidth = 8;
constexpr int kLines = 4;
constexpr SANE_Byte kRed = 200;
constexpr SANE_Byte kGreen = 100;
constexpr SANE_Byte kBlue = 50;

// Stands for the allocator's lock: taken by the reader, and again on its way out.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> g_holding{false};
std::atomic<bool> g_cancelSent{false};
pthread_t g_reader;
bool g_readerRunning = false;
int g_pass = 0;
int g_sent = 0;
int g_handle = 0;

SANE_Option_Descriptor g_optionCount{SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS,
                                     SANE_TYPE_INT,         SANE_UNIT_NONE,         sizeof(SANE_Word),
                                     SANE_CAP_SOFT_DETECT,  SANE_CONSTRAINT_NONE,   {nullptr}};
SANE_Device g_device{"0", "Tarvio", "Lettore a thread", "flatbed scanner"};
const SANE_Device *g_devices[] = {&g_device, nullptr};

void takeLockOnExit(void *)
{
    pthread_mutex_lock(&g_lock);
    pthread_mutex_unlock(&g_lock);
}

long msSince(const timespec &start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

void *reader(void *)
{
    int old = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &old);
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &old);
    pthread_cleanup_push(takeLockOnExit, nullptr);
    pthread_mutex_lock(&g_lock);
    g_holding = true;
    // Busy inside the lock, with no cancellation point, until the driver has sent its cancel and a
    // little longer, so that an asynchronous cancel surely lands here (five seconds at most, should
    // the cancel never come).
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!g_cancelSent.load() && msSince(start) < 5000) {
    }
    timespec sent{};
    clock_gettime(CLOCK_MONOTONIC, &sent);
    while (msSince(sent) < 200) {
    }
    pthread_mutex_unlock(&g_lock);
    pthread_testcancel();
    pthread_cleanup_pop(0);
    return nullptr;
}

// The end of a pass in SANE's drivers: cancel the reader, wait for it.
void stopReader()
{
    if (!g_readerRunning)
        return;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!g_holding.load() && msSince(start) < 5000)
        sched_yield();
    pthread_cancel(g_reader);
    g_cancelSent = true;
    pthread_join(g_reader, nullptr);
    g_readerRunning = false;
}

SANE_Byte passValue()
{
    return g_pass == 0 ? kRed : g_pass == 1 ? kGreen : kBlue;
}

} // namespace

DRIVER_API SANE_Status sane_readerthread_init(SANE_Int *version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

DRIVER_API void sane_readerthread_exit()
{
}

DRIVER_API SANE_Status sane_readerthread_get_devices(const SANE_Device ***list, SANE_Bool)
{
    *list = g_devices;
    return SANE_STATUS_GOOD;
}

DRIVER_API SANE_Status sane_readerthread_open(SANE_String_Const name, SANE_Handle *h)
{
    if (name && *name && std::strcmp(name, g_device.name) != 0)
        return SANE_STATUS_INVAL;
    g_pass = 0;
    *h = &g_handle;
    return SANE_STATUS_GOOD;
}

DRIVER_API void sane_readerthread_close(SANE_Handle)
{
    stopReader();
}

DRIVER_API const SANE_Option_Descriptor *sane_readerthread_get_option_descriptor(SANE_Handle, SANE_Int n)
{
    return n == 0 ? &g_optionCount : nullptr;
}

DRIVER_API SANE_Status sane_readerthread_control_option(SANE_Handle, SANE_Int n, SANE_Action action,
                                                        void *value, SANE_Int *info)
{
    if (info)
        *info = 0;
    if (n != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Int *>(value) = 1;
    return SANE_STATUS_GOOD;
}

DRIVER_API SANE_Status sane_readerthread_get_parameters(SANE_Handle, SANE_Parameters *p)
{
    p->format = g_pass == 0 ? SANE_FRAME_RED : g_pass == 1 ? SANE_FRAME_GREEN : SANE_FRAME_BLUE;
    p->last_frame = g_pass == 2 ? SANE_TRUE : SANE_FALSE;
    p->bytes_per_line = kWidth;
    p->pixels_per_line = kWidth;
    p->lines = kLines;
    p->depth = 8;
    return SANE_STATUS_GOOD;
}

DRIVER_API SANE_Status sane_readerthread_start(SANE_Handle)
{
    if (g_readerRunning || g_pass > 2)
        return SANE_STATUS_INVAL;
    g_sent = 0;
    g_holding = false;
    g_cancelSent = false;
    if (pthread_create(&g_reader, nullptr, reader, nullptr) != 0)
        return SANE_STATUS_NO_MEM;
    g_readerRunning = true;
    return SANE_STATUS_GOOD;
}

DRIVER_API SANE_Status sane_readerthread_read(SANE_Handle, SANE_Byte *data, SANE_Int max, SANE_Int *length)
{
    *length = 0;
    const int total = kWidth * kLines;
    if (g_sent < total) {
        const int n = max < total - g_sent ? max : total - g_sent;
        std::memset(data, passValue(), size_t(n));
        g_sent += n;
        *length = n;
        return SANE_STATUS_GOOD;
    }
    if (g_readerRunning) {
        stopReader();
        ++g_pass;
    }
    return SANE_STATUS_EOF;
}

DRIVER_API void sane_readerthread_cancel(SANE_Handle)
{
    stopReader();
    g_pass = 0;
}

DRIVER_API SANE_Status sane_readerthread_set_io_mode(SANE_Handle, SANE_Bool)
{
    return SANE_STATUS_UNSUPPORTED;
}

DRIVER_API SANE_Status sane_readerthread_get_select_fd(SANE_Handle, SANE_Int *)
{
    return SANE_STATUS_UNSUPPORTED;
}
