#pragma once

// Walks the project's own sources for the project-wide checks (format, include directions).

#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace source_tree {

// Every .cpp/.h below root, as paths relative to root, skipping build folders and hidden folders.
inline QStringList sources(const QString &root)
{
    QStringList out;
    const QDir base(root);
    const auto tops = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &top : tops) {
        if (top.startsWith(QLatin1Char('.')) || top.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(base.filePath(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = base.relativeFilePath(it.next());
            // A build folder made inside a source folder is not source.
            if (rel.contains(QLatin1String("/build")) || rel.contains(QLatin1String("_autogen/")))
                continue;
            out << rel;
        }
    }
    out.sort();
    return out;
}

} // namespace source_tree
