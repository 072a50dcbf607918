#ifndef LOCALSLURM_H
#define LOCALSLURM_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A Slurm of one node on this machine, for tests: munged, slurmctld and
// slurmd from the system's packages, with their key, socket, ports, state
// and logs all in one folder, stopped when the object goes. Every command
// has a time limit, so a cluster that hangs ends the test instead.
class LocalSlurm
{
public:
    // The daemons keep everything under folder.
    explicit LocalSlurm(const QString &folder);
    ~LocalSlurm();
    LocalSlurm(const LocalSlurm &) = delete;
    LocalSlurm &operator=(const LocalSlurm &) = delete;

    // Starts the daemons and waits until the node takes jobs; false with
    // reason() when this machine cannot run them (not root, not installed,
    // a daemon that does not come up).
    bool start();
    QString reason() const { return why; }

    // A Slurm command (sbatch, squeue, scancel, ...) against this cluster;
    // its exit code, or -1 when it had to be killed. *output gets its
    // standard output and error.
    int command(const QString &program, const QStringList &arguments, QString *output,
                int timeoutMs = 30000) const;
    // The environment of the cluster's commands: SLURM_CONF set.
    QProcessEnvironment environment() const;

private:
    bool fail(const QString &reason);
    bool writeConfiguration();
    void stop();
    QString logTail(const QString &name) const;

    QString folder;
    QString why;
    bool started = false;
};

#endif
