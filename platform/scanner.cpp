#include "platform/scanner.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <cstring>

namespace platform {

namespace {

// SANE is one library per process: the first Scanner starts it, the last one closes it.
int g_sessions = 0;
bool g_started = false;
bool g_forceUnavailable = false;

QString &chosenSource()
{
    static QString s;
    return s;
}

QString statusText(SANE_Status s)
{
    return QString::fromUtf8(sane_strstatus(s));
}

int resultFor(SANE_Status s)
{
    switch (s) {
    case SANE_STATUS_GOOD:
        return Scanner::Ok;
    case SANE_STATUS_DEVICE_BUSY:
        return Scanner::DeviceBusy;
    case SANE_STATUS_CANCELLED:
    case SANE_STATUS_JAMMED:
    case SANE_STATUS_NO_DOCS:
    case SANE_STATUS_COVER_OPEN:
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_EOF:
        return Scanner::ScanFailed;
    default:
        return Scanner::UnknownError;
    }
}

// Closes the device on every way out of an acquisition.
struct DeviceHandle
{
    SANE_Handle h = nullptr;
    ~DeviceHandle()
    {
        if (h) {
            sane_cancel(h);
            sane_close(h);
        }
    }
};

// The scan resolution in dots per inch, 0 when the device does not say.
double resolutionOf(SANE_Handle h)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d)
            break;
        if (!d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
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
        const auto *row = reinterpret_cast<const uchar *>(bytes.constData()) + qsizetype(line) * p.bytes_per_line;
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

} // namespace

Scanner::Scanner()
{
    if (g_forceUnavailable)
        return;
    if (g_sessions == 0) {
        SANE_Int version = 0;
        g_started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ++g_sessions;
    m_session = true;
    m_available = g_started;
    if (!m_available)
        m_lastError = QStringLiteral("sane_init failed");
}

Scanner::~Scanner()
{
    if (!m_session)
        return;
    if (--g_sessions == 0 && g_started) {
        sane_exit();
        g_started = false;
    }
}

void Scanner::setForceUnavailable(bool on)
{
    g_forceUnavailable = on;
}

bool Scanner::isAvailable() const
{
    return m_available;
}

QList<Scanner::Device> Scanner::devices() const
{
    QList<Device> out;
    if (!m_available)
        return out;
    const SANE_Device **list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device *d = list[i];
        out.append({QString::fromUtf8(d->name), QString::fromUtf8(d->vendor), QString::fromUtf8(d->model),
                    QString::fromUtf8(d->type)});
    }
    return out;
}

QString Scanner::source()
{
    return chosenSource();
}

void Scanner::setSource(const QString &deviceName)
{
    chosenSource() = deviceName;
}

bool Scanner::selectImageSource(QWidget *parent)
{
    const QList<Device> list = devices();
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("SelezionaSorgente"));
    dlg.setWindowTitle(QStringLiteral("Seleziona sorgente"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(list.isEmpty() ? QStringLiteral("Nessuno scanner trovato.")
                                            : QStringLiteral("Sorgenti disponibili:"),
                             &dlg);
    layout->addWidget(label);
    auto *view = new QListWidget(&dlg);
    view->setObjectName(QStringLiteral("listaDispositivi"));
    for (const Device &d : list) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name), view);
        item->setData(Qt::UserRole, d.name);
        if (d.name == chosenSource())
            view->setCurrentItem(item);
    }
    if (!view->currentItem() && view->count() > 0)
        view->setCurrentRow(0);
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Seleziona"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!list.isEmpty());
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(view, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    if (dlg.exec() != QDialog::Accepted || !view->currentItem())
        return false;
    chosenSource() = view->currentItem()->data(Qt::UserRole).toString();
    return true;
}

int Scanner::acquireToFilename(QWidget *parent, const QString &fileName)
{
    m_lastError.clear();
    if (!m_available) {
        m_lastError = QStringLiteral("SANE non disponibile");
        return UnknownError;
    }
    // The destination must be writable before the scanner is moved at all.
    {
        QFile probe(fileName);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::ReadWrite)) {
            m_lastError = probe.errorString();
            return TempFileAccess;
        }
        probe.close();
        if (!existed)
            probe.remove();
    }

    QString device = chosenSource();
    if (device.isEmpty()) {
        const QList<Device> list = devices();
        if (list.isEmpty()) {
            m_lastError = QStringLiteral("nessun dispositivo");
            return ScanFailed;
        }
        device = list.first().name;
    }

    DeviceHandle dev;
    SANE_Status st = sane_open(device.toUtf8().constData(), &dev.h);
    if (st != SANE_STATUS_GOOD) {
        dev.h = nullptr;
        m_lastError = statusText(st);
        return st == SANE_STATUS_INVAL ? int(ScanFailed) : resultFor(st);
    }
    const double dpi = resolutionOf(dev.h);

    QProgressDialog *progress = nullptr;
    if (parent) {
        progress = new QProgressDialog(QStringLiteral("Acquisizione in corso..."), QStringLiteral("Annulla"), 0, 0,
                                       parent);
        progress->setObjectName(QStringLiteral("AcquisizioneInCorso"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(300);
    }
    struct Cleanup
    {
        QProgressDialog *p;
        ~Cleanup() { delete p; }
    } cleanup{progress};

    QList<Frame> frames;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        st = sane_start(dev.h);
        if (st != SANE_STATUS_GOOD) {
            m_lastError = statusText(st);
            return resultFor(st);
        }
        Frame f;
        st = sane_get_parameters(dev.h, &f.p);
        if (st != SANE_STATUS_GOOD) {
            m_lastError = statusText(st);
            return resultFor(st);
        }
        if (f.p.lines > 0 && f.p.bytes_per_line > 0) {
            f.bytes.reserve(qsizetype(f.p.lines) * f.p.bytes_per_line);
            if (progress)
                progress->setMaximum(f.p.lines);
        }
        for (;;) {
            SANE_Int len = 0;
            st = sane_read(dev.h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &len);
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD) {
                m_lastError = statusText(st);
                return resultFor(st);
            }
            f.bytes.append(buffer.constData(), len);
            if (progress) {
                if (progress->maximum() > 0)
                    progress->setValue(qMin(progress->maximum() - 1, f.lines()));
                QApplication::processEvents();
                if (progress->wasCanceled()) {
                    m_lastError = statusText(SANE_STATUS_CANCELLED);
                    return ScanFailed;
                }
            }
        }
        const bool last = f.p.last_frame;
        frames.append(std::move(f));
        if (last || frames.size() >= 3)
            break;
    }

    QImage img = buildImage(frames);
    if (img.isNull()) {
        m_lastError = QStringLiteral("immagine vuota o in un formato sconosciuto");
        return ScanFailed;
    }
    if (dpi > 0) {
        const int dpm = int(std::lround(dpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
    }
    if (!img.save(fileName, "BMP")) {
        QFile::remove(fileName);
        m_lastError = QStringLiteral("scrittura del file non riuscita");
        return SaveFailed;
    }
    return Ok;
}

} // namespace platform
