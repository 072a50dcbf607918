/*
 * Brings up a private one-node Slurm cluster for tests and takes it down again. start() checks
 * that the machine can run it, writes a munge key and slurm.conf into the folder, launches munged,
 * slurmctld and slurmd in that order and polls sinfo until the node is idle. Programs run through
 * one helper with a time limit, and commands find this cluster by SLURM_CONF in their environment.
 * The started flag is set before the first daemon launches, so a failure half way and the
 * destructor both reach the same stop(), which works from the pid files.
 */
#include "localslurm.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port on the loopback that nothing listens on now.
int freePort(int after)
{
    // A bind that succeeds is the test for a free port, and the probe is closed at once so that a
    // daemon can take it. The search begins one above after, so passing in an earlier result gives
    // a different port. 0 means that none below 65000 could be bound.
    for (int port = after + 1; port < 65000; ++port) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        const bool free =
            ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(probe);
        if (free)
            return port;
    }
    return 0;
}

// Whether the process is there and not only a zombie left for its parent.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The line reads like "812 (slurmd) S 1 ...". The name in brackets may itself hold spaces or
    // brackets, so the last ')' marks its end, and the state letter stands two characters further
    // on. An empty read has no ')' and counts as not running.
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) != "Z";
}

// Runs a program to its end and returns its exit code. A program that cannot be started, runs out
// of time or dies from a signal gives -1, and *output, when given, holds whatever it printed until
// then. The daemons pass through here too: they go to the background, and the process waited for
// is the one that launched them.
int run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment, QString *output, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

LocalSlurm::LocalSlurm(const QString &folder) : folder(folder) {}

LocalSlurm::~LocalSlurm()
{
    stop();
}

bool LocalSlurm::start()
{
    if (::geteuid() != 0)
        return fail(QStringLiteral("Slurm's daemons run as root, and this test is not root"));
    for (const char *program : {"munged", "slurmctld", "slurmd", "sbatch", "sinfo"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program),
                                           {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                .isEmpty())
            return fail(QStringLiteral("%1 is not installed (scripts/ensure-packages.sh installs "
                                       "slurm-wlm and munge)")
                            .arg(QLatin1String(program)));
    }
    QDir().mkpath(folder + "/state");
    QDir().mkpath(folder + "/spool");
    QFile key(folder + "/munge.key");
    QFile random(QStringLiteral("/dev/urandom"));
    if (!key.open(QIODevice::WriteOnly) || !random.open(QIODevice::ReadOnly) ||
        key.write(random.read(1024)) != 1024)
        return fail(QStringLiteral("cannot write a munge key"));
    // Closing flushes the key to disk before munged reads it, and munged expects a key file
    // private to its owner.
    key.close();
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!writeConfiguration())
        return fail(QStringLiteral("cannot write slurm.conf"));

    // Set before the first launch: fail() calls stop(), which does nothing while this is false, so
    // a munged already running would be left behind if a later daemon failed.
    started = true;
    QString output;
    if (run(QStringLiteral("munged"),
            {"--key-file=" + folder + "/munge.key", "--socket=" + folder + "/munge.sock",
             "--pid-file=" + folder + "/munged.pid", "--log-file=" + folder + "/munged.log",
             "--seed-file=" + folder + "/munge.seed", "--force"},
            environment(), &output, 15000) != 0)
        return fail("munged did not start: " + output + logTail("munged.log"));
    // munged is up by now because both Slurm daemons authenticate through its socket, and
    // slurmctld comes before slurmd because the node registers with it.
    if (run(QStringLiteral("slurmctld"), {"-i"}, environment(), &output, 15000) != 0)
        return fail("slurmctld did not start: " + output + logTail("slurmctld.log"));
    if (run(QStringLiteral("slurmd"), {}, environment(), &output, 15000) != 0)
        return fail("slurmd did not start: " + output + logTail("slurmd.log"));
    // The node takes jobs once slurmd has registered with slurmctld.
    const QDeadlineTimer deadline(30000);
    // The deadline is looked at between calls, and one sinfo may take 5 seconds itself, so the
    // wait can run somewhat past 30 seconds. The last output goes into the reason for failing.
    while (!deadline.hasExpired()) {
        if (command(QStringLiteral("sinfo"), {"-h", "-o", "%T"}, &output, 5000) == 0 &&
            output.trimmed() == QLatin1String("idle"))
            return true;
        QThread::msleep(200);
    }
    return fail("the node did not come up: " + output + logTail("slurmctld.log") +
                logTail("slurmd.log"));
}

int LocalSlurm::command(const QString &program, const QStringList &arguments, QString *output,
                        int timeoutMs) const
{
    return run(program, arguments, environment(), output, timeoutMs);
}

QProcessEnvironment LocalSlurm::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SLURM_CONF"), folder + "/slurm.conf");
    return environment;
}

// Returns false so that start() can leave with one statement. Log tails in the reason are read
// before this call, thus before stop() makes the daemons write more.
bool LocalSlurm::fail(const QString &reason)
{
    why = reason.simplified();
    stop();
    return false;
}

bool LocalSlurm::writeConfiguration()
{
    // The short name, "node7" for "node7.example.org", serves as both controller host and node
    // name, since slurmd looks itself up in the configuration by its host name.
    const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    // The process id spreads the starting point over 20000 to 39999, so test programs running side
    // by side tend to try different ports. The node's search starts after the controller's port,
    // which keeps the two apart.
    const int controller = freePort(20000 + int(::getpid() % 20000));
    const int node = freePort(controller);
    // Half the hardware threads but at least two: 16 threads give 8 CPUs, 2 threads give 2.
    const int cpus = std::max(2, QThread::idealThreadCount() / 2);
    QFile file(folder + "/slurm.conf");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral(R"(ClusterName=orvelletest
SlurmctldHost=%1(127.0.0.1)
SlurmctldPort=%2
SlurmdPort=%3
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=%4/munge.sock
CredType=cred/munge
StateSaveLocation=%4/state
SlurmdSpoolDir=%4/spool
SlurmctldPidFile=%4/slurmctld.pid
SlurmdPidFile=%4/slurmd.pid
SlurmctldLogFile=%4/slurmctld.log
SlurmdLogFile=%4/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
InactiveLimit=0
KillWait=2
NodeName=%1 NodeAddr=127.0.0.1 CPUs=%5 RealMemory=4000 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=UNLIMITED State=UP
)")
                             .arg(host)
                             .arg(controller)
                             .arg(node)
                             .arg(folder)
                             .arg(cpus);
    return file.write(text.toUtf8()) > 0;
}

void LocalSlurm::stop()
{
    if (!started)
        return;
    started = false;
    // Each daemon by the process id it wrote, the node before its
    // controller, munge last.
    for (const char *daemon : {"slurmd", "slurmctld", "munged"}) {
        QFile pidFile(folder + "/" + QLatin1String(daemon) + ".pid");
        if (!pidFile.open(QIODevice::ReadOnly))
            continue;
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        // An empty or unreadable number converts to 0, and kill() with 0 would signal the test's
        // own process group; 1 is the init process.
        if (pid <= 1)
            continue;
        ::kill(pid, SIGTERM);
        const QDeadlineTimer deadline(10000);
        while (running(pid) && !deadline.hasExpired())
            QThread::msleep(50);
        if (running(pid))
            ::kill(pid, SIGKILL);
    }
}

QString LocalSlurm::logTail(const QString &name) const
{
    QFile log(folder + "/" + name);
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = log.readAll();
    return QStringLiteral(" [") + name + ": " +
           QString::fromLocal8Bit(text.right(400)).simplified() + "]";
}
