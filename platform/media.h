#pragma once

#include <QStringList>

// The removable media (USB keys, external disks) the desktop has mounted: where a backup copy of the
// archive goes. The desktop mounts them under /media/<user>/, /run/media/<user>/ or /mnt/.
namespace platform::media {

// The root folders of the writable removable media mounted now, each ending in '/', sorted.
QStringList removableRoots();

// Test hook: the roots removableRoots() reports (an empty list = none mounted); call
// clearRootsForTests() to look at the real mounts again.
void setRootsForTests(const QStringList &roots);
void clearRootsForTests();

} // namespace platform::media
