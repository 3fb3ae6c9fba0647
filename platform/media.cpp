/*
 * Lists the mount points of writable removable media, unless a test has set a list, which then
 * replaces the scan.
 */
#include "platform/media.h"

#include <QStorageInfo>

#include <optional>

namespace platform::media {

namespace {
std::optional<QStringList> &rootsOverride()
{
    // An optional tells "no override" apart from an override holding an empty list, which fakes a
    // machine with no media.
    static std::optional<QStringList> roots;
    return roots;
}
} // namespace

QStringList removableRoots()
{
    if (rootsOverride())
        return *rootsOverride();
    QStringList roots;
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly())
            continue;
        QString root = v.rootPath();
        if (!root.startsWith(QLatin1String("/media/")) && !root.startsWith(QLatin1String("/run/media/")) &&
            !root.startsWith(QLatin1String("/mnt/")))
            continue;
        // Each root ends with a slash, so "/media/usb" becomes "/media/usb/", and the list is then
        // sorted for a stable order.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        roots << root;
    }
    roots.sort();
    return roots;
}

void setRootsForTests(const QStringList &roots)
{
    rootsOverride() = roots;
}

void clearRootsForTests()
{
    rootsOverride().reset();
}

} // namespace platform::media
