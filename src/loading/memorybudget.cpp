#include "memorybudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/resource.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

// A loaded model took 0.7 to 1.4 times its file's size at its peak, with
// the reader's buffers.
constexpr double bytesPerFileByte = 1.5;
// Limits at or above this are a kernel's way of saying "none".
constexpr qint64 noLimit = qint64(1) << 62;

std::mutex estimateMutex;
std::function<qint64(qint64)> &estimateHook()
{
    static std::function<qint64(qint64)> hook;
    return hook;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Files of /proc and /sys tell their size only once read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value after "key" in a "key value [kB]" file, in bytes; -1 when absent.
qint64 field(const QByteArray &text, const QByteArray &key, qint64 unit)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words.at(0) == key) {
            bool ok = false;
            const qint64 value = words.at(1).toLongLong(&ok);
            return ok ? value * unit : -1;
        }
    }
    return -1;
}

// A number file of a control group; -1 for "max", a number meaning no
// limit, or no file.
qint64 number(const QString &path)
{
    bool ok = false;
    const qint64 value = contents(path).trimmed().toLongLong(&ok);
    return ok && value >= 0 && value < noLimit ? value : -1;
}

qint64 least(qint64 a, qint64 b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

// The room under the limits of one control group hierarchy, from the group
// up to its root; -1 when no level has a limit. Inside a container the
// group's path may be its own root.
qint64 groupRoom(const QString &mount, const QString &group, const char *limitFile,
                 const char *usageFile, const QByteArray &inactiveKey)
{
    qint64 room = -1;
    QString path = QDir::cleanPath(mount + QLatin1Char('/') + group);
    if (!QFileInfo(path).isDir())
        path = mount;
    for (;;) {
        const qint64 limit = number(path + QLatin1Char('/') + QLatin1String(limitFile));
        const qint64 usage = number(path + QLatin1Char('/') + QLatin1String(usageFile));
        if (limit >= 0 && usage >= 0) {
            // Page cache the kernel can take back is not used up.
            const qint64 inactive =
                field(contents(path + QLatin1String("/memory.stat")), inactiveKey, 1);
            room =
                least(room, std::max<qint64>(limit - (usage - std::max<qint64>(inactive, 0)), 0));
        }
        if (path.size() <= mount.size())
            return room;
        path = QFileInfo(path).path();
    }
}

QString megabytes(qint64 bytes)
{
    return QString::number((std::max<qint64>(bytes, 0) + (1 << 19)) >> 20);
}

} // namespace

qint64 MemoryBudget::neededFor(qint64 fileBytes)
{
    {
        const std::lock_guard<std::mutex> lock(estimateMutex);
        if (estimateHook())
            return estimateHook()(fileBytes);
    }
    return qint64(double(fileBytes) * bytesPerFileByte);
}

qint64 MemoryBudget::available()
{
    return least(memoryUnder(QStringLiteral("/")), addressSpaceRoom());
}

qint64 MemoryBudget::memoryUnder(const QString &root)
{
    const QString proc = root + QLatin1String("/proc/");
    qint64 room = field(contents(proc + QLatin1String("meminfo")), "MemAvailable:", 1024);
    const QString mounts = root + QLatin1String("/sys/fs/cgroup");
    for (const QByteArray &line : contents(proc + QLatin1String("self/cgroup")).split('\n')) {
        // "id:controllers:path"; version 2 has no controllers.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QString group = QString::fromUtf8(line.mid(second + 1));
        if (controllers.isEmpty()) {
            for (const QString &mount : {mounts, mounts + QLatin1String("/unified")})
                room = least(
                    room, groupRoom(mount, group, "memory.max", "memory.current", "inactive_file"));
        } else if (controllers.split(',').contains("memory")) {
            room = least(room, groupRoom(mounts + QLatin1String("/memory"), group,
                                         "memory.limit_in_bytes", "memory.usage_in_bytes",
                                         "total_inactive_file"));
        }
    }
    return room;
}

qint64 MemoryBudget::addressSpaceRoom()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 used = field(contents(QStringLiteral("/proc/self/status")), "VmSize:", 1024);
    return std::max<qint64>(qint64(limit.rlim_cur) - std::max<qint64>(used, 0), 0);
}

std::optional<LoadProblem> MemoryBudget::check(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A pipe or a file still to be written tells no size worth a refusal.
    if (!info.isFile())
        return std::nullopt;
    const qint64 needed = neededFor(info.size());
    const qint64 room = available();
    if (room < 0 || needed <= room)
        return std::nullopt;
    return LoadProblem{QCoreApplication::translate("MemoryBudget",
                                                   "Not enough memory to open %1: it needs about "
                                                   "%2 MB, and %3 MB are available.")
                           .arg(fileName, megabytes(needed), megabytes(room)),
                       0, 0};
}

LoadProblem MemoryBudget::ranOut(const QString &fileName)
{
    const qint64 room = available();
    return LoadProblem{
        QCoreApplication::translate("MemoryBudget",
                                    "Not enough memory to open %1: memory ran out while reading "
                                    "it (it needs about %2 MB by its size, and %3 MB are "
                                    "available).")
            .arg(fileName, megabytes(neededFor(QFileInfo(fileName).size())),
                 room < 0 ? QStringLiteral("?") : megabytes(room)),
        0, 0};
}

void MemoryBudget::setEstimate(std::function<qint64(qint64 fileBytes)> estimate)
{
    const std::lock_guard<std::mutex> lock(estimateMutex);
    estimateHook() = std::move(estimate);
}
