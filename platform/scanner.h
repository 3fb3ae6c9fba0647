#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {

// Scanning through SANE, with the three operations the scanning window needs: is scanning possible,
// choose the source, acquire one image into a BMP file. The drivers never run inside this program:
// every call goes to the helper `tarvio-scan`, a process of its own that is ended (politely, then
// forcibly) when it does not answer, so a driver that hangs or crashes cannot freeze the window.
// The helper also dies with this program, so none is left behind when the program ends abruptly.
class Scanner
{
public:
    // Results of acquireToFilename().
    enum Result : int {
        Ok = 0,
        ScanFailed = -1,     // nothing acquired (cancelled, no device, device error, no paper)
        TempFileAccess = -2, // the destination cannot be written before scanning
        DeviceBusy = -3,     // another program holds the scanner
        SaveFailed = -4,     // scanned, but the BMP file could not be written
        UnknownError = -5,   // anything else
    };

    struct Device
    {
        QString name; // SANE device name, e.g. "test:0"
        QString vendor;
        QString model;
        QString type;
    };

    Scanner();
    ~Scanner();
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // True when the SANE library started.
    bool isAvailable() const;
    // The devices SANE sees now (empty when unavailable).
    QList<Device> devices() const;

    // Shows a dialog listing the devices; the chosen one becomes the source for the next
    // acquisitions (kept for the whole session, as scanner drivers remember theirs). Returns true
    // when a device was chosen.
    bool selectImageSource(QWidget *parent);
    // The chosen source; empty means "the first device SANE lists".
    static QString source();
    static void setSource(const QString &deviceName);

    // Acquires one image from the source and writes it as a BMP file. A progress dialog with a
    // Cancel button is shown while the scanner works (`parent` may be null: no dialog); the window
    // stays responsive meanwhile. A helper that does not stop within the grace time after "Annulla",
    // or says nothing for the silence limit, is ended and the scan reported as failed.
    int acquireToFilename(QWidget *parent, const QString &fileName);

    // What the last failed call reported (SANE's own status text), for diagnostics.
    QString lastError() const { return m_lastError; }

    // Test hook: behave as if the SANE library could not be started.
    static void setForceUnavailable(bool on);

    // The helper executable: $TARVIO_SCAN_HELPER when set, else `tarvio-scan` beside this program.
    static QString helperPath();
    // How long a helper may take to stop after a cancel, and how long it may stay silent while
    // scanning, before it is ended (milliseconds). Defaults: 3 s and 120 s.
    static void setLimits(int cancelGraceMs, int silenceMs);

private:
    bool m_session = false;
    bool m_available = false;
    QString m_lastError;
};

} // namespace platform
