// tarvio-scan: the one process that talks to the scanner drivers.
//
// Scanner drivers are third-party code that runs threads of its own; after an error status some of
// them cancel a reader thread while it holds a lock of the C library, and the next call into the
// driver never returns. Keeping every driver call in this short-lived process means the program can
// always end it (politely, then forcibly) without its own threads, memory or locks being involved.
//
//   tarvio-scan check                 exit 0 when the scanner support starts, 3 otherwise
//   tarvio-scan devices               one "device" line per device SANE sees
//   tarvio-scan acquire DEVICE FILE   scans one image into FILE (BMP); DEVICE "" = the first one
// Any command exits 4 at once, saying nothing, when the program that started it is gone already.
//
// Lines on standard output, fields separated by tabs:
//   device NAME VENDOR MODEL TYPE
//   lines N          the height of the frame being read, when the device knows it
//   progress N       lines read so far
//   result CODE TEXT the outcome of "acquire" (the codes of platform::Scanner), always the last line
//
// SIGTERM asks an acquisition to stop at the next chance; the result is then "cancelled".
// The helper dies with the program that started it ($TARVIO_SCAN_PARENT names that program's pid):
// one stuck in a driver must not stay behind once nobody waits for its answer.
//
// Driver threads are never cancelled asynchronously here. SANE's common thread code switches its
// reader threads to asynchronous cancellation and cancels them at the end of every pass; a reader
// caught inside malloc() or free() then dies holding the allocator's lock, and its own exit blocks
// on that lock for ever, with the driver waiting for it in sane_read(). Deferred cancellation
// stops the thread at its next blocking call (the write to its pipe, a sleep) instead, where the
// C library unwinds it cleanly.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

// Replaces the C library's function for the drivers loaded into this process (the symbol is
// exported from the executable, so it comes first when their references are bound): asynchronous
// cancellation becomes deferred; everything else goes to the C library unchanged.
extern "C" int pthread_setcanceltype(int type, int *oldtype)
{
    using Fn = int (*)(int, int *);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!real)
        return ENOSYS;
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS)
        type = PTHREAD_CANCEL_DEFERRED;
    return real(type, oldtype);
}

namespace {

// Same numbers as platform::Scanner::Result; this program links nothing of Tarvio's.
enum Result : int {
    Ok = 0,
    ScanFailed = -1,
    DeviceBusy = -3,
    SaveFailed = -4,
    UnknownError = -5,
};

volatile std::sig_atomic_t g_stop = 0;

void onTerm(int)
{
    g_stop = 1;
}

QByteArray field(const char *text)
{
    QByteArray b(text ? text : "");
    b.replace('\t', ' ');
    b.replace('\n', ' ');
    b.replace('\r', ' ');
    return b;
}

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int resultFor(SANE_Status s)
{
    switch (s) {
    case SANE_STATUS_GOOD:
        return Ok;
    case SANE_STATUS_DEVICE_BUSY:
        return DeviceBusy;
    case SANE_STATUS_CANCELLED:
    case SANE_STATUS_JAMMED:
    case SANE_STATUS_NO_DOCS:
    case SANE_STATUS_COVER_OPEN:
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_EOF:
        return ScanFailed;
    default:
        return UnknownError;
    }
}

int finish(int code, const QByteArray &text)
{
    say("result\t" + QByteArray::number(code) + '\t' + field(text.constData()));
    return 0;
}

int finish(SANE_Status s)
{
    return finish(resultFor(s), sane_strstatus(s));
}

// The scan resolution in dots per inch, 0 when the device does not say.
double resolutionOf(SANE_Handle h)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d)
            break;
        if (!d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0 ||
            !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        if (d->type == SANE_TYPE_INT) {
            SANE_Int v = 0;
            if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &v, nullptr) == SANE_STATUS_GOOD)
                return v;
        } else if (d->type == SANE_TYPE_FIXED) {
            SANE_Fixed v = 0;
            if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &v, nullptr) == SANE_STATUS_GOOD)
                return SANE_UNFIX(v);
        }
        break;
    }
    return 0;
}

struct Frame
{
    SANE_Parameters p{};
    QByteArray bytes;
    int lines() const
    {
        if (p.bytes_per_line <= 0)
            return 0;
        return int(bytes.size() / p.bytes_per_line);
    }
    // One sample scaled to 0..255; `index` counts samples along the line.
    int sample(int line, int index, bool gray) const
    {
        const auto *row =
            reinterpret_cast<const uchar *>(bytes.constData()) + qsizetype(line) * p.bytes_per_line;
        switch (p.depth) {
        case 1: {
            const bool bit = (row[index / 8] >> (7 - index % 8)) & 1;
            // In a gray frame a set bit is black; in a colour frame it is full intensity.
            return gray ? (bit ? 0 : 255) : (bit ? 255 : 0);
        }
        case 16: {
            quint16 v;
            std::memcpy(&v, row + 2 * index, 2);
            return v >> 8;
        }
        default:
            return row[index];
        }
    }
};

QImage buildImage(const QList<Frame> &frames)
{
    if (frames.isEmpty())
        return {};
    const Frame &first = frames.first();
    const int width = first.p.pixels_per_line;
    int height = first.lines();
    for (const Frame &f : frames)
        height = qMin(height, f.lines());
    if (width <= 0 || height <= 0)
        return {};

    if (frames.size() == 1 && first.p.format == SANE_FRAME_GRAY) {
        QImage img(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            uchar *out = img.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(first.sample(y, x, true));
        }
        return img;
    }

    QImage img(width, height, QImage::Format_RGB888);
    if (frames.size() == 1 && first.p.format == SANE_FRAME_RGB) {
        for (int y = 0; y < height; ++y) {
            uchar *out = img.scanLine(y);
            for (int x = 0; x < 3 * width; ++x)
                out[x] = uchar(first.sample(y, x, false));
        }
        return img;
    }
    // Three-pass scanners send one frame per colour.
    img.fill(Qt::black);
    for (const Frame &f : frames) {
        int channel = -1;
        if (f.p.format == SANE_FRAME_RED)
            channel = 0;
        else if (f.p.format == SANE_FRAME_GREEN)
            channel = 1;
        else if (f.p.format == SANE_FRAME_BLUE)
            channel = 2;
        if (channel < 0 || f.p.pixels_per_line < width)
            return {};
        for (int y = 0; y < height; ++y) {
            uchar *out = img.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[3 * x + channel] = uchar(f.sample(y, x, false));
        }
    }
    return img;
}

int listDevices()
{
    const SANE_Device **list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return 0;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device *d = list[i];
        say("device\t" + field(d->name) + '\t' + field(d->vendor) + '\t' + field(d->model) + '\t' +
            field(d->type));
    }
    return 0;
}

int acquire(QByteArray device, const QString &fileName)
{
    if (device.isEmpty()) {
        const SANE_Device **list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list || !list[0])
            return finish(ScanFailed, "nessun dispositivo");
        device = list[0]->name;
    }

    SANE_Handle h = nullptr;
    SANE_Status st = sane_open(device.constData(), &h);
    if (st != SANE_STATUS_GOOD)
        return st == SANE_STATUS_INVAL ? finish(ScanFailed, sane_strstatus(st)) : finish(st);
    const double dpi = resolutionOf(h);

    // The outcome is reported before the device is released: releasing it is the call that can hang
    // in a driver, and by then the program already knows what happened.
    auto report = [h](int code, const QByteArray &text) {
        finish(code, text);
        sane_cancel(h);
        sane_close(h);
        return 0;
    };

    QList<Frame> frames;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        if (g_stop)
            return report(ScanFailed, sane_strstatus(SANE_STATUS_CANCELLED));
        st = sane_start(h);
        if (st != SANE_STATUS_GOOD)
            return report(resultFor(st), sane_strstatus(st));
        Frame f;
        st = sane_get_parameters(h, &f.p);
        if (st != SANE_STATUS_GOOD)
            return report(resultFor(st), sane_strstatus(st));
        if (f.p.lines > 0 && f.p.bytes_per_line > 0) {
            f.bytes.reserve(qsizetype(f.p.lines) * f.p.bytes_per_line);
            say("lines\t" + QByteArray::number(f.p.lines));
        }
        int shown = -1;
        for (;;) {
            if (g_stop)
                return report(ScanFailed, sane_strstatus(SANE_STATUS_CANCELLED));
            SANE_Int len = 0;
            st = sane_read(h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &len);
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD)
                return report(resultFor(st), sane_strstatus(st));
            f.bytes.append(buffer.constData(), len);
            if (f.lines() != shown) {
                shown = f.lines();
                say("progress\t" + QByteArray::number(shown));
            }
        }
        const bool last = f.p.last_frame;
        frames.append(std::move(f));
        if (last || frames.size() >= 3)
            break;
    }

    QImage img = buildImage(frames);
    if (img.isNull())
        return report(ScanFailed, "immagine vuota o in un formato sconosciuto");
    if (dpi > 0) {
        const int dpm = int(std::lround(dpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
    }
    // Written beside the destination and renamed, so an interrupted save never leaves half a picture.
    const QString part = fileName + QStringLiteral(".part");
    QFile::remove(part);
    if (g_stop)
        return report(ScanFailed, sane_strstatus(SANE_STATUS_CANCELLED));
    if (!img.save(part, "BMP") || g_stop || (QFile::exists(fileName) && !QFile::remove(fileName)) ||
        !QFile::rename(part, fileName)) {
        QFile::remove(part);
        return report(SaveFailed, "scrittura del file non riuscita");
    }
    return report(Ok, "");
}

} // namespace

// Asks the kernel to kill this process when its parent ends; false when the parent has already
// gone (between starting this process and this call), and the helper must stop at once.
bool dieWithParent()
{
    bool ok = false;
    const qint64 expected = qEnvironmentVariable("TARVIO_SCAN_PARENT").toLongLong(&ok);
    const pid_t before = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return true;
    // A parent that ended before the request was made sends no signal: its child has been
    // adopted by another process already.
    const pid_t now = getppid();
    return now == before && (!ok || now == pid_t(expected));
}

int main(int argc, char **argv)
{
    if (!dieWithParent())
        return 4;
    struct sigaction sa
    {
    };
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // The program may close its end of the pipe after the result; never die of that mid-cleanup.
    std::signal(SIGPIPE, SIG_IGN);

    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command != "check" && command != "devices" && !(command == "acquire" && argc == 4)) {
        std::fprintf(stderr, "uso: tarvio-scan check | devices | acquire DISPOSITIVO FILE\n");
        return 2;
    }
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        return 3;
    int rc = 0;
    if (command == "devices")
        rc = listDevices();
    else if (command == "acquire")
        rc = acquire(QByteArray(argv[2]), QString::fromLocal8Bit(argv[3]));
    sane_exit();
    return rc;
}
