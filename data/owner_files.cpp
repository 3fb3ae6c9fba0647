#include "data/owner_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data::ownerfiles {

namespace {
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t kFolderMode = S_IRWXU;
} // namespace

bool createFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Created with the mode asked for, never wider: O_EXCL leaves an existing file alone, and the
    // chmod afterwards puts back what an unusual umask may have taken from the owner.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return errno == EEXIST;
    const bool ok = ::fchmod(fd, kFileMode) == 0;
    ::close(fd);
    return ok;
}

bool restrictToOwner(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return ::chmod(QFile::encodeName(path).constData(), info.isDir() ? kFolderMode : kFileMode) == 0;
}

bool makePath(const QString &path)
{
    // The missing folders, from the innermost up to the first one that exists.
    QStringList missing;
    for (QString p = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(p);) {
        missing.prepend(p);
        const QString up = QFileInfo(p).path();
        if (up == p)
            break;
        p = up;
    }
    for (const QString &p : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(p);
        if (::mkdir(name.constData(), kFolderMode) != 0 && errno != EEXIST)
            return false;
        if (::chmod(name.constData(), kFolderMode) != 0)
            return false;
    }
    return QFileInfo(path).isDir();
}

} // namespace data::ownerfiles
